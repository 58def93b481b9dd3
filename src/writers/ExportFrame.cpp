#include "writers/ExportFrame.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/PrivateTempFolder.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "statements/Money.h"
#include "writers/ExportChecks.h"
#include "writers/StatementPlan.h"
#include "writers/StatementTally.h"
#include "writers/WriterMessages.h"

namespace writers {

bool ExportRow::Credit() const
{
    return Money::IsCredit(indicator);
}

void RequireCurrency(const ExportStatement &s)
{
    if (s.currency.empty())
        throw platform::RuntimeException(messages::NoCurrency(s.account, s.sequence));
}

void RequireBalanceCurrencies(const ExportStatement &s, bool opening, bool closing)
{
    const std::pair<bool, const std::string *> balances[] = {{opening, &s.openingCurrency},
                                                             {closing, &s.closingCurrency}};
    for (size_t k = 0; k < 2; ++k) {
        const auto &[wanted, currency] = balances[k];
        if (wanted && !currency->empty() && !IsCurrencyCode(*currency))
            throw platform::RuntimeException(
                messages::BadBalanceCurrency(s.account, s.sequence, k == 0, *currency));
    }
}

void ExportOutput::Line(std::initializer_list<std::string_view> parts)
{
    for (std::string_view p : parts)
        buf_.append(p);
    buf_.append("\r\n", 2);
    Flow();
}

void ExportOutput::EndLine()
{
    buf_.append("\r\n", 2);
    Flow();
}

void ExportOutput::Bytes(std::string_view bytes)
{
    buf_.append(bytes);
    Flow();
}

void ExportOutput::Flow()
{
    if (buf_.size() >= (1 << 16)) {
        stream_.Write(buf_);
        buf_.clear();
    }
}

void ExportOutput::Flush()
{
    if (!buf_.empty())
        stream_.Write(buf_);
    buf_.clear();
}

namespace {

// The stored amount comes as it is, with its row's rowid: its cents are
// computed here where it is in reach, by SQL for any other value.
enum Col {
    kAccount,
    kSequence,
    kNumber,
    kCurrency,
    kBooking,
    kIndicator,
    kAmount,
    kRowid,
    kFirstOptional
};

constexpr size_t kMaxExtras = 24;

struct Layout
{
    int valueDate = -1, partyIBAN = -1, partyName = -1, ustrd = -1, addtl = -1, pmtInf = -1;
    int firstExtra = -1;
    size_t extras = 0;
};

std::string mainQuery(const ExportColumns &c, const std::string &where, Layout &layout)
{
    std::string sql = "SELECT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS INTEGER), "
                      "StmtCcy, BookgDt, CdtDbtInd, " +
                      std::string(kChosenAmountSql) + ", rowid";
    int next = kFirstOptional;
    auto add = [&](const char *name, int &index) {
        sql += ", ";
        sql += name;
        index = next++;
    };
    if (c.valueDate)
        add("ValDt", layout.valueDate);
    if (c.party) {
        add("PartyIBAN", layout.partyIBAN);
        add("PartyNm", layout.partyName);
        add("Ustrd", layout.ustrd);
    }
    if (c.additionalInfo) {
        add("AddtlNtryInf", layout.addtl);
        add("PmtInfId", layout.pmtInf);
    }
    if (c.extra.size() > kMaxExtras)
        throw std::logic_error("too many export columns");
    layout.firstExtra = next;
    layout.extras = c.extra.size();
    for (const std::string &name : c.extra)
        sql += ", " + name;
    return sql + " FROM Transactions" + where + std::string(kStatementOrder);
}

// The cents and the fault of a stored amount that is not well in reach, by
// the SQL that tells them, on the main query's connection.
class AmountLookup
{
  public:
    explicit AmountLookup(platform::Database &db) : db_(db) {}
    int64_t Look(int64_t rowid, std::string &fault)
    {
        if (!prepared_) {
            st_ = db_.Prepare("SELECT " + std::string(Money::kChosenCentsSql) + ", " +
                              AmountProblemSql() + " FROM Transactions WHERE rowid = ?");
            prepared_ = true;
        }
        st_.Reset();
        st_.Bind(1, rowid);
        if (!st_.Step())
            throw std::logic_error("a row of the export is gone");
        fault = st_.ColumnText(1);
        return st_.ColumnInt(0);
    }

