#include "reports/DailyBalanceWalk.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "analysis/Fendrix.h"
#include "platform/text.h"
#include "reports/DayNumber.h"
#include "statements/Money.h"

namespace DailyBalanceWalk {

namespace {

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

// The first row of every StmtIBAN met, from rows of StmtIBAN, its sequence
// text, that text as an integer and the booking date at columns from, in
// any order; then the first statement of each account.
class FirstRows
{
  public:
    // One row: its StmtIBAN (not NULL), its sequence text as an integer, its
    // booking date (none when NULL), and the sequence text, read only when
    // the row becomes the first of its StmtIBAN.
    template <typename SequenceText>
    void Add(std::string_view name, const platform::Cell &number, bool dateKnown,
             std::string_view day, const SequenceText &sequence)
    {
        const bool numberKnown = !number.IsNull();
        const int64_t n = number.Int();
        // Rows of one statement mostly follow one another.
        if (last_ == firsts_.end() || last_->first != name)
            last_ = firsts_.find(name);
        if (last_ != firsts_.end()) {
            const FirstRow &kept = last_->second;
            const std::string_view keptDay = kept.date;
            if (std::tie(numberKnown, n, dateKnown, day) >=
                std::tie(kept.numberKnown, kept.number, kept.dateKnown, keptDay))
                return;
        } else {
            last_ = firsts_.emplace(std::string(name), FirstRow()).first;
        }
        FirstRow &row = last_->second;
        row.numberKnown = numberKnown;
        row.number = n;
        row.dateKnown = dateKnown;
        row.date.assign(day);
        row.sequence.assign(sequence());
    }

    // An account names the rows whose StmtIBAN begins with it; of those the
    // first in StmtIBAN order (the smallest StmtIBAN) comes first.
    std::vector<std::optional<FirstStatement>> Match(const std::vector<std::string> &accounts) const
    {
        std::vector<std::optional<FirstStatement>> out(accounts.size());
        struct Entry
        {
            std::string lowered;
            const std::string *iban;
            const FirstRow *row;
        };
        std::vector<Entry> sorted;
        sorted.reserve(firsts_.size());
        for (const auto &[iban, row] : firsts_)
            sorted.push_back({asciiLower(iban), &iban, &row});
        std::sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) {
            return std::tie(a.lowered, *a.iban) < std::tie(b.lowered, *b.iban);
        });
        for (size_t i = 0; i < accounts.size(); ++i) {
            const std::string prefix = asciiLower(accounts[i]);
            auto it = std::lower_bound(
                sorted.begin(), sorted.end(), prefix,
                [](const Entry &m, const std::string &p) { return m.lowered < p; });
            const Entry *best = nullptr;
            for (; it != sorted.end() && it->lowered.compare(0, prefix.size(), prefix) == 0; ++it)
                if (!best || *it->iban < *best->iban)
                    best = &*it;
            if (best)
                out[i] = FirstStatement{best->row->sequence, best->row->number};
        }
        return out;
    }

  private:
    using Map = std::unordered_map<std::string, FirstRow, TextHash, std::equal_to<>>;
    Map firsts_;
    Map::iterator last_ = firsts_.end();
};

// The sum of doubles rounded once, at the end (the partial sums of Shewchuk's
// algorithm, as Python's math.fsum keeps them): the same whatever the order
// of the values, and the sum SQLite's compensated SUM gives.
class ExactSum
{
  public:
    void Add(double x)
    {
        if (!std::isfinite(x)) {
            special_ += x;
            return;
        }
        size_t i = 0;
        for (double y : partials_) {
            if (std::fabs(x) < std::fabs(y))
                std::swap(x, y);
            const double hi = x + y;
            const double lo = y - (hi - x);
            if (lo != 0.0)
                partials_[i++] = lo;
            x = hi;
        }
        partials_.resize(i);
        partials_.push_back(x);
    }

    double Value() const
    {
        if (special_ != 0.0 || std::isnan(special_))
            return special_;
        size_t n = partials_.size();
        if (n == 0)
            return 0.0;
        double hi = partials_[--n], lo = 0.0;
        while (n > 0) {
            const double x = hi, y = partials_[--n];
            hi = x + y;
            lo = y - (hi - x);
            if (lo != 0.0)
                break;
        }
        // A half way between two doubles rounds to even across the partials too.
        if (n > 0 &&
            ((lo < 0.0 && partials_[n - 1] < 0.0) || (lo > 0.0 && partials_[n - 1] > 0.0))) {
            const double y = lo * 2.0, x = hi + y;
            if (y == x - hi)
                hi = x;
        }
        return hi + 0.0; // no negative zero
    }

