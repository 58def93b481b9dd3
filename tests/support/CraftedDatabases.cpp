/*
 * Builds the statement databases listed in kCrafted, each a small recipe that turns an empty path
 * or a good database into one particular odd file. Recipes run SQL through run, swap a piece of
 * the Transactions statement, or overwrite raw bytes with patch. A recipe that cannot be carried
 * out throws, so a test does not go on with a file that lacks its intended oddity. The refused
 * flag records what a reader of the file is expected to do.
 */
#include "support/CraftedDatabases.h"

#include "platform/db.h"
#include "platform/files.h"
#include "statements/StatementSchema.h"
#include "support/DataFolder.h"

#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Creates the file on first use and connects to it afterwards. Each call has its own connection,
// so a following call reads the schema as it was stored, including rows rewritten in
// sqlite_master. If opening fails, the SQL is not tried.
void run(const fs::path &file, const std::string &sql)
{
    platform::Database db(file);
    if (!(fs::exists(file) ? db.Connect() : db.CreateDatabaseFile()) || !db.Execute(sql))
        throw std::runtime_error("crafting " + file.string() + ": " + db.ErrorMessage());
}

void good(const fs::path &file)
{
    MakeStatementDatabase(file, {{"IBAN", "NL66EVIL0000000001"}, {"transactions", "3"}}, 3,
                          "NL66EVIL0000000001");
}

// A good file whose schema rows are then rewritten.
void goodThen(const fs::path &file, const std::string &sql)
{
    good(file);
    run(file, "PRAGMA writable_schema = ON; " + sql + "; PRAGMA writable_schema = OFF");
}

std::string transactionsColumns()
{
    std::string cols;
    for (const auto &c : StatementSchema::kTransactions)
        cols += (cols.empty() ? "" : ", ") + std::string(c.name);
    return cols;
}

// The three tables with Transactions created by the given statement.
void withTransactions(const fs::path &file, const std::string &createTransactions)
{
    // Without this, run would connect to an existing file and the CREATE statements would fail on
    // tables already there.
    fs::remove(file);
    run(file, std::string(StatementSchema::kCreateGeneriek) + "; " +
                  StatementSchema::CreateBalansen() + "; " + createTransactions +
                  "; INSERT INTO Generiek VALUES ('IBAN', 'NL66EVIL0000000001')");
}

// Replaces the first match only. The text must match the schema's spelling and spacing; if the
// schema changes, the throw reports it instead of leaving an unaltered table.
std::string transactionsWith(const std::string &from, const std::string &to)
{
    std::string sql = StatementSchema::CreateTransactions();
    size_t at = sql.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("no " + from + " in the schema");
    return sql.replace(at, from.size(), to);
}

// Overwrites bytes in place, so the file keeps its size and its pages stay where they were. A
// patch may end exactly at the end of the file but not beyond it.
void patch(const fs::path &file, size_t offset, const std::string &bytes)
{
    std::string all = platform::ReadFileBytes(file);
    if (offset + bytes.size() > all.size())
        throw std::runtime_error("patch past the end of " + file.string());
    all.replace(offset, bytes.size(), bytes);
    platform::WriteFileBytes(file, all);
}