  private:
    platform::Database &db_;
    platform::Statement st_;
    bool prepared_ = false;
};

// Reads a row's texts into its one buffer, then points the fields at them.
// The buffer is kept on the heap (see newRow), so moving or swapping a row
// keeps its fields valid; it only grows, so a row of the usual size costs one
// copy per text. The number of bytes its texts hold.
size_t readRow(const platform::Statement &st, const Layout &l, AmountLookup &amounts, ExportRow &r)
{
    // A missing amount counts as 0.
    bool inReach = true;
    r.cents = 0;
    switch (st.ColumnType(kAmount)) {
    case platform::Statement::Type::Null:
        break;
    case platform::Statement::Type::Integer:
        inReach = CentsInReach(st.ColumnInt(kAmount), r.cents);
        break;
    case platform::Statement::Type::Real:
        inReach = CentsInReach(st.ColumnDouble(kAmount), r.cents);
        break;
    default:
        inReach = false;
        break;
    }
    std::string fault;
    if (!inReach)
        r.cents = amounts.Look(st.ColumnInt(kRowid), fault);
    const int columns[] = {kAccount,    kSequence,   kCurrency, kBooking, kIndicator, l.valueDate,
                           l.partyIBAN, l.partyName, l.ustrd,   l.addtl,  l.pmtInf};
    std::string_view *const fields[] = {&r.account,   &r.sequence,     &r.currency,  &r.bookingDate,
                                        &r.indicator, &r.valueDate,    &r.partyIBAN, &r.partyName,
                                        &r.ustrd,     &r.addtlNtryInf, &r.pmtInfId};
    constexpr size_t kFields = sizeof columns / sizeof columns[0];
    std::string_view views[kFields + kMaxExtras];
    size_t total = 0;
    for (size_t k = 0; k < kFields; ++k) {
        views[k] = columns[k] >= 0 ? st.ColumnView(columns[k]) : std::string_view();
        total += views[k].size();
    }
    for (size_t e = 0; e < l.extras; ++e) {
        views[kFields + e] = st.ColumnView(l.firstExtra + int(e));
        total += views[kFields + e].size();
    }
    total += fault.size();
    if (r.store.size() < total)
        r.store.resize(std::max(total, 2 * r.store.size()));
    char *const base = r.store.data();
    size_t at = 0;
    auto place = [&](std::string_view v) {
        if (!v.empty())
            std::memcpy(base + at, v.data(), v.size());
        const std::string_view placed(base + at, v.size());
        at += v.size();
        return placed;
    };
    for (size_t k = 0; k < kFields; ++k)
        *fields[k] = place(views[k]);
    if (r.extra.size() != l.extras)
        r.extra.resize(l.extras);
    for (size_t e = 0; e < l.extras; ++e)
        r.extra[e] = place(views[kFields + e]);
    r.amountFault = place(fault);
    r.accountNull = st.ColumnIsNull(kAccount);
    r.sequenceNull = st.ColumnIsNull(kSequence);
    r.sequenceNumber = st.ColumnInt(kNumber);
    return total;
}

ExportRow newRow()
{
    ExportRow r;
    r.store.resize(256);
    return r;
}

void bind(platform::Statement &st, const SqlFragment &f)
{
    for (size_t i = 0; i < f.values.size(); ++i)
        st.Bind(int(i + 1), f.values[i]);
}

// Rows of the main query on their way from the reading thread to the
// writing one, each stretch with the statement it belongs to. Rows past the
// used ones keep their buffers for the next fill.
struct Batch
{
    struct Stretch
    {
        std::shared_ptr<const ExportStatement> statement;
        size_t first = 0, count = 0;
        bool begins = false, ends = false;
        // Set: a statement without entries, and nothing else.
        std::shared_ptr<const QuietStatement> quiet;
    };
    std::vector<ExportRow> rows;
    size_t used = 0, bytes = 0, quiet = 0;
    std::vector<Stretch> stretches;

