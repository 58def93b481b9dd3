#pragma once
// The daily balance of the filtered accounts from a start date to an end date,
// without a window: the opening balance of every account at the start date,
// then one point per calendar day and a second point on each booking day
// (the balance before and after that day's bookings).
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ChartValue.h"
#include "platform/db.h"
#include "statements/MainFilter.h"

namespace DailyBalanceWalk {

// A query, a date or an opening balance that failed; the walk has no result.
class WalkError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The walk stopped on request; it has no result.
class WalkStopped : public std::exception
{
};

// The points of the chart: category labels "yyyy-mm-dd" and balances, pairwise.
struct Points
{
    std::vector<platform::ChartValue> labels;
    std::vector<platform::ChartValue> values;
};

// What a walk checks and tells as it goes: stop answers true to end it (at
// the next row, also inside a running statement); read is told each row read.
struct Progress
{
    std::function<bool()> stop;
    std::function<void()> read;
};

// The query text of the net sum per booking date under a WHERE clause, in
// date order: what the walk's own pass over the rows sums, as SQL.
std::string DailySumsSql(const SqlFragment &where);

// One booking date's net sum.
struct DaySum
{
    int64_t day;
    double saldo;
};

// The accounts of a list such as the main filter's account text: cut at "|",
// blanks and single quotes taken off both ends of each piece, empty pieces left out.
std::vector<std::string> AccountList(std::string_view text);

// The statement each account's opening balance comes from: of the rows whose
// StmtIBAN begins with the account (ASCII letters of either case, as LIKE
// matches a prefix), within dateCondition, the first in account,
// sequence-number and booking-date order; its sequence text and that text as
// an integer, or nullopt for an account without such a row. One pass over the
// rows; the walk takes the same from its own pass.
struct FirstStatement
{
    std::string sequence;
    int64_t number = 0;
};
std::vector<std::optional<FirstStatement>> FirstStatements(platform::Database &db,
                                                           const std::vector<std::string> &accounts,
                                                           const SqlFragment &dateCondition,
                                                           const Progress &progress = {});

// The balance in cents at the start of day of each statement (account and
// sequence text), as writers::BalanceCentsAt gives it for one: its earliest
// opening row moved to the day with the statement's bookings in between.
// One pass over the opening rows and one over the bookings of the days
// between, for all statements together.
struct StatementKey
{
    std::string account, sequence;
};
std::vector<int64_t> BalancesCentsAt(platform::Database &db,
                                     const std::vector<StatementKey> &statements,
                                     const std::string &day, const Progress &progress = {});

// The opening balance at start: for each account the balance at the start of
// that day of the statement FirstStatements names for it; an account without
// such a row adds 0.
double OpeningBalance(platform::Database &db, const std::vector<std::string> &accounts,
                      const SqlFragment &dateCondition, const std::string &start,
                      const Progress &progress = {});

// The points from the opening balance at start over the day sums (in date
// order) to end; a start that is no date throws WalkError, an end that is
// none adds no days after the last booking.
Points Steps(const std::vector<DaySum> &days, double opening, const std::string &start,
             const std::string &end);

// The walk from start to end under the filter, from one pass over the rows
// of its date range: the day sums of its accounts (each the sum of the
// rows' doubles rounded once, as DailySumsSql gives it) and the first
// statement of each account of the list. Without rows and without a
// start date it has no points; otherwise a start date that is no date, a
// booking date that is none, a failing query or a failing balance throw
// WalkError, and a stop WalkStopped. An end date that is no date adds no
// days after the last booking.
Points Walk(platform::Database &db, const MainFilter &filter,
            const std::vector<std::string> &accounts, const std::string &start,
            const std::string &end, const Progress &progress = {});

} // namespace DailyBalanceWalk
