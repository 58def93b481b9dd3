#pragma once
// A table of text cells with optional column headings, as a list box shows
// it: the source of ChartCore::LoadFromListbox. Rows and columns count from 0.
#include <cstdint>
#include <string>

class ChartTableSource
{
  public:
    virtual ~ChartTableSource() = default;
    virtual int64_t ColumnCount() const = 0;
    virtual int64_t RowCount() const = 0;
    // Whether the list shows a heading row.
    virtual bool HasHeading() const = 0;
    virtual std::string Cell(int64_t row, int64_t column) const = 0;
    virtual std::string Heading(int64_t column) const = 0;
};
