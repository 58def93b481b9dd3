#pragma once
// The list of a result window as a model over its Dataset: the loaded rows
// are its row count, and cells are formatted only when the view asks for them.
#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <string>

#include "shared/Dataset.h"

class ResultListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit ResultListModel(QObject *parent = nullptr);

    // Shows ds with no row loaded yet; nullptr is the empty one-column list.
    void SetDataset(DatasetRef ds);
    // Appends at most n further rows of the data set; returns how many.
    int64_t AddRows(int64_t n);
    int64_t LoadedRows() const { return loaded_; }
    // Rows of the data set, a last partial row included.
    int64_t AvailableRows() const;
    // The display text of a loaded cell (row and column from 0).
    QString DisplayText(int64_t row, int64_t column) const;
    QString Heading(int64_t column) const;
    // The user's separators, as the cells are shown with them.
    const std::string &DecimalPoint() const { return decimal_; }
    const std::string &GroupSeparator() const { return group_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    // Cells of a table that reads its rows when shown could not be read (the
    // database's message); once a data set, after the read that failed, so
    // that whoever says it does not do so within a paint.
    void RowsUnreadable(const QString &message);

  private:
    void noticeUnread() const;

    DatasetRef ds_;
    int64_t loaded_ = 0;
    std::string decimal_, group_;
    std::vector<bool> tinted_;
    mutable bool unreadNoticed_ = false;
};
