/*
 * Serves a vector of strings to Qt's table views as one read-only column, replacing all rows in a
 * single model reset so that attached views drop their old selection and indexes.
 */
#include "filters/ValueListModel.h"

int ValueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(values_.size());
}

int ValueListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ValueListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty QVariant instead of reading outside the vector.
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= values_.size())
        return {};
    return QString::fromStdString(values_[size_t(index.row())]);
}

QVariant ValueListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole && o == Qt::Horizontal && section == 0)
        return heading_;
    return {};
}

void ValueListModel::SetHeading(const QString &heading)
{
    heading_ = heading;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void ValueListModel::SetValues(std::vector<std::string> values)
{
    beginResetModel();
    values_ = std::move(values);
    endResetModel();
}
