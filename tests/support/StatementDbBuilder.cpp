/*
 * Writes test rows through the schema's own DDL and computes the summary facts from them with SQL.
 * The constructor makes the empty tables, Transactions and Balances go through one shared insert,
 * and Fact replaces single Generiek values. Summarize reads the rows present at that moment, so it
 * belongs after the last Transactions call. Failed inserts throw, which stops a test at its setup.
 */
#include "support/StatementDbBuilder.h"

#include <stdexcept>

#include "statements/StatementSchema.h"

namespace testsupport {

namespace fs = std::filesystem;

// file_ is declared before db_ in the class, so it is already filled when db_ is built from it;
// swapping the two members would break this.
StatementDbBuilder::StatementDbBuilder(fs::path file, int pageSize)
    : file_(std::move(file)), db_(file_)
{
    platform::RemoveDatabaseFiles(file_);
    if (!db_.CreateDatabaseFile(pageSize))
        throw std::runtime_error("cannot create " + file_.string() + ": " + db_.ErrorMessage());
    for (std::string_view ddl :
         {StatementSchema::kCreateGeneriek, std::string_view(StatementSchema::CreateTransactions()),
          std::string_view(StatementSchema::CreateBalansen())})
        if (!db_.Execute(ddl))
            throw std::runtime_error(db_.ErrorMessage());
}

// The table name goes into the SQL as it is, so callers pass fixed names; column names are quoted
// and values are bound. For two columns the marks become "?,?".
void StatementDbBuilder::insert(const std::string &table, const std::vector<std::string> &columns,
                                const Rows &rows)
{
    std::string names, marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        names += (i ? "," : "") + platform::QuoteIdentifier(columns[i]);
        marks += i ? ",?" : "?";
    }
    // Commit is reached only after the last row succeeded; a bad row throws before it.
    platform::Transaction tx(db_);
    platform::Statement st =
        db_.Prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
    for (const auto &row : rows) {
        if (row.size() != columns.size())
            throw std::invalid_argument("a row of " + table + " has " + std::to_string(row.size()) +
                                        " cells for " + std::to_string(columns.size()) +
                                        " columns");
        for (size_t i = 0; i < row.size(); ++i) {
            // Bind positions start at 1. Every position is set again for each row, so the reused
            // statement carries no cell over; an empty string stays distinct from NULL.
            if (row[i])
                st.Bind(int(i + 1), std::string_view(*row[i]));
            else
                st.BindNull(int(i + 1));
        }
        if (!st.Execute())
            throw std::runtime_error(st.ErrorMessage());
    }
    tx.Commit();
}

StatementDbBuilder &StatementDbBuilder::Transactions(const std::vector<std::string> &columns,
                                                     const Rows &rows)
{
    insert("Transactions", columns, rows);
    return *this;
}

StatementDbBuilder &StatementDbBuilder::Balances(const std::vector<std::string> &columns,
                                                 const Rows &rows)
{
    insert("Balansen", columns, rows);
    return *this;
}

StatementDbBuilder &StatementDbBuilder::Fact(const std::string &key, const std::string &value)
{
    // Deleting first leaves one row per key, which lets Summarize and Fact be called again.
    db_.Execute("DELETE FROM Generiek WHERE veld = ?", {key});
    if (!db_.Execute("INSERT INTO Generiek (veld, info) VALUES (?, ?)", {key, value}))
        throw std::runtime_error(db_.ErrorMessage());
    return *this;
}

StatementDbBuilder &StatementDbBuilder::Summarize()
{
    // Accounts in the order they first appear, as the import collects them.
    std::string ibans;
    auto accounts = db_.Select("SELECT StmtIBAN FROM Transactions WHERE StmtIBAN IS NOT NULL "
                               "GROUP BY StmtIBAN ORDER BY MIN(rowid)");
    for (bool first = true; !accounts.AtEnd(); accounts.MoveNext(), first = false)
        ibans += (first ? "" : " | ") + accounts.Field("StmtIBAN");
    // Formats whole cents without floating point: 1234 gives 12.34, -5 gives -0.05 and an empty
    // field gives 0.00. The sign is set apart so that the remainder is never negative.
    auto cents = [](const std::string &c) {
        const long long v = std::stoll(c.empty() ? "0" : c);
        const long long a = v < 0 ? -v : v;
        std::string s =
            std::to_string(a / 100) + "." + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
        return v < 0 ? "-" + s : s;
    };
    // A row with Details 'true' counts its own AmtDtlsAmt, since Amt repeats the batch total:
    // parts of 10, 20 and 30 in a batch of 60 add up to 60, not 180. Each amount is rounded to
    // cents before summing. A missing CdtDbtInd counts as a debit in both the count and the total.
    auto rs =
        db_.Select("SELECT COUNT(*) AS n, SUM(CdtDbtInd='CRDT') AS c, SUM(CdtDbtInd<>'CRDT' OR "
                   "CdtDbtInd IS NULL) AS d, "
                   "SUM(CASE WHEN CdtDbtInd='CRDT' THEN CAST(ROUND((CASE WHEN Details='true' THEN "
                   "AmtDtlsAmt ELSE Amt END)*100) AS INTEGER) ELSE 0 END) AS cc, "
                   "SUM(CASE WHEN CdtDbtInd='CRDT' THEN 0 ELSE CAST(ROUND((CASE WHEN "
                   "Details='true' THEN AmtDtlsAmt ELSE Amt END)*100) AS INTEGER) END) AS dc, "
                   "MIN(BookgDt) AS lo, MAX(BookgDt) AS hi, COUNT(DISTINCT FileName) AS files FROM "
                   "Transactions");
    Fact("IBAN", ibans);
    Fact("transactions", rs.Field("n"));
    // SUM over no rows is NULL, not 0, hence the fallback for an empty table.
    Fact("transactionsCdt", rs.Field("c").empty() ? "0" : rs.Field("c"));
    Fact("transactionsDbt", rs.Field("d").empty() ? "0" : rs.Field("d"));
    Fact("TOTamtCdt", cents(rs.Field("cc")));
    Fact("TOTamtDbt", cents(rs.Field("dc")));
    Fact("StartDate", rs.Field("lo"));
    Fact("EndDate", rs.Field("hi"));
    // COUNT(DISTINCT) skips NULL, so rows without a FileName give 0 and are reported as one file.
    Fact("FileCount", rs.Field("files") == "0" ? "1" : rs.Field("files"));
    Fact("Type", "B");
    return *this;
}

} // namespace testsupport