    ExportRow &Slot()
    {
        if (rows.size() <= used)
            rows.push_back(newRow());
        return rows[used];
    }
    void Clear()
    {
        used = bytes = quiet = 0;
        stretches.clear();
    }
};

// A batch goes to the writer once it holds this many rows or bytes of text
// (and, while statements are summed in hand, its last statement has ended).
constexpr size_t kBatchRows = 2048;
constexpr size_t kBatchBytes = size_t(4) << 20;
// The rows, and the bytes of their text, of one statement summed in hand at most.
constexpr int64_t kStatementRows = 8192;
constexpr size_t kStatementBytes = size_t(4) << 20;
// Batches in use at once: one being read, the rest written or waiting.
constexpr size_t kBatches = 4;

// Writes the rows of the batches it is given, in order, on a thread of
// its own. A failure there (a cancel, a write error) stops it and is thrown
// again in the reading thread at its next Take, Give or Finish; leaving
// without Finish drops what was not written yet.
class WritingThread
{
  public:
    WritingThread(StatementWriter &writer, ExportOutput &out) : writer_(writer), out_(out)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~WritingThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!finishing_)
                dropping_ = true;
            closed_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    WritingThread(const WritingThread &) = delete;
    WritingThread &operator=(const WritingThread &) = delete;

    // An empty batch to fill: one written before, or a new one while fewer than kBatches exist.
    std::unique_ptr<Batch> Take()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return failure_ || !free_.empty() || made_ < kBatches; });
        rethrow();
        if (free_.empty()) {
            ++made_;
            return std::make_unique<Batch>();
        }
        std::unique_ptr<Batch> b = std::move(free_.back());
        free_.pop_back();
        return b;
    }
    void Give(std::unique_ptr<Batch> b)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            rethrow();
            queue_.push_back(std::move(b));
        }
        changed_.notify_all();
    }
    // Waits until every batch given is written.
    void Finish()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finishing_ = true;
        closed_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return failure_ || (queue_.empty() && !busy_); });
        rethrow();
    }

  private:
    void rethrow()
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return dropping_ || closed_ || !queue_.empty(); });
            if (dropping_ || queue_.empty())
                return;
            std::unique_ptr<Batch> b = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            try {
                write(*b);
            } catch (...) {
                lock.lock();
                failure_ = std::current_exception();
                busy_ = false;
                changed_.notify_all();
                return;
            }
            b->Clear();
            lock.lock();
            busy_ = false;
            free_.push_back(std::move(b));
            changed_.notify_all();
        }
    }
    void write(const Batch &b)
    {
        for (const Batch::Stretch &s : b.stretches) {
            if (s.quiet) {
                writer_.Quiet(out_, *s.quiet);
                CAMTMT940::Checkpoint();
                continue;
            }
            const ExportStatement &statement = *s.statement;
            if (s.begins)
                writer_.Begin(out_, statement, b.rows[s.first]);
            for (size_t k = s.first; k < s.first + s.count; ++k) {
                const int64_t number = ++CAMTMT940::iBANKcurrent;
                writer_.Row(out_, statement, b.rows[k], number);
                CAMTMT940::Checkpoint();
            }
            if (s.ends) {
                writer_.End(out_, statement);
                CAMTMT940::Checkpoint();
            }
        }
    }

    StatementWriter &writer_;
    ExportOutput &out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Batch>> queue_;
    std::vector<std::unique_ptr<Batch>> free_;
    size_t made_ = 1; // the reading thread's first batch
    bool busy_ = false, closed_ = false, finishing_ = false, dropping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

// The main query and the plan went apart: a fault of this program, never of the data.
[[noreturn]] void outOfStep()
{
    throw std::logic_error("the statements of the export and of its look-ahead differ");
}

} // namespace

std::string ExportQuery(const ExportColumns &columns, const std::string &where)
{
    Layout layout;
    return mainQuery(columns, where, layout);
}

