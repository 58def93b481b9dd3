#pragma once
// Credits and debits per month of one calendar year, without a window, and
// the years a pop-up offers.
#include <array>
#include <string>
#include <vector>

#include "platform/db.h"
#include "statements/MainFilter.h"

namespace MonthTotals {

// The totals of months 1 to 12 (index 0 is January); both positive.
struct Totals
{
    std::array<double, 12> credits{};
    std::array<double, 12> debits{};
};

// The years with transactions under the filter, ascending, as four-digit
// texts. A failing query throws platform::DatabaseException.
std::vector<std::string> Years(platform::Database &db, const MainFilter &filter);

// The query text of Sums, with the year as its one parameter.
std::string SumsSql();

// The sums of every account for the year: the amount of a detail row is
// AmtDtlsAmt, else Amt; "CRDT" counts as credit, "DBIT" as debit, any other
// indicator as neither. Months the data does not name as 1 to 12 are left
// out. A failing query throws platform::DatabaseException.
Totals Sums(platform::Database &db, const std::string &year);

} // namespace MonthTotals
