#pragma once
// A one-column list of texts for a table view, with a heading: the value
// chooser's lists, which hold up to 30000 rows and are rebuilt whole.
#include <QAbstractTableModel>

#include <string>
#include <vector>

class ValueListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void SetHeading(const QString &heading);
    // Replaces every row at once.
    void SetValues(std::vector<std::string> values);
    const std::vector<std::string> &Values() const { return values_; }

  private:
    std::vector<std::string> values_;
    QString heading_;
};
