#include "writers/StatementPlan.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

// Statements made ahead of the writer at most: enough to keep it fed.
constexpr size_t kReady = 256;

enum Col { kAccount, kSequence, kNumber, kBooking, kCents, kCredit, kCurrency };

const std::string kLeanColumns = "SELECT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS "
                                 "INTEGER), BookgDt, " +
                                 std::string(Money::kChosenCentsSql) + ", " +
                                 std::string(Money::kIsCreditSql) + ", StmtCcy FROM Transactions";

bool sameStatement(const platform::Statement &st, const ExportStatement &s)
{
    return st.ColumnIsNull(kAccount) == s.accountNull &&
           st.ColumnIsNull(kSequence) == s.sequenceNull && st.ColumnView(kAccount) == s.account &&
           st.ColumnView(kSequence) == s.sequence;
}

// The run of equal account and equal integer sequence number a row is in.
struct Run
{
    bool open = false, accountNull = false, numberNull = false;
    std::string account;
    int64_t number = 0;

    bool Holds(const platform::Statement &st) const
    {
        return open && st.ColumnIsNull(kAccount) == accountNull &&
               st.ColumnIsNull(kNumber) == numberNull && st.ColumnView(kAccount) == account &&
               st.ColumnInt(kNumber) == number;
    }
};

std::string dayOf(const ExportStatement &s, std::string_view date, bool required)
{
    int y, m, d;
    if (ReadDate(date, y, m, d))
        return NormalDate(date);
    if (required)
        throw platform::RuntimeException(
            messages::NotADate(s.account, s.sequence, std::string(date)));
    return std::string(date);
}

} // namespace

StatementPlan::StatementPlan(std::filesystem::path database, MainFilter filter, bool datesRequired)
    : database_(std::move(database)), filter_(std::move(filter)), datesRequired_(datesRequired)
{
    thread_ = std::thread([this] { run(); });
}

StatementPlan::~StatementPlan()
{
    stopping_ = true;
    changed_.notify_all();
    thread_.join();
}

void StatementPlan::run()
{
    try {
        read();
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
}

void StatementPlan::give(std::shared_ptr<const ExportStatement> statement)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || ready_.size() < kReady; });
    if (stopping_)
        throw CAMTMT940::JobCancelled();
    ready_.push_back(std::move(statement));
    changed_.notify_all();
}

std::shared_ptr<const ExportStatement> StatementPlan::Next()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!ready_.empty()) {
            std::shared_ptr<const ExportStatement> s = std::move(ready_.front());
            ready_.pop_front();
            changed_.notify_all();
            return s;
        }
        if (failure_)
            std::rethrow_exception(failure_);
        if (done_)
            return nullptr;
        // A cancel reaches the writer here too while the look-ahead sorts.
        changed_.wait_for(lock, std::chrono::milliseconds(50));
        lock.unlock();
        CAMTMT940::Checkpoint();
        lock.lock();
    }
}

void StatementPlan::read()
{
    platform::Database db(database_);
    if (!db.Connect())
        throw platform::DatabaseException(db.ErrorMessage());
    db.Execute("PRAGMA temp_store=FILE");
    db.SetProgressHandler(10000, [this] { return stopping_.load(); });
    const SqlFragment where = filter_.Where();
    platform::Statement st = db.Prepare(kLeanColumns + where.sql + std::string(kStatementOrder));
    for (size_t i = 0; i < where.values.size(); ++i)
        st.Bind(int(i + 1), where.values[i]);
    BalanceSource balances(db, filter_);

    Run run;
    // Rows of each sequence text in the statements of the run so far.
    std::vector<std::pair<std::string, int64_t>> seen;
    int64_t rows = 0;
    bool have = st.Step();
    while (have) {
        auto s = std::make_shared<ExportStatement>();
        s->accountNull = st.ColumnIsNull(kAccount);
        s->sequenceNull = st.ColumnIsNull(kSequence);
        s->account.assign(st.ColumnView(kAccount));
        s->sequence.assign(st.ColumnView(kSequence));
        s->currency.assign(st.ColumnView(kCurrency));
        const bool keyed = !s->accountNull && !s->sequenceNull;
        // A run holds several statements only when its sequence texts differ.
        bool several = run.Holds(st);
        if (!several) {
            run.open = true;
            run.accountNull = s->accountNull;
            run.numberNull = st.ColumnIsNull(kNumber);
            run.account = s->account;
            run.number = st.ColumnInt(kNumber);
            seen.clear();
            if (keyed)
                balances.BeginRun(run.account, run.number);
        }
        const std::string firstDate(st.ColumnView(kBooking));
        s->firstDay = dayOf(*s, firstDate, datesRequired_);
        do {
            const std::string_view date = st.ColumnView(kBooking);
            int y, m, d;
            if (datesRequired_ && !ReadDate(date, y, m, d))
                dayOf(*s, date, true);
            const int64_t cents = st.ColumnInt(kCents);
            const bool credit = st.ColumnInt(kCredit) != 0;
            ++s->count;
            s->movementCents += credit ? cents : -cents;
            s->entries.Add(credit, cents);
            s->lastBookingDate.assign(date);
            if (s->currency.empty())
                s->currency.assign(st.ColumnView(kCurrency));
            if (++rows % 4096 == 0)
                CAMTMT940::Checkpoint();
            have = st.Step();
        } while (have && sameStatement(st, *s));
        s->lastDay = dayOf(*s, s->lastBookingDate, datesRequired_);
        several = several || (have && run.Holds(st));

        s->keyRows = s->entries;
        if (!keyed) {
            // Only statements with an account and a sequence number have balances.
            s->closingCents = s->movementCents;
            give(std::move(s));
            continue;
        }
        const BalanceSource::Stored stored = balances.StoredOf(s->sequence);
        bool starts = true, ends = true;
        if (filter_.hasDates || several) {
            const BalanceSource::TextRows text = balances.RowsOf(s->sequence);
            int64_t *before = nullptr;
            for (auto &[sequence, count] : seen)
                if (sequence == s->sequence)
                    before = &count;
            if (!before)
                before = &seen.emplace_back(s->sequence, 0).second;
            starts = *before == 0 && !text.leftOutBefore;
            ends = *before + s->count == text.kept && !text.leftOutAfter;
            *before += s->count;
            s->keyRows = text.keptTotals;
        }
        if (starts && stored.hasOpening)
            s->openingCents = stored.openingCents;
        else if (starts && ends && stored.hasClosing)
            s->openingCents = stored.closingCents - s->movementCents;
        else
            s->openingCents = balances.Computed(s->sequence, s->firstDay);
        s->closingCents =
            ends && stored.hasClosing ? stored.closingCents : s->openingCents + s->movementCents;
        if (s->currency.empty())
            s->currency = stored.currency;
        give(std::move(s));
    }
}

} // namespace writers