void RunExport(const platform::FolderItem &database, const std::filesystem::path &target,
               StatementWriter &writer, StatementTotals totals)
{
    using namespace CAMTMT940;
    if (!database.Exists()) {
        AddError(messages::NoDatabase());
        bBANKklaar = true;
        return;
    }
    platform::Database db(database.Path());
    if (!db.Connect()) {
        AddError(messages::DatabaseDoesNotOpen(db.ErrorMessage()));
        bBANKklaar = true;
        return;
    }
    // The sort of a large data set goes to a file, not to memory.
    db.Execute("PRAGMA temp_store=FILE");

    const MainFilter filter = MainFilter::Current();
    const SqlFragment where = filter.Where();
    // The row count for the progress comes from a connection of its own on a
    // second thread, while this one sorts. Where the statements look long
    // (more rows than opening balances can account for in batches) the
    // look-ahead starts there too, so its sort runs beside this one's.
    // Without a date filter the writer may take the statements without
    // entries from here: the balances the tally reads tell them.
    const bool quiet = writer.WantsQuiet();
    struct Counted
    {
        int64_t rows = 0, withBalances = 0;
        std::unique_ptr<StatementPlan> plan;
    };
    std::future<Counted> counting =
        std::async(std::launch::async, [file = database.Path(), where, filter, totals, quiet] {
            platform::Database other(file);
            if (!other.Connect())
                throw platform::DatabaseException(other.ErrorMessage());
            platform::Statement count =
                other.Prepare("SELECT COUNT(*) FROM Transactions" + where.sql);
            bind(count, where);
            Counted c;
            c.rows = count.Step() ? count.ColumnInt(0) : 0;
            platform::Statement openings =
                other.Prepare("SELECT COUNT(*) FROM Balansen WHERE Tp IN ('PRCD','OPBD')" +
                              AccountCondition(filter.accounts));
            BindAccounts(openings, filter.accounts);
            const int64_t statements = openings.Step() ? openings.ColumnInt(0) : 0;
            if (quiet)
                c.withBalances = CountStatementsWithBalances(other, filter.accounts);
            if (totals == StatementTotals::Ahead ||
                c.rows > int64_t(kBatchRows) * std::max<int64_t>(statements, 1))
                c.plan = std::make_unique<StatementPlan>(file, filter);
            return c;
        });

    platform::AtomicFile file(target);
    ExportOutput out(file.Stream());

    Layout layout;
    platform::Statement rows = db.Prepare(mainQuery(writer.Columns(), where.sql, layout));
    bind(rows, where);
    AmountLookup amounts(db);
    bool have = rows.Step();
    // A statement's totals come from its rows while they fit in hand; past
    // that the export goes on with the look-ahead query, which gives every
    // statement's totals before its first row.
    StatementTally tally(db, filter, true);
    Counted counted = counting.get();
    std::unique_ptr<StatementPlan> plan = std::move(counted.plan);

    sBANKstatus.Set("TRAN");
    iBANKtotal = counted.rows;
    iBANKcurrent = 0;

    auto batch = std::make_unique<Batch>();
    if (have)
        batch->bytes += readRow(rows, layout, amounts, batch->Slot());
    BalanceSource &balances = tally.Balances();
    std::optional<QuietStatement> firstQuiet;
    if (quiet) {
        QuietStatement q;
        if (!have && balances.NextQuiet(q))
            firstQuiet = std::move(q);
        writer.Statements(counted.withBalances, firstQuiet ? &*firstQuiet : nullptr);
    }
    writer.First(have ? &batch->rows[0] : nullptr);
    writer.Head(out);

    // From here the writer formats on a thread of its own while this one reads on.
    WritingThread writing(writer, out);
    // The statement being read: its key, the plan's figures once there is a
    // plan, its rows so far and the bytes of them in hand.
    bool open = false, accountNull = false, sequenceNull = false;
    std::string account, sequence;
    std::shared_ptr<const ExportStatement> statement;
    int64_t written = 0;
    size_t statementBytes = 0, rowBytes = batch->bytes;
    auto holds = [&](const ExportRow &r) {
        return r.accountNull == accountNull && r.sequenceNull == sequenceNull &&
               r.account == account && r.sequence == sequence;
    };
    auto keyOf = [](const ExportRow &r) {
        return StatementKey{r.accountNull, r.sequenceNull, r.account, r.sequence, r.sequenceNumber};
    };
    // A statement without entries, in the batch in its place; a batch full of
    // them goes over, the row read after them going on in the next.
    const BalanceSource::QuietSink emitQuiet = [&](QuietStatement &&q) {
        Batch::Stretch s;
        s.quiet = std::make_shared<const QuietStatement>(std::move(q));
        batch->stretches.push_back(std::move(s));
        if (++batch->quiet < kBatchRows)
            return;
        std::unique_ptr<Batch> next = writing.Take();
        if (have) {
            std::swap(next->Slot(), batch->rows[batch->used]);
            next->bytes = rowBytes;
        }
        writing.Give(std::move(batch));
        batch = std::move(next);
    };
    // Ends the statement being read; next is the row after it, if any.
    auto end = [&](const ExportRow *next) {
        Batch::Stretch &s = batch->stretches.back();
        if (plan) {
            if (written != statement->count)
                outOfStep();
        } else if (next) {
            const StatementKey key = keyOf(*next);
            s.statement = tally.End(&key);
        } else {
            s.statement = tally.End(nullptr);
        }
        s.ends = true;
    };
    while (have) {
        if (!open || !holds(batch->rows[batch->used])) {
            if (open)
                end(&batch->rows[batch->used]);
            // While statements are summed in hand, whole ones go over.
            if (!plan && (batch->used >= kBatchRows || batch->bytes >= kBatchBytes)) {
                std::unique_ptr<Batch> next = writing.Take();
                std::swap(next->Slot(), batch->rows[batch->used]);
                next->bytes = rowBytes;
                writing.Give(std::move(batch));
                batch = std::move(next);
            }
            if (quiet)
                balances.Meet(keyOf(batch->rows[batch->used]), emitQuiet);
            const ExportRow &first = batch->rows[batch->used];
            accountNull = first.accountNull;
            sequenceNull = first.sequenceNull;
            account.assign(first.account);
            sequence.assign(first.sequence);
            if (plan) {
                statement = plan->Next();
                if (!statement || !statement->Holds(first))
                    outOfStep();
            } else {
                tally.Begin(keyOf(first), first.currency);
            }
            batch->stretches.push_back({statement, batch->used, 0, true, false, nullptr});
            open = true;
            written = 0;
            statementBytes = 0;
        }
        const ExportRow &row = batch->rows[batch->used];
        if (!plan) {
            tally.Add(row.bookingDate, row.cents, row.Credit(), row.currency);
            statementBytes += rowBytes;
        }
        ++batch->stretches.back().count;
        ++batch->used;
        ++written;
        Checkpoint();
        if (!plan && (written >= kStatementRows || statementBytes >= kStatementBytes)) {
            // Too long to hold: the look-ahead, past the statements already summed.
            plan = std::make_unique<StatementPlan>(database.Path(), filter);
            for (int64_t k = tally.Ended(); k > 0; --k)
                if (!plan->Next())
                    outOfStep();
            statement = plan->Next();
            Batch::Stretch &s = batch->stretches.back();
            if (!statement || !statement->Holds(batch->rows[s.first]))
                outOfStep();
            s.statement = statement;
        }
        if (plan && (batch->used >= kBatchRows || batch->bytes >= kBatchBytes)) {
            writing.Give(std::move(batch));
            batch = writing.Take();
            batch->stretches.push_back({statement, 0, 0, false, false, nullptr});
        }
        if ((have = rows.Step())) {
            rowBytes = readRow(rows, layout, amounts, batch->Slot());
            batch->bytes += rowBytes;
        }
    }
    if (open)
        end(nullptr);
    if (plan && plan->Next())
        outOfStep();
    if (firstQuiet)
        emitQuiet(std::move(*firstQuiet));
    if (quiet)
        balances.Rest(emitQuiet);
    writing.Give(std::move(batch));
    writing.Finish();
    writer.Tail(out);
    out.Flush();
    rows = platform::Statement();
    file.Commit();
    bBANKklaar = true;
}

} // namespace writers
