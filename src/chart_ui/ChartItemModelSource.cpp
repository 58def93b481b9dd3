/*
 * Reads cells and horizontal headings from a Qt item model as display text; an invalid QVariant
 * becomes an empty string.
 */
#include "chart_ui/ChartItemModelSource.h"

std::string ChartItemModelSource::Cell(int64_t row, int64_t column) const
{
    return model_.data(model_.index(int(row), int(column)), Qt::DisplayRole)
        .toString()
        .toStdString();
}

std::string ChartItemModelSource::Heading(int64_t column) const
{
    return model_.headerData(int(column), Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
}