  private:
    std::vector<double> partials_;
    double special_ = 0.0; // infinities and NaNs, which make the sum theirs
};

} // namespace

std::string DailySumsSql(const SqlFragment &where)
{
    return "SELECT BookgDt, SUM" + std::string(Fendrix::kSignedAmount) +
           " AS Saldo FROM Transactions" + where.sql + " GROUP BY BookgDt ORDER BY BookgDt";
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
    if (accounts.empty())
        return {};
    FirstRows firsts;
    try {
        platform::Statement st = db.Prepare(
            "SELECT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS INTEGER), BookgDt FROM "
            "Transactions WHERE StmtIBAN IS NOT NULL" +
            dateCondition.sql);
        for (size_t i = 0; i < dateCondition.values.size(); ++i)
            st.Bind(int(i + 1), dateCondition.values[i]);
        while (st.Step()) {
            checkpoint(progress);
            const platform::Cell date = st.ColumnCell(3);
            const bool dateKnown = !date.IsNull();
            firsts.Add(st.ColumnCell(0).View(), st.ColumnCell(2), dateKnown,
                       dateKnown ? date.View() : std::string_view(),
                       [&st] { return st.ColumnCell(1).View(); });
        }
    } catch (const WalkStopped &) {
        throw;
    } catch (const std::exception &e) {
        rethrow(e, progress);
    }
    return firsts.Match(accounts);
}

namespace {

// A statement's earliest opening row: PRCD before OPBD, then by date (none
// first), then by rowid.
struct OpeningRow
{
    bool found = false;
    bool opbd = false, hasDate = false;
    std::string date;
    int64_t rowid = 0, cents = 0;
};

// Opening rows by statement key.
using OpeningRows = std::unordered_map<std::string, OpeningRow, TextHash, std::equal_to<>>;

// A statement's key: its account and its sequence text.
std::string &statementKey(std::string &key, std::string_view account, std::string_view sequence)
{
    key.assign(account);
    key += '\0';
    key += sequence;
    return key;
}

// The opening rows of the statements of the accounts (sorted, each once),
// in any order: account, sequence text and the columns keepEarliest reads.
platform::Statement openingRows(platform::Database &db, const std::vector<std::string> &accounts)
{
    const SqlFragment in = InList("StmtIBAN", accounts);
    platform::Statement openings = db.Prepare(
        "SELECT StmtIBAN, StmtElctrncSeqNb, Tp = 'OPBD', Dt IS NOT NULL, Dt, rowid, "
        "(CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END * CAST(ROUND(Amt * 100) AS INTEGER)) "
        "FROM Balansen WHERE Tp IN ('PRCD','OPBD') AND StmtElctrncSeqNb IS NOT NULL AND " +
        in.sql);
    for (size_t i = 0; i < in.values.size(); ++i)
        openings.Bind(int(i + 1), in.values[i]);
    return openings;
}

// The row openingRows stands at becomes the statement's opening row when it
// comes before the one kept.
void keepEarliest(OpeningRow &b, const platform::Statement &openings)
{
    const bool opbd = openings.ColumnInt(2) != 0, hasDate = openings.ColumnInt(3) != 0;
    const std::string_view date = openings.ColumnView(4);
    const int64_t rowid = openings.ColumnInt(5);
    const std::string_view kept = b.date;
    if (b.found &&
        std::tie(opbd, hasDate, date, rowid) >= std::tie(b.opbd, b.hasDate, kept, b.rowid))
        return;
    b.found = true;
    b.opbd = opbd;
    b.hasDate = hasDate;
    b.date.assign(date);
    b.rowid = rowid;
    b.cents = openings.ColumnInt(6);
}

// The opening rows of every statement of the accounts, read on a thread and
// a connection of their own while the walk's pass reads the transactions:
// the table has no index, so its scan costs the same whichever statements
// turn out first. A read that cannot be made or ends early gives nothing,
// and the walk reads the rows itself after its pass.
class OpeningReader
{
  public:
    // The accounts stay as they are until the reader is gone.
    OpeningReader(std::filesystem::path file, const std::vector<std::string> &accounts)
        : file_(std::move(file)), accounts_(accounts)
    {
        try {
            thread_ = std::thread([this] { read(); });
        } catch (const std::system_error &) {
            // no thread: the walk reads the rows itself
        }
    }
    ~OpeningReader()
    {
        abandon_.store(true, std::memory_order_relaxed);
        if (thread_.joinable())
            thread_.join();
    }
    OpeningReader(const OpeningReader &) = delete;
    OpeningReader &operator=(const OpeningReader &) = delete;

    // The rows read, or nullptr when they were not read whole.
    const OpeningRows *Rows()
    {
        if (thread_.joinable())
            thread_.join();
        return complete_ ? &rows_ : nullptr;
    }

