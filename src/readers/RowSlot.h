#pragma once
// A column of a RowInserter looked up once, for readers that fill the same
// columns for every row. A column the table lacks is set by name, which
// reports it as a plain Set() would.
#include <string_view>

#include "statements/RowInserter.h"

namespace readers {

struct RowSlot
{
    const char *name;
    int at = -1;

    void Find(const RowInserter &row) { at = row.HasColumn(name) ? row.Column(name) : -1; }
    void Put(RowInserter &row, std::string_view value) const
    {
        if (at >= 0)
            row.SetAt(at, value);
        else
            row.Set(name, value);
    }
    // The text set before; a column the table lacks was never set.
    std::string_view Text(const RowInserter &row) const
    {
        return at >= 0 ? row.TextAt(at) : std::string_view();
    }
};

} // namespace readers
