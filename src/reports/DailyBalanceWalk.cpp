#include "reports/DailyBalanceWalk.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/text.h"
#include "reports/DayNumber.h"
#include "statements/Money.h"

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

// A failure while stopping is the stop.
[[noreturn]] void rethrow(const std::exception &e, const Progress &progress)
{
    if (progress.stop && progress.stop())
        throw WalkStopped();
    throw WalkError(e.what());
}

void checkpoint(const Progress &progress)
{
    if (progress.stop && progress.stop())
        throw WalkStopped();
    if (progress.read)
        progress.read();
}

// The first row of one StmtIBAN in sequence-number and booking-date order.
struct FirstRow
{
    bool numberKnown = false;
    int64_t number = 0;
    bool dateKnown = false;
    std::string date;
    std::string sequence;

    bool Before(const FirstRow &o) const
    {
        return std::tie(numberKnown, number, dateKnown, date) <
               std::tie(o.numberKnown, o.number, o.dateKnown, o.date);
    }
};

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

std::string asciiLower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = platform::AsciiLower(c);
    return out;
}

} // namespace

std::string DailySumsSql(const SqlFragment &where)
{
    return std::string(kDailySums) + where.sql + " GROUP BY BookgDt ORDER BY BookgDt";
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

std::vector<std::optional<FirstStatement>> FirstStatements(platform::Database &db,
                                                           const std::vector<std::string> &accounts,
                                                           const SqlFragment &dateCondition,
                                                           const Progress &progress)
{
    std::vector<std::optional<FirstStatement>> out(accounts.size());
    if (accounts.empty())
        return out;
    // The first row of every StmtIBAN, from one pass in the table's order.
    std::unordered_map<std::string, FirstRow, TextHash, std::equal_to<>> firsts;
    try {
        platform::Statement st = db.Prepare(
            "SELECT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS INTEGER), BookgDt FROM "
            "Transactions WHERE StmtIBAN IS NOT NULL" +
            dateCondition.sql);
        for (size_t i = 0; i < dateCondition.values.size(); ++i)
            st.Bind(int(i + 1), dateCondition.values[i]);
        FirstRow row;
        while (st.Step()) {
            checkpoint(progress);
            row.numberKnown = !st.ColumnIsNull(2);
            row.number = st.ColumnInt(2);
            row.dateKnown = !st.ColumnIsNull(3);
            row.date.assign(st.ColumnView(3));
            const std::string_view iban = st.ColumnView(0);
            auto it = firsts.find(iban);
            if (it == firsts.end()) {
                row.sequence.assign(st.ColumnView(1));
                firsts.emplace(std::string(iban), row);
            } else if (row.Before(it->second)) {
                row.sequence.assign(st.ColumnView(1));
                it->second = row;
            }
        }
    } catch (const WalkStopped &) {
        throw;
    } catch (const std::exception &e) {
        rethrow(e, progress);
    }
    // An account names the rows whose StmtIBAN begins with it; of those the
    // first in StmtIBAN order (the smallest StmtIBAN) comes first.
    struct Match
    {
        std::string lowered;
        const std::string *iban;
        const FirstRow *row;
    };
    std::vector<Match> sorted;
    sorted.reserve(firsts.size());
    for (const auto &[iban, row] : firsts)
        sorted.push_back({asciiLower(iban), &iban, &row});
    std::sort(sorted.begin(), sorted.end(), [](const Match &a, const Match &b) {
        return std::tie(a.lowered, *a.iban) < std::tie(b.lowered, *b.iban);
    });
    for (size_t i = 0; i < accounts.size(); ++i) {
        const std::string prefix = asciiLower(accounts[i]);
        auto it =
            std::lower_bound(sorted.begin(), sorted.end(), prefix,
                             [](const Match &m, const std::string &p) { return m.lowered < p; });
        const Match *best = nullptr;
        for (; it != sorted.end() && it->lowered.compare(0, prefix.size(), prefix) == 0; ++it)
            if (!best || *it->iban < *best->iban)
                best = &*it;
        if (best)
            out[i] = FirstStatement{best->row->sequence, best->row->number};
    }
    return out;
}

std::vector<int64_t> BalancesCentsAt(platform::Database &db,
                                     const std::vector<StatementKey> &statements,
                                     const std::string &day, const Progress &progress)
{
    struct Balance
    {
        bool found = false;
        // The opening row's order: PRCD before OPBD, then by date (none
        // first), then by rowid.
        bool opbd = false, hasDate = false;
        std::string date;
        int64_t rowid = 0, cents = 0;
        // The bookings between, when the opening row is of another day.
        bool moves = false, later = false;
        std::string lo, hi;
        int64_t movement = 0;
    };
    if (statements.empty())
        return {};
    // One balance per statement named, however often it is named.
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> index;
    std::vector<size_t> slotOf;
    std::vector<std::string> accounts;
    std::string key;
    auto keyOf = [&key](std::string_view account, std::string_view sequence) -> std::string & {
        key.assign(account);
        key += '\0';
        key += sequence;
        return key;
    };
    for (const StatementKey &st : statements) {
        auto [it, fresh] = index.emplace(keyOf(st.account, st.sequence), index.size());
        slotOf.push_back(it->second);
        if (fresh)
            accounts.push_back(st.account);
    }
    std::vector<Balance> slots(index.size());
    std::sort(accounts.begin(), accounts.end());
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    auto find = [&](std::string_view account, std::string_view sequence) -> Balance * {
        auto it = index.find(keyOf(account, sequence));
        return it == index.end() ? nullptr : &slots[it->second];
    };
    try {
        const SqlFragment in = InList("StmtIBAN", accounts);
        platform::Statement openings = db.Prepare(
            "SELECT StmtIBAN, StmtElctrncSeqNb, Tp = 'OPBD', Dt IS NOT NULL, Dt, rowid, "
            "(CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END * CAST(ROUND(Amt * 100) AS INTEGER)) "
            "FROM Balansen WHERE Tp IN ('PRCD','OPBD') AND StmtElctrncSeqNb IS NOT NULL AND " +
            in.sql);
        for (size_t i = 0; i < in.values.size(); ++i)
            openings.Bind(int(i + 1), in.values[i]);
        while (openings.Step()) {
            checkpoint(progress);
            Balance *b = find(openings.ColumnView(0), openings.ColumnView(1));
            if (!b)
                continue;
            const bool opbd = openings.ColumnInt(2) != 0, hasDate = openings.ColumnInt(3) != 0;
            const std::string_view date = openings.ColumnView(4);
            const int64_t rowid = openings.ColumnInt(5);
            const std::string_view kept = b->date;
            if (b->found && std::tie(opbd, hasDate, date, rowid) >=
                                std::tie(b->opbd, b->hasDate, kept, b->rowid))
                continue;
            b->found = true;
            b->opbd = opbd;
            b->hasDate = hasDate;
            b->date.assign(date);
            b->rowid = rowid;
            b->cents = openings.ColumnInt(6);
        }
        // The days between each opening row and the day, read as one range.
        std::string lo, hi;
        std::vector<std::string> moving;
        for (const auto &[k, slot] : index) {
            Balance &b = slots[slot];
            if (!b.found || !b.hasDate || b.date.empty() || b.date == day)
                continue;
            b.moves = true;
            b.later = b.date > day;
            b.lo = b.later ? day : b.date;
            b.hi = b.later ? b.date : day;
            if (lo.empty() || b.lo < lo)
                lo = b.lo;
            if (b.hi > hi)
                hi = b.hi;
            moving.emplace_back(k.substr(0, k.find('\0')));
        }
        if (!moving.empty()) {
            std::sort(moving.begin(), moving.end());
            moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
            const SqlFragment movingIn = InList("StmtIBAN", moving);
            platform::Statement rows = db.Prepare(
                "SELECT StmtIBAN, StmtElctrncSeqNb, BookgDt, " +
                std::string(Money::kSignedCentsSql) +
                " FROM Transactions WHERE BookgDt >= ? AND BookgDt < ? AND StmtElctrncSeqNb IS "
                "NOT NULL AND " +
                movingIn.sql);
            rows.Bind(1, std::string_view(lo));
            rows.Bind(2, std::string_view(hi));
            for (size_t i = 0; i < movingIn.values.size(); ++i)
                rows.Bind(int(i + 3), movingIn.values[i]);
            while (rows.Step()) {
                checkpoint(progress);
                Balance *b = find(rows.ColumnView(0), rows.ColumnView(1));
                const std::string_view booked = rows.ColumnView(2);
                if (b && b->moves && booked >= b->lo && booked < b->hi)
                    b->movement += rows.ColumnInt(3);
            }
        }
    } catch (const WalkStopped &) {
        throw;
    } catch (const std::exception &e) {
        rethrow(e, progress);
    }
    std::vector<int64_t> cents;
    cents.reserve(statements.size());
    for (size_t slot : slotOf) {
        const Balance &b = slots[slot];
        cents.push_back(!b.found ? 0 : b.later ? b.cents - b.movement : b.cents + b.movement);
    }
    return cents;
}

double OpeningBalance(platform::Database &db, const std::vector<std::string> &accounts,
                      const SqlFragment &dateCondition, const std::string &start,
                      const Progress &progress)
{
    const std::vector<std::optional<FirstStatement>> firsts =
        FirstStatements(db, accounts, dateCondition, progress);
    std::vector<StatementKey> statements;
    for (size_t i = 0; i < accounts.size(); ++i)
        if (firsts[i])
            statements.push_back({accounts[i], firsts[i]->sequence});
    int64_t cents = 0;
    for (int64_t c : BalancesCentsAt(db, statements, start, progress))
        cents += c;
    return double(cents) / 100.0;
}

Points Walk(platform::Database &db, const MainFilter &filter,
            const std::vector<std::string> &accounts, const std::string &start,
            const std::string &end, const Progress &progress)
{
    // A stop ends even a statement still running.
    if (progress.stop)
        db.SetProgressHandler(1000, progress.stop);
    struct Unhook
    {
        platform::Database &db;
        bool hooked;
        ~Unhook()
        {
            if (hooked)
                db.SetProgressHandler(0, {});
        }
    } unhook{db, bool(progress.stop)};
    std::vector<DaySum> rows;
    try {
        const SqlFragment where = filter.Where();
        platform::Statement sums = db.Prepare(DailySumsSql(where));
        for (size_t i = 0; i < where.values.size(); ++i)
            sums.Bind(int(i + 1), where.values[i]);
        while (sums.Step()) {
            checkpoint(progress);
            const std::optional<int64_t> day = DayNumber::Parse(sums.ColumnView(0));
            if (!day)
                throw WalkError("booking date is no date: " + sums.ColumnText(0));
            rows.push_back({*day, sums.ColumnDouble(1)});
        }
    } catch (const WalkError &) {
        throw;
    } catch (const WalkStopped &) {
        throw;
    } catch (const std::exception &e) {
        rethrow(e, progress);
    }

    Points points;
    if (rows.empty() && start.empty())
        return points;
    const std::optional<int64_t> startDay = DayNumber::Parse(start);
    if (!startDay)
        throw WalkError("start date is no date: " + start);
    const std::optional<int64_t> endDay = DayNumber::Parse(end);
    double balance = OpeningBalance(db, accounts, filter.DateCondition(), start, progress);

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