  private:
    void read() noexcept
    {
        try {
            platform::Database db(file_);
            if (!db.Connect())
                return;
            db.SetProgressHandler(1000,
                                  [this] { return abandon_.load(std::memory_order_relaxed); });
            std::vector<std::string> accounts(accounts_);
            std::sort(accounts.begin(), accounts.end());
            accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
            platform::Statement openings = openingRows(db, accounts);
            std::string key;
            while (openings.Step()) {
                if (abandon_.load(std::memory_order_relaxed))
                    return;
                statementKey(key, openings.ColumnView(0), openings.ColumnView(1));
                auto it = rows_.find(key);
                if (it == rows_.end())
                    it = rows_.emplace(key, OpeningRow()).first;
                keepEarliest(it->second, openings);
            }
            complete_ = true;
        } catch (...) {
            // not read whole: the walk reads the rows itself
        }
    }

    std::filesystem::path file_;
    const std::vector<std::string> &accounts_;
    std::atomic<bool> abandon_{false};
    bool complete_ = false; // the thread's, read after the join
    OpeningRows rows_;
    std::thread thread_;
};

// BalancesCentsAt, with the opening rows of the statements' accounts already
// read, or nullptr to read them here.
std::vector<int64_t> balancesCentsAt(platform::Database &db,
                                     const std::vector<StatementKey> &statements,
                                     const std::string &day, const Progress &progress,
                                     const OpeningRows *read)
{
    struct Balance
    {
        OpeningRow open;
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
    for (const StatementKey &st : statements) {
        auto [it, fresh] = index.emplace(statementKey(key, st.account, st.sequence), index.size());
        slotOf.push_back(it->second);
        if (fresh)
            accounts.push_back(st.account);
    }
    std::vector<Balance> slots(index.size());
    std::sort(accounts.begin(), accounts.end());
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    auto find = [&](std::string_view account, std::string_view sequence) -> Balance * {
        auto it = index.find(statementKey(key, account, sequence));
        return it == index.end() ? nullptr : &slots[it->second];
    };
    try {
        if (read) {
            for (const auto &[k, slot] : index) {
                auto it = read->find(k);
                if (it != read->end())
                    slots[slot].open = it->second;
            }
        } else {
            platform::Statement openings = openingRows(db, accounts);
            while (openings.Step()) {
                checkpoint(progress);
                if (Balance *b = find(openings.ColumnView(0), openings.ColumnView(1)))
                    keepEarliest(b->open, openings);
            }
        }
        // The days between each opening row and the day, read as one range.
        std::string lo, hi;
        std::vector<std::string> moving;
        for (const auto &[k, slot] : index) {
            Balance &b = slots[slot];
            const OpeningRow &o = b.open;
            if (!o.found || !o.hasDate || o.date.empty() || o.date == day)
                continue;
            b.moves = true;
            b.later = o.date > day;
            b.lo = b.later ? day : o.date;
            b.hi = b.later ? o.date : day;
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
        cents.push_back(!b.open.found ? 0
                        : b.later     ? b.open.cents - b.movement
                                      : b.open.cents + b.movement);
    }
    return cents;
}

} // namespace

std::vector<int64_t> BalancesCentsAt(platform::Database &db,
                                     const std::vector<StatementKey> &statements,
                                     const std::string &day, const Progress &progress)
{
    return balancesCentsAt(db, statements, day, progress, nullptr);
}

namespace {

// The opening balance of the first statements found for the accounts.
double openingOf(platform::Database &db, const std::vector<std::string> &accounts,
                 const std::vector<std::optional<FirstStatement>> &firsts, const std::string &start,
                 const Progress &progress, const OpeningRows *read = nullptr)
{
    std::vector<StatementKey> statements;
    for (size_t i = 0; i < accounts.size() && i < firsts.size(); ++i)
        if (firsts[i])
            statements.push_back({accounts[i], firsts[i]->sequence});
    int64_t cents = 0;
    for (int64_t c : balancesCentsAt(db, statements, start, progress, read))
        cents += c;
    return double(cents) / 100.0;
}

// The net sums of the booking dates, grouped and ordered as GROUP BY BookgDt
// ORDER BY BookgDt does: by the date's text, no date first.
class DaySums
{
  public:
    // A row's booking date (none when NULL) and its signed amount.
    void Add(bool dateKnown, std::string_view date, const platform::Cell &value)
    {
        ExactSum *sum = nullptr;
        if (!dateKnown) {
            if (!none_)
                none_.emplace();
            sum = &*none_;
        } else {
            if (last_ == days_.end() || last_->first != date) {
                last_ = days_.find(date);
                if (last_ == days_.end())
                    last_ = days_.emplace(std::string(date), ExactSum()).first;
            }
            sum = &last_->second;
        }
        if (!value.IsNull())
            sum->Add(value.Double());
    }

    // The days in order; a date that is no date throws WalkError.
    std::vector<DaySum> Days() const
    {
        if (none_)
            throw WalkError("booking date is no date: ");
        std::vector<std::pair<std::string_view, const ExactSum *>> order;
        order.reserve(days_.size());
        for (const auto &[date, sum] : days_)
            order.emplace_back(date, &sum);
        std::sort(order.begin(), order.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<DaySum> days;
        days.reserve(order.size());
        for (const auto &[date, sum] : order) {
            const std::optional<int64_t> day = DayNumber::Parse(date);
            if (!day)
                throw WalkError("booking date is no date: " + std::string(date));
            days.push_back({*day, sum->Value()});
        }
        return days;
    }

  private:
    using Map = std::unordered_map<std::string, ExactSum, TextHash, std::equal_to<>>;
    Map days_;
    Map::iterator last_ = days_.end();
    std::optional<ExactSum> none_;
};

} // namespace

double OpeningBalance(platform::Database &db, const std::vector<std::string> &accounts,
                      const SqlFragment &dateCondition, const std::string &start,
                      const Progress &progress)
{
    return openingOf(db, accounts, FirstStatements(db, accounts, dateCondition, progress), start,
                     progress);
}

Points Steps(const std::vector<DaySum> &days, double opening, const std::string &start,
             const std::string &end)
{
    Points points;
    const std::optional<int64_t> startDay = DayNumber::Parse(start);
    if (!startDay)
        throw WalkError("start date is no date: " + start);
    const std::optional<int64_t> endDay = DayNumber::Parse(end);
    double balance = opening;

    // Count the points first, so both lists are allocated once.
    size_t count = 1;
    int64_t day = *startDay;
    for (const DaySum &r : days) {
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
    for (const DaySum &r : days) {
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
    // The opening rows are read beside the pass, from what the file holds:
    // not while this connection has changes of its own not yet committed.
    std::optional<OpeningReader> beside;
    if (!accounts.empty() && !db.InTransaction() && !db.File().empty())
        beside.emplace(db.File(), accounts);
    // One pass over the rows of the date range gives both the day sums of
    // the filter's accounts and the first statement of every account.
    DaySums sums;
    FirstRows firsts;
    try {
        const SqlFragment dates = filter.DateCondition();
        platform::Statement st = db.Prepare(
            "SELECT BookgDt, " + std::string(Fendrix::kSignedAmount) +
            ", StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS INTEGER) FROM Transactions" +
            (dates.sql.empty() ? std::string() : " WHERE 1" + dates.sql));
        for (size_t i = 0; i < dates.values.size(); ++i)
            st.Bind(int(i + 1), dates.values[i]);
        // The accounts the filter ticks, as IN matches them: exactly.
        std::unordered_map<std::string, bool, TextHash, std::equal_to<>> summed;
        for (const std::string &a : filter.accounts)
            summed.emplace(a, true);
        std::string lastIban;
        bool lastSummed = false, lastKnown = false;
        while (st.Step()) {
            checkpoint(progress);
            // Each column is looked up once a row, its texts read once.
            const platform::Cell iban = st.ColumnCell(2), date = st.ColumnCell(0);
            const bool hasIban = !iban.IsNull(), dateKnown = !date.IsNull();
            const std::string_view name = hasIban ? iban.View() : std::string_view();
            const std::string_view day = dateKnown ? date.View() : std::string_view();
            bool inSums = filter.accounts.empty();
            if (!inSums && hasIban) {
                if (!lastKnown || name != lastIban) {
                    lastIban.assign(name);
                    lastSummed = summed.find(name) != summed.end();
                    lastKnown = true;
                }
                inSums = lastSummed;
            }
            if (inSums)
                sums.Add(dateKnown, day, st.ColumnCell(1));
            if (hasIban)
                firsts.Add(name, st.ColumnCell(4), dateKnown, day,
                           [&st] { return st.ColumnCell(3).View(); });
        }
    } catch (const WalkStopped &) {
        throw;
    } catch (const std::exception &e) {
        rethrow(e, progress);
    }
    const std::vector<DaySum> days = sums.Days();
    if (days.empty() && start.empty())
        return {};
    if (!DayNumber::Parse(start))
        throw WalkError("start date is no date: " + start);
    const double opening = openingOf(db, accounts, firsts.Match(accounts), start, progress,
                                     beside ? beside->Rows() : nullptr);
    return Steps(days, opening, start, end);
}

} // namespace DailyBalanceWalk
