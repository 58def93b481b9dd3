#pragma once
// The daily balance of the filtered accounts from a start date to an end date,
// without a window: the opening balance of every account at the start date,
// then one point per calendar day and a second point on each booking day
// (the balance before and after that day's bookings).
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ChartValue.h"
#include "platform/db.h"
#include "statements/MainFilter.h"

namespace DailyBalanceWalk {

// The balance of an account at the start of a day, from one of its statements
// (account, sequence number, day "yyyy-mm-dd").
using Saldo = std::function<double(const std::string &, const std::string &, const std::string &)>;

// A query, a date or an opening balance that failed; the walk has no result.
class WalkError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The points of the chart: category labels "yyyy-mm-dd" and balances, pairwise.
struct Points
{
    std::vector<platform::ChartValue> labels;
    std::vector<platform::ChartValue> values;
};

// The query texts of the walk: the net sum per booking date under a WHERE
// clause, and the first row of an account (a LIKE pattern, then the date
// condition's values).
std::string DailySumsSql(const SqlFragment &where);
std::string FirstStatementSql(const SqlFragment &dateCondition);
// The LIKE pattern (escape character '\\') of the texts that begin with prefix.
std::string PrefixPattern(std::string_view prefix);

// The accounts of a list such as the main filter's account text: cut at "|",
// blanks and single quotes taken off both ends of each piece, empty pieces left out.
std::vector<std::string> AccountList(std::string_view text);

// The opening balance at start: for each account the first of its rows whose
// StmtIBAN begins with it (in account, sequence-number and booking-date
// order, within dateCondition) names the statement whose balance saldo gives;
// an account without such a row adds 0.
double OpeningBalance(platform::Database &db, const std::vector<std::string> &accounts,
                      const SqlFragment &dateCondition, const std::string &start,
                      const Saldo &saldo);

// The walk from start to end under the filter. Without rows and without a
// start date it has no points; otherwise a start date that is no date, a
// booking date that is none, a failing query or a failing balance throw
// WalkError. An end date that is no date adds no days after the last booking.
Points Walk(platform::Database &db, const MainFilter &filter,
            const std::vector<std::string> &accounts, const std::string &start,
            const std::string &end, const Saldo &saldo);

} // namespace DailyBalanceWalk