const std::vector<CraftedDatabase> kCrafted = {
    // The statistics row that made SQLite before 3.30 divide by zero when it
    // planned the next "WHERE veld = ?" (CVE-2019-16168).
    {"sqlite_stat1 with sz=0", true,
     [](const fs::path &f) {
         good(f);
         // ANALYZE has to come first, because it creates sqlite_stat1; only then can its rows be
         // replaced.
         run(f, "CREATE INDEX ByVeld ON Generiek (veld); ANALYZE; DELETE FROM sqlite_stat1; "
                "INSERT INTO sqlite_stat1 VALUES ('Generiek', 'ByVeld', '2 sz=0')");
     }},
    {"trigger stored with type TRIGGER", true,
     [](const fs::path &f) {
         good(f);
         run(f, "CREATE TRIGGER Wipe AFTER INSERT ON Generiek BEGIN DELETE FROM Transactions; END");
         // A separate step, as the trigger must first be created in the regular way; only its
         // stored type is changed here, which no CREATE statement could do.
         run(f, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET type = 'TRIGGER' WHERE "
                "type = 'trigger'");
     }},
    {"trigger stored as a table", true,
     [](const fs::path &f) {
         good(f);
         run(f, "CREATE TRIGGER Wipe AFTER INSERT ON Generiek BEGIN DELETE FROM Transactions; END");
         run(f, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET type = 'table' WHERE "
                "type = 'trigger'");
     }},
    {"view stored as table Generiek", true,
     [](const fs::path &f) {
         good(f);
         // Tables and views share one set of names, so the table has to go before the view can
         // take its name.
         run(f, "DROP TABLE Generiek; CREATE VIEW Generiek AS SELECT 'IBAN' AS veld, "
                "'NL66EVIL' AS info");
         run(f, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET type = 'table' WHERE "
                "name = 'Generiek'");
     }},
    {"Transactions as FTS4", true,
     [](const fs::path &f) {
         // The virtual table gets the real column names, so a check of names alone would not tell
         // it from the ordinary table.
         withTransactions(f, "CREATE VIRTUAL TABLE Transactions USING fts4(" +
                                 transactionsColumns() + ")");
     }},
    {"Transactions as R*Tree", true,
     [](const fs::path &f) {
         // An R*Tree needs an id and a minimum and maximum per dimension, so three columns are the
         // fewest it accepts.
         withTransactions(f, "CREATE VIRTUAL TABLE Transactions USING rtree(id, minX, maxX)");
     }},
    {"three one-column tables", true,
     [](const fs::path &f) {
         fs::remove(f);
         // The table names are right, but each table has just one column.
         run(f, "CREATE TABLE Generiek (veld TEXT); CREATE TABLE Transactions (StmtIBAN TEXT); "
                "CREATE TABLE Balansen (Amt REAL)");
     }},
    {"an extra table", true, [](const fs::path &f) { goodThen(f, "CREATE TABLE Extra (a TEXT)"); }},
    {"a column that is not the program's", true,
     [](const fs::path &f) {
         withTransactions(f, transactionsWith("FileName TEXT", "FileName TEXT, Evil TEXT"));
     }},
    {"a generated column", true,
     [](const fs::path &f) {
         // A virtual generated column is computed when it is read, so reading Details would
         // evaluate an expression that comes from the file.
         withTransactions(f,
                          transactionsWith("Details TEXT",
                                           "Details TEXT GENERATED ALWAYS AS (abs(Amt)) VIRTUAL"));
     }},
    {"a CHECK constraint", true,
     [](const fs::path &f) {
         // A CHECK expression is evaluated on writes, so it would run when rows are inserted or
         // updated.
         withTransactions(f, transactionsWith("Amt REAL", "Amt REAL CHECK (abs(Amt) >= 0)"));
     }},
    {"a default value", true,
     [](const fs::path &f) {
         withTransactions(f, transactionsWith("Ustrd TEXT", "Ustrd TEXT DEFAULT 'x'"));
     }},
    {"an index on an expression", true,
     [](const fs::path &f) { goodThen(f, "CREATE INDEX ByLower ON Transactions (lower(Ustrd))"); }},
    {"a partial index", true,
     [](const fs::path &f) {
         goodThen(f, "CREATE INDEX Part ON Transactions (Ustrd) WHERE Amt > 0");
     }},
    {"a table named twice", true,
     [](const fs::path &f) {
         good(f);
         // CREATE TABLE rejects a name in use, so the second table is made as Other and renamed in
         // the schema afterwards. Its name, tbl_name and SQL text all change, so that the stored
         // row agrees with itself.
         run(f, "CREATE TABLE Other (veld TEXT, info TEXT)");
         run(f,
             "PRAGMA writable_schema = ON; UPDATE sqlite_master SET name = 'Generiek', "
             "tbl_name = 'Generiek', sql = replace(sql, 'Other', 'Generiek') WHERE name = 'Other'");
     }},
    {"a page of garbage", true,
     [](const fs::path &f) {
         // 400 entries make the file long enough for the patch below; with only a few it could end
         // earlier and patch would throw.
         MakeStatementDatabase(f, {{"IBAN", "NL66EVIL0000000001"}}, 400, "NL66EVIL0000000001");
         std::string junk(4096, '\0');
         for (size_t i = 0; i < junk.size(); ++i)
             junk[i] = char((i * 2654435761u) >> 13);
         // With pages of 4096 bytes this covers bytes 12288 to 16383, which is exactly the fourth
         // page.
         patch(f, 4096 * 3, junk);
     }},
    {"a huge page count", true,
     [](const fs::path &f) {
         good(f);
         // Page count 0x7fffffff, valid for the file's change counter.
         std::string bytes = platform::ReadFileBytes(f);
         patch(f, 28, std::string("\x7f\xff\xff\xff", 4));
         // SQLite uses the page count at offset 28 only if the change counter at offset 24 equals
         // the copy at offset 92. Copying the counter there makes the count just written take
         // effect.
         patch(f, 92, bytes.substr(24, 4));
     }},
    // Files whose rows alone are taken.
    {"an earlier version without the later columns", false,
     [](const fs::path &f) {
         std::string sql = StatementSchema::CreateTransactions();
         for (const auto &c : StatementSchema::kLaterColumns) {
             // The leading comma goes with the column, so the remaining list stays valid SQL; this
             // works because no later column stands first in the table.
             std::string later = ", " + std::string(c.name) + " " + std::string(c.type);
             sql.erase(sql.find(later), later.size());
         }
         withTransactions(f, sql);
         // withTransactions leaves Transactions empty, so this row gives a reader something to
         // take.
         run(f, "INSERT INTO Transactions (StmtIBAN, Amt, CdtDbtInd) VALUES ('NL66EVIL0000000001', "
                "1.5, 'CRDT')");
     }},
    {"quoted names and a plain index", false,
     [](const fs::path &f) {
         good(f);
         // Brackets, double quotes and DESC are ordinary SQLite spelling, and the index has
         // neither an expression nor a WHERE, unlike the refused ones above.
         run(f, "CREATE INDEX \"By Veld\" ON [Generiek] (\"veld\" DESC)");
     }},
    {"a file in WAL mode", false,
     [](const fs::path &f) {
         good(f);
         // WAL mode is recorded in the file itself, so it still applies when a later connection
         // opens the file.
         run(f, "PRAGMA journal_mode = WAL");
     }},
    {"odd values in the columns", false,
     [](const fs::path &f) {
         good(f);
         // SQLite column types are preferences, not checks: the text stays text in the REAL column
         // Amt, and 99 is stored as text in a TEXT column.
         run(f, "INSERT INTO Transactions (StmtIBAN, Amt, CdtDbtInd, BookgDt, Ustrd) VALUES "
                "(x'00ff', 'not a number', NULL, 99, zeroblob(100000))");
     }},
};

} // namespace

// The list holds names, flags and function pointers; no file exists until a caller runs make.
const std::vector<CraftedDatabase> &CraftedDatabases()
{
    return kCrafted;
}

} // namespace testsupport
