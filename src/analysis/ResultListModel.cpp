/*
 * Presents a Dataset to a Qt view as a flat, read-only table that grows in steps. SetDataset
 * starts with no rows, and AddRows then announces more of them, up to what AvailableRows reports.
 * loaded_ is the number announced so far, and DisplayText answers only for rows below it. Texts
 * are made when the view asks for them, and a read that fails is reported once through
 * RowsUnreadable.
 */
#include "analysis/ResultListModel.h"

#include <QColor>
#include <QLocale>

#include <algorithm>

#include "analysis/ResultCommands.h"
#include "shared/LazyDataset.h"

ResultListModel::ResultListModel(QObject *parent) : QAbstractTableModel(parent)
{
    const QLocale locale;
    decimal_ = locale.decimalPoint().toStdString();
    group_ = locale.groupSeparator().toStdString();
}

void ResultListModel::SetDataset(DatasetRef ds)
{
    // Everything that depends on the data set changes between begin and end of the reset, so the
    // view never sees new columns with old tints or row counts.
    beginResetModel();
    ds_ = std::move(ds);
    loaded_ = 0;
    tinted_.clear();
    unreadNoticed_ = false;
    if (ds_)
        for (int64_t c = 1; c <= ds_->colcount; ++c)
            tinted_.push_back(ResultCommands::IsDrillDownColumn(ds_->GetHead(c), ds_->GetHead(1)));
    endResetModel();
}

int64_t ResultListModel::AvailableRows() const
{
    if (!ds_ || ds_->colcount <= 0)
        return 0;
    // For a LazyDataset only the rows known so far count, so a later call can give more.
    if (const LazyDataset *lazy = LazyDataset::Of(ds_.get()))
        return lazy->KnownRows();
    if (ds_->Lazy())
        return ds_->rowcount;
    // Rounded up, so a partial last row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    return int64_t((ds_->sData.size() + size_t(ds_->colcount) - 1) / size_t(ds_->colcount));
}

int64_t ResultListModel::AddRows(int64_t n)
{
    // With 500 rows loaded, 620 available and n 200, this adds 120; with none left, the view gets
    // no signal.
    const int64_t add = std::min(n, AvailableRows() - loaded_);
    if (add <= 0)
        return 0;
    beginInsertRows({}, int(loaded_), int(loaded_ + add - 1));
    loaded_ += add;
    endInsertRows();
    return add;
}

QString ResultListModel::DisplayText(int64_t row, int64_t column) const
{
    if (!ds_ || row < 0 || row >= loaded_ || column < 0 || column >= ds_->colcount)
        return {};
    const QString text = QString::fromStdString(ResultCommands::DisplayText(
        ds_->Cell(row, column), ds_->stype[size_t(column)], decimal_, group_));
    // Asked after the cell is read, since that read may be the one that fails.
    noticeUnread();
    return text;
}

void ResultListModel::noticeUnread() const
{
    const LazyDataset *lazy = LazyDataset::Of(ds_.get());
    if (unreadNoticed_ || !lazy || lazy->ReadFailure().empty())
        return;
    unreadNoticed_ = true;
    auto *self = const_cast<ResultListModel *>(this);
    // The view may be in the middle of data() here, so the signal waits for the event loop. With
    // self as context, Qt drops the call if the model is destroyed first.
    QMetaObject::invokeMethod(
        self,
        [self, message = QString::fromStdString(lazy->ReadFailure())] {
            emit self->RowsUnreadable(message);
        },
        Qt::QueuedConnection);
}

QString ResultListModel::Heading(int64_t column) const
{
    if (!ds_ || column < 0 || column >= ds_->colcount)
        return {};
    return QString::fromStdString(ds_->sHead[size_t(column)]);
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(loaded_);
}

int ResultListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return ds_ ? int(ds_->colcount) : 1;
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (!ds_ || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (ResultCommands::RightAligned(ds_->stype[size_t(index.column())])
                                        ? Qt::AlignRight
                                        : Qt::AlignLeft));
    case Qt::BackgroundRole:
        // tinted_ and stype are read without a range check, so index must belong to the present
        // data set.
        if (tinted_[size_t(index.column())])
            return QColor(240, 251, 254);
        return {};
    default:
        return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !ds_)
        return {};
    if (role == Qt::DisplayRole)
        return Heading(section);
    // Heading checks its own range; this branch reads stype directly and needs the test.
    if (role == Qt::TextAlignmentRole && section < ds_->colcount)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (ResultCommands::RightAligned(ds_->stype[size_t(section)])
                                        ? Qt::AlignRight
                                        : Qt::AlignLeft));
    return {};
}
