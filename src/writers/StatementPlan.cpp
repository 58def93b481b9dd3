#include "writers/StatementPlan.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "writers/StatementTally.h"

namespace writers {

namespace {

// Statements made ahead of the writer at most: enough to keep it fed.
constexpr size_t kReady = 256;

enum Col { kAccount, kSequence, kNumber, kBooking, kCents, kCredit, kCurrency };

const std::string kLeanColumns = "SELECT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS "
                                 "INTEGER), BookgDt, " +
                                 std::string(Money::kChosenCentsSql) + ", " +
                                 std::string(Money::kIsCreditSql) + ", StmtCcy FROM Transactions";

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
    StatementTally tally(db, filter_, datesRequired_);
    auto key = [&st] {
        return StatementKey{st.ColumnIsNull(kAccount), st.ColumnIsNull(kSequence),
                            st.ColumnView(kAccount), st.ColumnView(kSequence),
                            st.ColumnInt(kNumber)};
    };
    int64_t rows = 0;
    bool have = st.Step();
    while (have) {
        tally.Begin(key(), st.ColumnView(kCurrency));
        const bool accountNull = st.ColumnIsNull(kAccount),
                   sequenceNull = st.ColumnIsNull(kSequence);
        const std::string account(st.ColumnView(kAccount)), sequence(st.ColumnView(kSequence));
        do {
            tally.Add(st.ColumnView(kBooking), st.ColumnInt(kCents), st.ColumnInt(kCredit) != 0,
                      st.ColumnView(kCurrency));
            if (++rows % 4096 == 0)
                CAMTMT940::Checkpoint();
            have = st.Step();
        } while (have && st.ColumnIsNull(kAccount) == accountNull &&
                 st.ColumnIsNull(kSequence) == sequenceNull && st.ColumnView(kAccount) == account &&
                 st.ColumnView(kSequence) == sequence);
        if (have) {
            const StatementKey next = key();
            give(tally.End(&next));
        } else {
            give(tally.End(nullptr));
        }
    }
}

} // namespace writers
