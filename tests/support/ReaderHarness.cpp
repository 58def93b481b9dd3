/*
 * Gives a reader test its own folder and database, runs readers on them and compares the stored
 * rows as text. The constructor resets the static CAMTMT940 state and creates the database; Run
 * sets only the done flag and the status again, so repeated runs add to one import. The query
 * methods each open a connection of their own to the database file.
 */
#include "support/ReaderHarness.h"

#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace readertest {

Harness::Harness(const std::string &name)
{
    folder_ = testsupport::home() / "readers" / name;
    // Clears what an earlier run left; two harnesses of the same name would share this folder, the
    // second wiping the first's data.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    database_ = folder_ / "data.sqlite";
    CAMTMT940::ResetToInitialValues();
    EXPECT_TRUE(CAMTMT940::CreateDatabase(platform::FolderItem(database_)));
}

fs::path Harness::Write(const std::string &fileName, const std::string &bytes) const
{
    fs::path p = folder_ / fileName;
    platform::WriteFileBytes(p, bytes);
    return p;
}

fs::path Harness::Fixture(const std::string &relative)
{
    return fs::path(SALDIVO_FIXTURES) / relative;
}

void Harness::Run(Reader reader, const fs::path &file)
{
    CAMTMT940::bBANKklaar = false;
    CAMTMT940::sBANKstatus.Set("START");
    reader(platform::FolderItem(file), platform::FolderItem(database_));
}

std::vector<std::vector<Cell>> Harness::Rows(const std::string &table,
                                             const std::vector<std::string> &columns,
                                             const std::string &where) const
{
    platform::Database db(database_);
    EXPECT_TRUE(db.Connect());
    std::string sql = "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + platform::QuoteIdentifier(columns[i]);
    // where goes in as plain SQL, so the caller quotes its values. The rowid order is what the row
    // numbers in Expect count by.
    sql += " FROM " + platform::QuoteIdentifier(table) + (where.empty() ? "" : " WHERE " + where) +
           " ORDER BY rowid";
    std::vector<std::vector<Cell>> out;
    auto rs = db.Select(sql);
    for (; !rs.AtEnd(); rs.MoveNext()) {
        std::vector<Cell> row;
        // NULL becomes an empty optional, which keeps it apart from an empty text.
        for (const std::string &c : columns)
            row.push_back(rs.IsNull(c) ? Cell{} : Cell{rs.Field(c)});
        out.push_back(std::move(row));
    }
    return out;
}

int64_t Harness::Count(const std::string &table) const
{
    platform::Database db(database_);
    EXPECT_TRUE(db.Connect());
    auto n = db.ScalarText("SELECT COUNT(*) FROM " + platform::QuoteIdentifier(table));
    // -1 means the query gave no value; an empty table gives 0.
    return n ? std::stoll(*n) : -1;
}

void Harness::Check(const std::vector<Expect> &cells, const std::string &table) const
{
    std::vector<std::string> columns;
    // One column is selected per expectation, in the same order, so cell i of a row belongs to
    // cells[i]; a column expected in two rows is simply selected twice.
    for (const Expect &e : cells)
        columns.push_back(e.column);
    auto rows = Rows(table, columns);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Expect &e = cells[i];
        SCOPED_TRACE(table + " row " + std::to_string(e.row) + " column " + e.column);
        // A missing row ends the whole check here, before the index below would run past the end;
        // a wrong value only fails and the loop goes on.
        ASSERT_LT(size_t(e.row), rows.size());
        EXPECT_EQ(rows[size_t(e.row)][i], e.value);
    }
}

} // namespace readertest
