/*
 * Points the cells of an outgoing row at the texts of a StatementRow and packs them through
 * batch::putCells, so the source rows must stay alive and unchanged until the row is packed.
 */
#include "readers/CamtRow.h"

#include "readers/RowBatch.h"

#include <cstdint>
#include <cstring>

namespace readers {

void CamtRow::TakeAll(const StatementRow &row)
{
    for (size_t i = 0; i < cells_.size(); ++i)
        Take(Col(i), row, Col(i));
}

void CamtRow::Take(Col c, const StatementRow &row, Col from)
{
    Cell &cell = cells_[size_t(c)];
    cell.state = row.StateOf(from);
    cell.text = cell.state == State::Text ? std::string_view(row.Text(from)) : std::string_view();
    cell.number = cell.state == State::Number ? row.Number(from) : 0;
}

void CamtRow::TakeText(Col c, const StatementRow &row, Col from)
{
    // A number in the source column leaves the cell unset, where Take would carry it over.
    if (row.StateOf(from) == State::Text)
        cells_[size_t(c)] = {State::Text, row.Text(from), 0};
    else
        cells_[size_t(c)] = {};
}

void PutCamtRow(std::string &to, const CamtRow &row, batch::RepeatedTexts *last)
{
    batch::putCells(to, row, last);
}

} // namespace readers
