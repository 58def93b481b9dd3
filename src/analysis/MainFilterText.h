#pragma once
// The main filter as a person reads it, in the interface language: its date
// range, and how many of the loaded data set's accounts it keeps, the first
// few of them named. The main window's filter line and the titles of the
// result and chart windows show it; the filter's SQL condition is not read
// from here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MainFilterText {

struct State
{
    std::vector<std::string> accounts; // the filter's accounts, in order; empty: all
    std::vector<std::string> dataSet;  // the accounts of the loaded data set
    bool hasDates = false;
    std::string startDate; // "yyyy-mm-dd"
    std::string endDate;

    // The filter in force (DECLenFUNCT::sMainFilter) and the loaded data set's
    // accounts (DECLenFUNCT::sFILTERoptionsIBAN).
    static State Current();
    bool Restricts() const { return !accounts.empty() || hasDates; }
};

// "" when the filter restricts neither accounts nor dates. Otherwise the
// longest form that fits: every account named, or the first ones and how
// many more, down to none named. The count and the date part are never cut.
std::string Describe(const State &state, const std::function<bool(const std::string &)> &fits);

// The form for a window title: at most maxChars characters where the count
// and the dates alone fit in them.
std::string Short(const State &state, int64_t maxChars);

} // namespace MainFilterText
