#include "writers/StatementBalance.h"

#include <algorithm>
#include <tuple>

#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "writers/StatementAmount.h"

namespace writers {

namespace {

const std::string kOpeningSignedCents =
    "(CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END * CAST(ROUND(Amt * 100) AS INTEGER))";

// Any number of accounts: a long list goes in as one bound value.
std::string accountCondition(const std::vector<std::string> &accounts)
{
    if (accounts.empty())
        return {};
    return " AND " + InList("StmtIBAN", accounts).sql;
}

void bindAccounts(platform::Statement &st, const std::vector<std::string> &accounts)
{
    if (accounts.empty())
        return;
    const SqlFragment in = InList("StmtIBAN", accounts);
    for (size_t i = 0; i < in.values.size(); ++i)
        st.Bind(int(i + 1), in.values[i]);
}

// (account, number) against the cursor's columns 0 and 1, in SQLite's BINARY order.
int compareKey(const platform::Statement &st, std::string_view account, int64_t number)
{
    const int c = st.ColumnView(0).compare(account);
    if (c)
        return c;
    const int64_t n = st.ColumnInt(1);
    return n < number ? -1 : n > number ? 1 : 0;
}

} // namespace

int64_t BalanceCentsAt(const std::filesystem::path &file, const std::string &account,
                       const std::string &sequence, const std::string &day)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return 0;
    platform::Database db(file);
    if (!db.Connect())
        return 0;
    platform::Statement opening = db.Prepare(
        "SELECT Dt IS NOT NULL, Dt, " + kOpeningSignedCents +
        " FROM Balansen WHERE StmtIBAN = ? AND StmtElctrncSeqNb = ? AND Tp IN ('PRCD','OPBD') "
        "ORDER BY Tp = 'OPBD', Dt, rowid LIMIT 1");
    opening.Bind(1, std::string_view(account));
    opening.Bind(2, std::string_view(sequence));
    if (!opening.Step())
        return 0;
    const int64_t cents = opening.ColumnInt(2);
    const std::string date = opening.ColumnInt(0) ? opening.ColumnText(1) : std::string();
    if (date.empty() || date == day)
        return cents;
    const bool later = date > day;
    platform::Statement net =
        db.Prepare("SELECT SUM(" + std::string(kSignedCentsSql) +
                   ") AS mutatie FROM Transactions WHERE StmtIBAN = ? AND StmtElctrncSeqNb = ? AND "
                   "BookgDt >= ? AND BookgDt < ?");
    net.Bind(1, std::string_view(account));
    net.Bind(2, std::string_view(sequence));
    net.Bind(3, std::string_view(later ? day : date));
    net.Bind(4, std::string_view(later ? date : day));
    const int64_t movement = net.Step() ? net.ColumnInt(0) : 0;
    return later ? cents - movement : cents + movement;
}

double dGetSaldo(const std::string &account, const std::string &sequence, const std::string &day)
{
    return double(
               BalanceCentsAt(CAMTMT940::StatementDatabaseFile().Path(), account, sequence, day)) /
           100.0;
}

BalanceSource::BalanceSource(platform::Database &db, const std::vector<std::string> &accounts,
                             bool grouped)
    : grouped_(grouped)
{
    const std::string accountsSql = accountCondition(accounts);
    openings_ = db.Prepare("SELECT StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER) AS n, "
                           "StmtElctrncSeqNb, Tp = 'OPBD', Dt IS NOT NULL, Dt, rowid, " +
                           kOpeningSignedCents +
                           " FROM Balansen WHERE Tp IN ('PRCD','OPBD') AND StmtIBAN IS NOT NULL "
                           "AND StmtElctrncSeqNb IS NOT NULL" +
                           accountsSql + " ORDER BY StmtIBAN, n");
    bindAccounts(openings_, accounts);
    haveOpening_ = openings_.Step();
    if (grouped_) {
        groups_ = db.Prepare("SELECT StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER) AS n, "
                             "StmtElctrncSeqNb, BookgDt, SUM(" +
                             std::string(kSignedCentsSql) +
                             ") FROM Transactions WHERE StmtIBAN IS NOT NULL AND "
                             "StmtElctrncSeqNb IS NOT NULL" +
                             accountsSql +
                             " GROUP BY StmtIBAN, StmtElctrncSeqNb, BookgDt "
                             "ORDER BY StmtIBAN, n, StmtElctrncSeqNb, BookgDt");
        bindAccounts(groups_, accounts);
        haveGroup_ = groups_.Step();
    }
}

