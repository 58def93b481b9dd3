#pragma once
// The main filter (accounts and a booking-date range) that most reads of the
// statement database obey. DECLenFUNCT::sMainFilter holds it as one text of
// two parts, "StmtIBAN IN ('a','b')|(BookgDt BETWEEN 'start' AND 'end')";
// MainFilter is that text taken apart, so queries can bind the values
// instead of pasting user data into SQL.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"

// An SQL fragment with '?' placeholders and the values they stand for, in order.
struct SqlFragment
{
    std::string sql;
    std::vector<platform::SqlValue> values;
};

// "column IN (?,?)" for these values; past kMaxBoundValues one bound JSON
// array, "column IN (SELECT value FROM json_each(?))", as a statement takes
// at most 32766 parameters (999 on older engines).
SqlFragment InList(std::string_view column, const std::vector<std::string> &values);
inline constexpr size_t kMaxBoundValues = 999;

struct MainFilter
{
    std::vector<std::string> accounts; // ticked account numbers, trimmed, in list order
    bool hasDates = false;
    std::string startDate; // "yyyy-mm-dd"
    std::string endDate;

    // Takes a main-filter text apart; a part that does not have the window's
    // form is left empty.
    static MainFilter FromText(std::string_view text);
    // The filter in force: DECLenFUNCT::sMainFilter taken apart.
    static MainFilter Current();
    // The text the main-filter window writes for this filter.
    std::string ToText() const;

    // " WHERE StmtIBAN IN (?,?) AND (BookgDt BETWEEN ? AND ?)", or "" with no values.
    SqlFragment Where() const;
    // " AND (BookgDt BETWEEN ? AND ?)", or "".
    SqlFragment DateCondition() const;
};

namespace DECLenFUNCT {
// The main filter as SQL text: kind 1 a WHERE clause (or ""), kind 2 the
// accounts joined by " | " (all accounts of the data set when none is
// ticked), kind 3 the date part behind " AND " (or ""), any other kind "".
std::string sGetFilter(int64_t kind);
// After the account entries (sFILTERoptionsIBAN) were made anew from a data
// set: the main filter's accounts that the set no longer holds leave it, and
// where none or every one of the set's accounts is left it keeps no accounts;
// each entry is ticked as the filter now selects it. The date part stays.
// True when sMainFilter changed.
bool KeepMainFilterToAccounts();
} // namespace DECLenFUNCT
