#pragma once
// Any Qt item model (a list or table view's model) as the table source of
// ChartCore::LoadFromListbox: display texts of the cells, horizontal header
// texts as the headings.
#include <QAbstractItemModel>

#include "chart/ChartTableSource.h"

class ChartItemModelSource : public ChartTableSource
{
  public:
    // hasHeading: whether the view shows its heading row.
    ChartItemModelSource(const QAbstractItemModel &model, bool hasHeading)
        : model_(model), hasHeading_(hasHeading)
    {}

    int64_t ColumnCount() const override { return model_.columnCount(); }
    int64_t RowCount() const override { return model_.rowCount(); }
    bool HasHeading() const override { return hasHeading_; }
    std::string Cell(int64_t row, int64_t column) const override;
    std::string Heading(int64_t column) const override;

  private:
    const QAbstractItemModel &model_;
    bool hasHeading_;
};