bool BalanceSource::seek(platform::Statement &st, bool &have, std::string_view account,
                         int64_t number)
{
    while (have && compareKey(st, account, number) < 0) {
        have = st.Step();
        CAMTMT940::Checkpoint();
    }
    return have && compareKey(st, account, number) == 0;
}

BalanceSource::Series &BalanceSource::seriesOf(std::string_view sequence) const
{
    for (Series &s : runSeries_)
        if (s.sequence == sequence)
            return s;
    runSeries_.push_back(Series{std::string(sequence), {}});
    return runSeries_.back();
}

void BalanceSource::addDay(Series &s, std::string_view day, int64_t cents)
{
    if (s.days.empty() || s.days.back().day != day) {
        const int64_t before = s.days.empty() ? 0 : s.days.back().cumulative;
        s.days.push_back(DaySum{std::string(day), before});
    }
    s.days.back().cumulative += cents;
}

void BalanceSource::BeginRun(std::string_view account, int64_t number, bool keyed,
                             const std::vector<BalanceRow> &rows)
{
    runOpenings_.clear();
    runSeries_.clear();
    runRows_ = nullptr;
    if (!keyed)
        return;
    if (seek(openings_, haveOpening_, account, number)) {
        do {
            OpeningRow o;
            o.sequence = openings_.ColumnText(2);
            o.opbd = openings_.ColumnInt(3) != 0;
            o.hasDate = openings_.ColumnInt(4) != 0;
            o.date = openings_.ColumnText(5);
            o.rowid = openings_.ColumnInt(6);
            o.signedCents = openings_.ColumnInt(7);
            runOpenings_.push_back(std::move(o));
            haveOpening_ = openings_.Step();
        } while (haveOpening_ && compareKey(openings_, account, number) == 0);
    }
    if (!grouped_) {
        // The sums are made when an opening row dated on another day needs them.
        runRows_ = &rows;
        return;
    }
    if (seek(groups_, haveGroup_, account, number)) {
        do {
            addDay(seriesOf(groups_.ColumnView(2)), groups_.ColumnView(3), groups_.ColumnInt(4));
            haveGroup_ = groups_.Step();
        } while (haveGroup_ && compareKey(groups_, account, number) == 0);
    }
}

int64_t BalanceSource::sumBefore(const Series &s, std::string_view day) const
{
    auto it = std::lower_bound(s.days.begin(), s.days.end(), day,
                               [](const DaySum &d, std::string_view x) { return d.day < x; });
    return it == s.days.begin() ? 0 : std::prev(it)->cumulative;
}

int64_t BalanceSource::Opening(std::string_view sequence, std::string_view day) const
{
    const OpeningRow *best = nullptr;
    for (const OpeningRow &o : runOpenings_) {
        if (o.sequence != sequence)
            continue;
        // The order of the single look-up: PRCD first, then by date (NULL first), then rowid.
        if (!best || std::tie(o.opbd, o.hasDate, o.date, o.rowid) <
                         std::tie(best->opbd, best->hasDate, best->date, best->rowid))
            best = &o;
    }
    if (!best)
        return 0;
    if (!best->hasDate || best->date.empty() || best->date == day)
        return best->signedCents;
    if (runRows_) {
        // The run is sorted by booking date, so each text's days come in order.
        for (const BalanceRow &r : *runRows_)
            addDay(seriesOf(r.sequence), r.bookingDate, r.signedCents);
        runRows_ = nullptr;
    }
    const Series *s = nullptr;
    for (const Series &x : runSeries_)
        if (x.sequence == sequence)
            s = &x;
    if (!s)
        return best->signedCents;
    const bool later = std::string_view(best->date) > day;
    const int64_t lo = sumBefore(*s, later ? day : std::string_view(best->date));
    const int64_t hi = sumBefore(*s, later ? std::string_view(best->date) : day);
    return later ? best->signedCents - (hi - lo) : best->signedCents + (hi - lo);
}

} // namespace writers
