#pragma once
// A pending row of the MT940 reader: column name to text value. A column that
// was never set is absent and goes into the database as NULL.
#include <map>
#include <string>

using MT940Row = std::map<std::string, std::string>;

// The value of a column, "" when it was never set.
inline std::string MT940Field(const MT940Row &row, const std::string &column)
{
    auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}
