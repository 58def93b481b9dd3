#include "reports/DailyBalanceWalk.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "reports/DayNumber.h"

namespace DailyBalanceWalk {

namespace {

constexpr std::string_view kDailySums =
    "SELECT BookgDt, SUM(CASE WHEN Details = 'true' THEN (CASE WHEN CdtDbtInd = 'CRDT' THEN "
    "AmtDtlsAmt ELSE AmtDtlsAmt * -1 END) ELSE (CASE WHEN CdtDbtInd = 'CRDT' THEN Amt ELSE Amt * "
    "-1 END)END) AS Saldo FROM Transactions";

struct DaySum
{
    int64_t day;
    double saldo;
};

} // namespace

std::string DailySumsSql(const SqlFragment &where)
{
    return std::string(kDailySums) + where.sql + " GROUP BY BookgDt ORDER BY BookgDt";
}

std::string FirstStatementSql(const SqlFragment &dateCondition)
{
    return "SELECT StmtElctrncSeqNb FROM Transactions WHERE StmtIBAN LIKE ? ESCAPE '\\'" +
           dateCondition.sql +
           " ORDER BY StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER), BookgDt LIMIT 1";
}

std::string PrefixPattern(std::string_view prefix)
{
    std::string p;
    p.reserve(prefix.size() + 1);
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '\\')
            p += '\\';
        p += c;
    }
    return p + '%';
}

std::vector<std::string> AccountList(std::string_view text)
{
    std::vector<std::string> accounts;
    size_t from = 0;
    while (from <= text.size()) {
        size_t bar = text.find('|', from);
        if (bar == std::string_view::npos)
            bar = text.size();
        std::string_view piece = text.substr(from, bar - from);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\''))
            piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\''))
            piece.remove_suffix(1);
        if (!piece.empty())
            accounts.emplace_back(piece);
        from = bar + 1;
    }
    return accounts;
}

double OpeningBalance(platform::Database &db, const std::vector<std::string> &accounts,
                      const SqlFragment &dateCondition, const std::string &start,
                      const Saldo &saldo)
{
    if (accounts.empty())
        return 0;
    double balance = 0;
    try {
        platform::Statement first = db.Prepare(FirstStatementSql(dateCondition));
        for (const std::string &account : accounts) {
            first.Reset();
            first.Bind(1, std::string_view(PrefixPattern(account)));
            for (size_t i = 0; i < dateCondition.values.size(); ++i)
                first.Bind(int(i + 2), dateCondition.values[i]);
            if (!first.Step())
                continue; // no row of this account in the range
            const std::string sequence = first.ColumnText(0);
            balance += saldo(account, sequence, start);
        }
    } catch (const WalkError &) {
        throw;
    } catch (const std::exception &e) {
        throw WalkError(e.what());
    }
    return balance;
}

Points Walk(platform::Database &db, const MainFilter &filter,
            const std::vector<std::string> &accounts, const std::string &start,
            const std::string &end, const Saldo &saldo)
{
    std::vector<DaySum> rows;
    try {
        const SqlFragment where = filter.Where();
        platform::Statement sums =
            db.Prepare(std::string(kDailySums) + where.sql + " GROUP BY BookgDt ORDER BY BookgDt");
        for (size_t i = 0; i < where.values.size(); ++i)
            sums.Bind(int(i + 1), where.values[i]);
        while (sums.Step()) {
            const std::optional<int64_t> day = DayNumber::Parse(sums.ColumnView(0));
            if (!day)
                throw WalkError("booking date is no date: " + sums.ColumnText(0));
            rows.push_back({*day, sums.ColumnDouble(1)});
        }
    } catch (const WalkError &) {
        throw;
    } catch (const std::exception &e) {
        throw WalkError(e.what());
    }

    Points points;
    if (rows.empty() && start.empty())
        return points;
    const std::optional<int64_t> startDay = DayNumber::Parse(start);
    if (!startDay)
        throw WalkError("start date is no date: " + start);
    const std::optional<int64_t> endDay = DayNumber::Parse(end);
    double balance = OpeningBalance(db, accounts, filter.DateCondition(), start, saldo);

    // Count the points first, so both lists are allocated once.
    size_t count = 1;
    int64_t day = *startDay;
    for (const DaySum &r : rows) {
        if (r.day > day) {
            count += size_t(r.day - day);
            day = r.day;
        }
        ++count;
    }
    if (endDay && *endDay > day)
        count += size_t(*endDay - day);
    points.labels.reserve(count);
    points.values.reserve(count);

    points.labels.emplace_back(start);
    points.values.emplace_back(balance);
    day = *startDay;
    for (const DaySum &r : rows) {
        while (day < r.day) {
            ++day;
            points.labels.emplace_back(DayNumber::Text(day));
            points.values.emplace_back(balance);
        }
        balance += r.saldo;
        points.labels.emplace_back(DayNumber::Text(r.day));
        points.values.emplace_back(balance);
    }
    while (endDay && day < *endDay) {
        ++day;
        points.labels.emplace_back(DayNumber::Text(day));
        points.values.emplace_back(balance);
    }
    return points;
}

} // namespace DailyBalanceWalk
