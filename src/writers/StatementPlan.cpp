/*
 * Cuts the sorted rows of the lean query into statements on the reading thread and passes them
 * through ahead_ to the writer. For each statement read() calls the tally's Begin, then Add per
 * row, then End with the key of the row that follows. Next() takes the finished statements out on
 * the caller's side. The statement under the cursor is thus complete before the writer can see it.
 */
#include "writers/StatementPlan.h"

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

// The positions follow the select list of kLeanColumns; a column moved there has to move here too.
enum Col { kAccount, kSequence, kNumber, kBooking, kCents, kCredit, kCurrency };

const std::string kLeanColumns = "SELECT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS "
                                 "INTEGER), BookgDt, " +
                                 std::string(Money::kChosenCentsSql) + ", " +
                                 std::string(Money::kIsCreditSql) + ", StmtCcy FROM Transactions";

} // namespace

StatementPlan::StatementPlan(std::filesystem::path database, MainFilter filter, bool datesRequired)
    : database_(std::move(database)), filter_(std::move(filter)), datesRequired_(datesRequired)
{
    // Started in the body, when the members that read() uses from the other thread are
    // constructed.
    ahead_.Start([this] { read(); });
}

StatementPlan::~StatementPlan()
{
    ahead_.Stop();
}

std::shared_ptr<const ExportStatement> StatementPlan::Next()
{
    std::shared_ptr<const ExportStatement> *next = ahead_.Peek();
    if (!next)
        return nullptr;
    // next points into the look-ahead, so the statement is moved out before Pop gives up its
    // place.
    std::shared_ptr<const ExportStatement> s = std::move(*next);
    ahead_.Pop();
    return s;
}

void StatementPlan::read()
{
    platform::Database db(database_);
    if (!db.Connect())
        throw platform::DatabaseException(db.ErrorMessage());
    db.Execute("PRAGMA temp_store=FILE");
    db.SetProgressHandler(10000, [this] { return ahead_.Stopping(); });
    const SqlFragment where = filter_.Where();
    platform::Statement st = db.Prepare(kLeanColumns + where.sql + std::string(kStatementOrder));
    for (size_t i = 0; i < where.values.size(); ++i)
        st.Bind(int(i + 1), where.values[i]);
    StatementTally tally(db, filter_, datesRequired_);
    // The views belong to the current row and hold only until the next Step.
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
        // Copied, because the loop compares them with later rows after Step has replaced the
        // views.
        const std::string account(st.ColumnView(kAccount)), sequence(st.ColumnView(kSequence));
        do {
            tally.Add(st.ColumnView(kBooking), st.ColumnInt(kCents), st.ColumnInt(kCredit) != 0,
                      st.ColumnView(kCurrency));
            if (++rows % 4096 == 0)
                CAMTMT940::Checkpoint();
            // The text decides, not the integer: rows "7", "07", "7" on successive days make three
            // statements of one run. The NULL flags keep NULL apart from an empty text.
            have = st.Step();
        } while (have && st.ColumnIsNull(kAccount) == accountNull &&
                 st.ColumnIsNull(kSequence) == sequenceNull && st.ColumnView(kAccount) == account &&
                 st.ColumnView(kSequence) == sequence);
        if (have) {
            const StatementKey next = key();
            ahead_.Give(tally.End(&next));
        } else {
            ahead_.Give(tally.End(nullptr));
        }
    }
}

} // namespace writers
