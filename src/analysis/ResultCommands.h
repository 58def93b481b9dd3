#pragma once
// What the result window shows and derives from its data set, without a
// window: the display text of a cell, and the data sets of the quick filter,
// the search and the column sums, which read the whole data set, loaded
// into the list or not.
#include <cstdint>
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

// Rows whose cell in column (from 0) equals value, both trimmed, ignoring
// case; in an amount or count column also the rows whose cell, as the list
// shows it with these separators, equals value.
DatasetRef QuickFilter(const Dataset &ds, const std::string &value, int64_t column,
                       std::string_view decimalPoint = ".", std::string_view groupSeparator = ",");
// Rows of which a cell contains term, ignoring case; each row once.
DatasetRef Search(const Dataset &ds, const std::string &term);
// One row per amount or count column: its head and the sum of its numbers.
DatasetRef SumColumns(const Dataset &ds, const std::vector<int64_t> &types);

} // namespace ResultCommands
