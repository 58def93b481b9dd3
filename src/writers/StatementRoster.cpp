#include "writers/StatementRoster.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/db.h"
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "writers/ExportChecks.h"
#include "writers/StatementBalance.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

StatementRoster::StatementRoster(std::filesystem::path database, MainFilter filter)
    : database_(std::move(database)), filter_(std::move(filter))
{
    ahead_.Start([this] { read(); });
}

StatementRoster::~StatementRoster()
{
    ahead_.Stop();
}

void StatementRoster::Wait()
{
    ahead_.Await([this] { return counted_; });
}

const QuietStatement *StatementRoster::Peek()
{
    return ahead_.Peek();
}

void StatementRoster::Pop()
{
    ahead_.Pop();
}

bool StatementRoster::Before(const QuietStatement &q, const ExportRow &first)
{
    // The main query sorts NULL before every account and every number.
    if (first.accountNull)
        return false;
    if (const int c = std::string_view(q.account).compare(first.account))
        return c < 0;
    if (first.sequenceNull)
        return false;
    return q.number < first.sequenceNumber;
}

void StatementRoster::read()
{
    const MainFilter &filter = filter_;
    std::error_code ec;
    if (!std::filesystem::exists(database_, ec))
        return;
    platform::Database db(database_);
    if (!db.Connect())
        return;
    db.Execute("PRAGMA temp_store=FILE");
    db.SetProgressHandler(10000, [this] { return ahead_.Stopping(); });
    int64_t statements = 0;

    // Under a date filter a statement may have entries that the filter
    // leaves out: one pass over the entries tells which statements have any,
    // and counts those the filter keeps. Without one, the statements with
    // balances are counted, and the writer tells those with entries apart as
    // the main query passes them.
    std::set<std::pair<std::string, std::string>> withEntries;
    if (filter.hasDates) {
        const SqlFragment where = filter.Where();
        const std::string_view whereWord = " WHERE ";
        const std::string kept = where.sql.substr(whereWord.size());
        platform::Statement keys =
            db.Prepare("SELECT StmtIBAN IS NULL OR StmtElctrncSeqNb IS NULL, StmtIBAN, "
                       "StmtElctrncSeqNb, MAX(CASE WHEN " +
                       kept +
                       " THEN 1 ELSE 0 END) FROM Transactions GROUP BY StmtIBAN, "
                       "StmtElctrncSeqNb");
        for (size_t i = 0; i < where.values.size(); ++i)
            keys.Bind(int(i + 1), where.values[i]);
        while (keys.Step()) {
            statements += keys.ColumnInt(3);
            if (!keys.ColumnInt(0))
                withEntries.emplace(keys.ColumnText(1), keys.ColumnText(2));
        }
    }

    // The fault is '' exactly where the amount is in reach.
    platform::Statement balances = db.Prepare(
        "SELECT StmtIBAN, StmtElctrncSeqNb, CAST(StmtElctrncSeqNb AS INTEGER), Tp, Dt, Ccy, "
        "rowid, CASE WHEN " +
        AmountInReachSql("Amt") + " THEN (CASE WHEN " + std::string(Money::kIsCreditSql) +
        " THEN 1 ELSE -1 END) * CAST(ROUND(Amt * 100) AS INTEGER) ELSE 0 END, " +
        StoredAmountFaultSql("Amt", false) +
        " FROM Balansen WHERE Tp IN ('PRCD','OPBD','CLBD') AND StmtIBAN IS NOT "
        "NULL AND StmtElctrncSeqNb IS NOT NULL" +
        AccountCondition(filter.accounts) +
        " ORDER BY StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER), StmtElctrncSeqNb, rowid");
    BindAccounts(balances, filter.accounts);
    if (!filter.hasDates)
        statements = CountStatementsWithBalances(db, filter.accounts);
    ahead_.Tell([&] {
        statements_ = statements;
        counted_ = true;
    });

    bool have = balances.Step();
    // The rows of one statement; kept from statement to statement, so their
    // texts reuse what they hold.
    std::vector<StoredBalance> rows;
    std::string account, sequence;
    while (have) {
        account.assign(balances.ColumnView(0));
        sequence.assign(balances.ColumnView(1));
        const int64_t number = balances.ColumnInt(2);
        size_t used = 0;
        do {
            if (rows.size() == used)
                rows.emplace_back();
            StoredBalance &b = rows[used++];
            b.tp.assign(balances.ColumnView(3));
            b.date.assign(balances.ColumnView(4));
            b.currency.assign(balances.ColumnView(5));
            b.rowid = balances.ColumnInt(6);
            b.cents = balances.ColumnInt(7);
            b.fault.assign(balances.ColumnView(8));
            have = balances.Step();
        } while (have && balances.ColumnView(0) == account && balances.ColumnView(1) == sequence);
        if (filter.hasDates && withEntries.count({account, sequence}))
            continue;
        if (std::optional<QuietStatement> q = QuietStatementOf(
                account, sequence, number, std::span<StoredBalance>(rows.data(), used), filter))
            ahead_.Give(std::move(*q));
    }
}

} // namespace writers
