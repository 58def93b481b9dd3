#pragma once
// What the result window shows and derives from its data set, without a
// window: the display text of a cell, and the data sets of the quick filter,
// the search and the column sums, which read the whole data set, loaded
// into the list or not.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Dataset.h"

namespace ResultCommands {

// Width of a list column of this type code (250 text, 90 date and other, 100 amount and count).
int ColumnWidth(int64_t type);
// Amounts and counts are right-aligned.
bool RightAligned(int64_t type);
// A cell as the list shows it: an amount with two decimals, a count as a
// whole number, both grouped by threes with the given separators; any other
// type as stored.
std::string DisplayText(const std::string &stored, int64_t type, std::string_view decimalPoint,
                        std::string_view groupSeparator);
// The columns on which a double-click drills down, tinted in the list.
bool IsDrillDownColumn(const std::string &head, const std::string &firstHead);

// Told the rows a pass has gone through, every few hundred rows; answers
// true to stop it, and then the pass throws Stopped.
using Progress = std::function<bool(int64_t rowsPassed)>;
struct Stopped
{
};

// Rows whose cell in column (from 0) equals value, both trimmed, ignoring
// case; in an amount or count column also the rows whose cell, as the list
// shows it with these separators, equals value.
DatasetRef QuickFilter(const Dataset &ds, const std::string &value, int64_t column,
                       std::string_view decimalPoint = ".", std::string_view groupSeparator = ",",
                       const Progress &progress = {});
// Rows of which a cell contains term, ignoring case; each row once.
DatasetRef Search(const Dataset &ds, const std::string &term, const Progress &progress = {});
// One row per amount or count column: its head and the sum of its numbers.
DatasetRef SumColumns(const Dataset &ds, const std::vector<int64_t> &types,
                      const Progress &progress = {});
// The rows ordered on column (from 0) as the list shows it, descending or
// not, rows of equal cells in the table's order: amounts and counts as
// numbers, dates as their ISO text, other texts ignoring the case of A to Z.
// A table that reads its rows when shown is sorted by its own query. nullptr
// when the column cannot be sorted or progress stopped it; a lazy table's
// failing statement throws DatabaseException.
DatasetRef Sorted(const Dataset &ds, int64_t column, bool descending,
                  const Progress &progress = {});
// A text as one field of the clipboard's tab-separated copy: a tab, line
// feed or carriage return in it becomes a blank.
std::string ClipboardField(std::string text);

} // namespace ResultCommands
