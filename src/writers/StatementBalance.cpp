/*
 * Gives the writers the opening and closing balances of statements, as stored or computed for a
 * day, and finds the statements that have balances but no entries. BalanceSource reads Balansen
 * through one forward cursor ordered by account, number, sequence text and rowid, in step with the
 * keys given to Meet. The rows of one account and number form a run, held in memory, from which
 * StoredOf, Computed and RowsOf answer. Bookings come from a second forward cursor, opened when
 * first needed. Keys must therefore arrive in ascending order, since neither cursor goes back.
 * BalanceCentsAt stands apart and looks up a single balance with its own connection.
 */
#include "writers/StatementBalance.h"

#include <algorithm>
#include <tuple>

#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "statements/Money.h"
#include "writers/ExportChecks.h"

namespace writers {

namespace {

// A balance row's signed amount: a credit only when its indicator is "CRDT".
const std::string kBalanceSignedCents = "(CASE WHEN " + std::string(Money::kIsCreditSql) +
                                        " THEN 1 ELSE -1 END * CAST(ROUND(Amt * 100) AS INTEGER))";

// (account, number) against the cursor's columns 0 and 1, in SQLite's BINARY order.
int compareKey(const platform::Statement &st, std::string_view account, int64_t number)
{
    // Negative means the cursor is still before the key, positive that it is past it. The numbers
    // are compared rather than subtracted, as a difference could overflow.
    const int c = st.ColumnView(0).compare(account);
    if (c)
        return c;
    const int64_t n = st.ColumnInt(1);
    return n < number ? -1 : n > number ? 1 : 0;
}

} // namespace

// Any number of accounts: a long list goes in as one bound value.
std::string AccountCondition(const std::vector<std::string> &accounts)
{
    // No accounts means no condition, thus every account; BindAccounts makes the same choice, as
    // there is then no parameter to bind.
    if (accounts.empty())
        return {};
    return " AND " + InList("StmtIBAN", accounts).sql;
}

void BindAccounts(platform::Statement &st, const std::vector<std::string> &accounts)
{
    if (accounts.empty())
        return;
    const SqlFragment in = InList("StmtIBAN", accounts);
    // Binding starts at parameter 1, so the account condition must hold the first parameters of
    // any statement that uses it.
    for (size_t i = 0; i < in.values.size(); ++i)
        st.Bind(int(i + 1), in.values[i]);
}

int64_t BalanceCentsAt(const std::filesystem::path &file, const std::string &account,
                       const std::string &sequence, const std::string &day)
{
    // With the error code a failing look at the file does not throw; a missing file, a failed
    // connection and a missing opening balance all give 0.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return 0;
    platform::Database db(file);
    if (!db.Connect())
        return 0;
    // Tp = 'OPBD' is 0 for PRCD, so a PRCD row wins even over an earlier OPBD; SQLite then sorts a
    // NULL date first.
    platform::Statement opening = db.Prepare(
        "SELECT Dt IS NOT NULL, Dt, " + kBalanceSignedCents +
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
    // An opening of 10000 dated 2024-01-10, with +500 on that day and -200 on the 11th, gives
    // 10300 for 2024-01-12. For a day before the opening's date the bookings in between are taken
    // off instead. The range includes its first day and excludes its last, so the result is the
    // balance before the asked day's own bookings.
    const bool later = date > day;
    platform::Statement net =
        db.Prepare("SELECT SUM(" + std::string(Money::kSignedCentsSql) +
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

BalanceSource::BalanceSource(platform::Database &db, const MainFilter &filter)
    : db_(db), accountsSql_(AccountCondition(filter.accounts)), accounts_(filter.accounts),
      hasDates_(filter.hasDates), startDate_(filter.startDate), endDate_(filter.endDate)
{
    // Sorting on n before the text puts "9" before "10" and keeps "05" and "5" side by side in one
    // run. The key comparisons in this class rely on this order.
    balances_ = db.Prepare("SELECT StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER) AS n, "
                           "StmtElctrncSeqNb, Tp, Dt IS NOT NULL, Dt, rowid, " +
                           kBalanceSignedCents + ", Ccy, " + StoredAmountFaultSql("Amt", false) +
                           " FROM Balansen WHERE Tp IN ('PRCD','OPBD','CLBD') AND StmtIBAN IS "
                           "NOT NULL AND StmtElctrncSeqNb IS NOT NULL" +
                           accountsSql_ + " ORDER BY StmtIBAN, n, StmtElctrncSeqNb, rowid");
    BindAccounts(balances_, accounts_);
    // From here on haveBalance_ means that the cursor stands on a row not yet used.
    haveBalance_ = balances_.Step();
}

bool BalanceSource::seek(platform::Statement &st, bool &have, std::string_view account,
                         int64_t number)
{
    // Goes forward only: it stops on the first row of the key or, where there is none, on the
    // first row past it, which stays there for a later key.
    while (have && compareKey(st, account, number) < 0) {
        have = st.Step();
        CAMTMT940::Checkpoint();
    }
    return have && compareKey(st, account, number) == 0;
}

void BalanceSource::BeginRun(std::string_view account, int64_t number)
{
    // The cursor has already passed the rows of the open run, so asking for it again must keep
    // what was loaded.
    if (runOpen_ && account == runAccount_ && number == runNumber_)
        return;
    runOpen_ = true;
    runMet_.clear();
    runAccount_.assign(account);
    runNumber_ = number;
    runBalances_.clear();
    runDays_.clear();
    runDaysLoaded_ = false;
    // Rows before the key are skipped without being handed to a sink; Meet has drained them before
    // it calls this. Without rows for the key the run stays open but empty.
    if (!seek(balances_, haveBalance_, account, number))
        return;
    do {
        BalanceRow b;
        b.sequence = balances_.ColumnText(2);
        b.tp = balances_.ColumnText(3);
        b.hasDate = balances_.ColumnInt(4) != 0;
        b.date = balances_.ColumnText(5);
        b.rowid = balances_.ColumnInt(6);
        b.signedCents = balances_.ColumnInt(7);
        b.currency = balances_.ColumnText(8);
        b.fault = balances_.ColumnText(9);
        runBalances_.push_back(std::move(b));
        haveBalance_ = balances_.Step();
    } while (haveBalance_ && compareKey(balances_, account, number) == 0);
}

QuietStatement BalanceSource::readQuiet()
{
    // Copies, not views: the loop below steps the cursor and compares its new row with them. The
    // caller must have checked haveBalance_.
    const std::string account(balances_.ColumnView(0)), sequence(balances_.ColumnView(2));
    const int64_t number = balances_.ColumnInt(1);
    std::vector<StoredBalance> rows;
    do {
        StoredBalance &b = rows.emplace_back();
        b.tp = balances_.ColumnText(3);
        b.date = balances_.ColumnText(5);
        b.rowid = balances_.ColumnInt(6);
        b.cents = balances_.ColumnInt(7);
        b.currency = balances_.ColumnText(8);
        b.fault = balances_.ColumnText(9);
        haveBalance_ = balances_.Step();
        CAMTMT940::Checkpoint();
    } while (haveBalance_ && balances_.ColumnView(0) == account &&
             balances_.ColumnView(2) == sequence);
    static const MainFilter noDates;
    // The dereference relies on a filter without dates, under which a statement with no dated
    // balance is marked undated rather than dropped. The cursor is left on the next statement's
    // first row.
    return *QuietStatementOf(account, sequence, number, rows, noDates);
}

void BalanceSource::endRun(const QuietSink &sink)
{
    if (!runOpen_)
        return;
    // Closed before anything is handed over, so a second call, as from Rest, does not give the
    // same statements again.
    runOpen_ = false;
    // The run's rows come by sequence text, then rowid.
    for (size_t from = 0; from < runBalances_.size();) {
        const std::string &sequence = runBalances_[from].sequence;
        size_t to = from;
        while (to < runBalances_.size() && runBalances_[to].sequence == sequence)
            ++to;
        // With balances for "05" and "5" and only "5" met, "05" goes to the sink. It goes there
        // when the run ends, thus after the run's statements with entries.
        if (std::find(runMet_.begin(), runMet_.end(), sequence) == runMet_.end()) {
            std::vector<StoredBalance> rows;
            for (size_t k = from; k < to; ++k) {
                const BalanceRow &r = runBalances_[k];
                StoredBalance &b = rows.emplace_back();
                b.tp = r.tp;
                b.date = r.date;
                b.currency = r.currency;
                b.fault = r.fault;
                b.rowid = r.rowid;
                b.cents = r.signedCents;
            }
            static const MainFilter noDates;
            sink(*QuietStatementOf(runAccount_, sequence, runNumber_, rows, noDates));
        }
        from = to;
    }
}

void BalanceSource::Meet(const StatementKey &key, const QuietSink &sink)
{
    // Nothing comes before a statement without an account; one without a
    // sequence number sorts before every number of its account.
    if (key.accountNull)
        return;
    // Further rows of the same run only add their sequence text, once each; its quiet statements
    // wait until another key ends the run.
    if (!key.sequenceNull && runOpen_ && key.account == runAccount_ && key.number == runNumber_) {
        if (std::find(runMet_.begin(), runMet_.end(), key.sequence) == runMet_.end())
            runMet_.emplace_back(key.sequence);
        return;
    }
    // The held run sorts before everything the cursor still has, so its leftovers go out first.
    endRun(sink);
    while (haveBalance_) {
        const int c = balances_.ColumnView(0).compare(key.account);
        // For key A/5 with the cursor at A/3, this hands over 3 and 4 and leaves 5 for BeginRun.
        // With a NULL sequence it stops at the account's first row.
        if (c > 0 || (c == 0 && (key.sequenceNull || balances_.ColumnInt(1) >= key.number)))
            break;
        sink(readQuiet());
    }
    if (key.sequenceNull)
        return;
    BeginRun(key.account, key.number);
    // Must follow BeginRun, which empties runMet_.
    runMet_.emplace_back(key.sequence);
}

void BalanceSource::Rest(const QuietSink &sink)
{
    // The last run has no later key to end it, so it is ended here before the remaining rows are
    // read.
    endRun(sink);
    while (haveBalance_)
        sink(readQuiet());
}

bool BalanceSource::NextQuiet(QuietStatement &quiet)
{
    if (!haveBalance_)
        return false;
    // Takes the next statement straight from the cursor, whatever Meet has seen; when the rows run
    // out, quiet is left unchanged.
    quiet = readQuiet();
    return true;
}

const BalanceSource::BalanceRow *BalanceSource::opening(std::string_view sequence) const
{
    // The order of the single look-up: PRCD first, then by date (NULL first), then rowid.
    const auto order = [](const BalanceRow &b) {
        // False sorts before true, which puts PRCD ahead of OPBD and a missing date ahead of a
        // present one.
        return std::make_tuple(b.tp == "OPBD", b.hasDate, std::string_view(b.date), b.rowid);
    };
    const BalanceRow *best = nullptr;
    for (const BalanceRow &b : runBalances_)
        if (b.sequence == sequence && b.tp != "CLBD" && (!best || order(b) < order(*best)))
            best = &b;
    // Points into runBalances_, so it holds only until the next run is loaded; null when the
    // statement has no opening row.
    return best;
}

BalanceSource::Stored BalanceSource::StoredOf(std::string_view sequence) const
{
    Stored s;
    const BalanceRow *closing = nullptr;
    for (const BalanceRow &b : runBalances_) {
        if (b.sequence != sequence)
            continue;
        // The first currency that is not empty, in rowid order, whichever kind of balance carries
        // it.
        if (s.currency.empty())
            s.currency = b.currency;
        // The latest closing row: by date (NULL first), then rowid.
        if (b.tp == "CLBD" &&
            (!closing || std::tie(b.hasDate, b.date, b.rowid) >
                             std::tie(closing->hasDate, closing->date, closing->rowid)))
            closing = &b;
    }
    if (const BalanceRow *o = opening(sequence)) {
        s.hasOpening = true;
        s.openingCents = o->signedCents;
        s.fault = o->fault;
        s.openingCurrency = o->currency;
    }
    if (closing) {
        s.hasClosing = true;
        s.closingCents = closing->signedCents;
        // Where both balances have a fault, the opening's is the one reported.
        if (s.fault.empty())
            s.fault = closing->fault;
        s.closingCurrency = closing->currency;
    }
    return s;
}

void BalanceSource::loadDays()
{
    if (runDaysLoaded_)
        return;
    // Set before the search, so a run without bookings is not looked for again.
    runDaysLoaded_ = true;
    // Prepared once for all runs; later runs continue on the same cursor, and seek passes over the
    // bookings of runs that never asked for them.
    if (!daysPrepared_) {
        // Every booking of the accounts, dates or not: the sums of a
        // computed balance and the rows a date filter leaves out.
        days_ = db_.Prepare("SELECT StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER) AS n, "
                            "StmtElctrncSeqNb, BookgDt IS NULL, BookgDt, COUNT(*), SUM(" +
                            std::string(Money::kSignedCentsSql) + "), SUM(" +
                            std::string(Money::kIsCreditSql) + "), SUM(CASE WHEN " +
                            std::string(Money::kIsCreditSql) + " THEN " +
                            std::string(Money::kChosenCentsSql) + " ELSE 0 END), SUM(CASE WHEN " +
                            std::string(Money::kIsCreditSql) + " THEN 0 ELSE " +
                            std::string(Money::kChosenCentsSql) +
                            " END) FROM Transactions WHERE StmtIBAN IS NOT NULL AND "
                            "StmtElctrncSeqNb IS NOT NULL" +
                            accountsSql_ +
                            " GROUP BY StmtIBAN, StmtElctrncSeqNb, BookgDt "
                            "ORDER BY StmtIBAN, n, StmtElctrncSeqNb, BookgDt");
        BindAccounts(days_, accounts_);
        haveDay_ = days_.Step();
        daysPrepared_ = true;
    }
    if (!seek(days_, haveDay_, runAccount_, runNumber_))
        return;
    do {
        const std::string_view sequence = days_.ColumnView(2);
        // Rows come grouped by sequence text, so a changed text starts a new entry and the last
        // entry is the current one.
        if (runDays_.empty() || runDays_.back().sequence != sequence)
            runDays_.push_back(TextDays{std::string(sequence), {}, {}});
        TextDays &t = runDays_.back();
        const bool noDay = days_.ColumnInt(3) != 0;
        const std::string_view day = days_.ColumnView(4);
        const int64_t rows = days_.ColumnInt(5), credits = days_.ColumnInt(7);
        if (!noDay) {
            // Each day holds the sum up to and including itself: +500 and then -200 are kept as
            // 500 and 300. Bookings without a day stay out of these sums.
            const int64_t before = t.days.empty() ? 0 : t.days.back().cumulative;
            t.days.push_back(DaySum{std::string(day), before + days_.ColumnInt(6)});
        }
        // The date filter keeps a day between its two dates; a row without
        // a day sorts before every kept row.
        if (!hasDates_ || (!noDay && day >= startDate_ && day <= endDate_)) {
            t.rows.kept += rows;
            t.rows.keptTotals.Add(true, days_.ColumnInt(8), credits);
            t.rows.keptTotals.Add(false, days_.ColumnInt(9), rows - credits);
        } else if (noDay || day < startDate_) {
            t.rows.leftOutBefore = true;
        } else {
            t.rows.leftOutAfter = true;
        }
        // The views of sequence and day belong to the current row, so they must not be used after
        // this step.
        haveDay_ = days_.Step();
    } while (haveDay_ && compareKey(days_, runAccount_, runNumber_) == 0);
}

const BalanceSource::TextDays *BalanceSource::daysOf(std::string_view sequence) const
{
    for (const TextDays &t : runDays_)
        if (t.sequence == sequence)
            return &t;
    return nullptr;
}

BalanceSource::TextRows BalanceSource::RowsOf(std::string_view sequence)
{
    // Answers for the open run only; a sequence text without bookings gets an empty TextRows.
    loadDays();
    const TextDays *t = daysOf(sequence);
    return t ? t->rows : TextRows{};
}

int64_t BalanceSource::Computed(std::string_view sequence, std::string_view day)
{
    const BalanceRow *best = opening(sequence);
    if (!best)
        return 0;
    // An opening without a date, or dated on the asked day, is returned as it stands, without
    // loading any bookings.
    if (!best->hasDate || best->date.empty() || best->date == day)
        return best->signedCents;
    loadDays();
    const TextDays *t = daysOf(sequence);
    if (!t)
        return best->signedCents;
    // The signed sum of the bookings before a day.
    auto before = [&](std::string_view d) {
        // Finds the first day not before d; the entry ahead of it holds the sum of all earlier
        // days. This needs the days in ascending order, as the query gives them.
        auto it = std::lower_bound(t->days.begin(), t->days.end(), d,
                                   [](const DaySum &s, std::string_view x) { return s.day < x; });
        return it == t->days.begin() ? int64_t(0) : std::prev(it)->cumulative;
    };
    const std::string_view date(best->date);
    const bool later = date > day;
    // With an opening of 10000 dated 2024-01-10 and a single booking of +700 on the 8th, asking
    // for the 8th gives 700 - 0 = 700 and so 9300. This matches BalanceCentsAt without a query for
    // each balance.
    const int64_t net = later ? before(date) - before(day) : before(day) - before(date);
    return later ? best->signedCents - net : best->signedCents + net;
}

} // namespace writers
