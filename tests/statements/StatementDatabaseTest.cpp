/*
 * Creates statement databases on disk and writes rows to them, then reads the schema and the
 * values back through SQL. The creation tests start from a missing folder, a partly filled file, a
 * file with its own page size and a path that cannot exist. The row tests share a fixture that
 * creates the database and keeps one connection open; a StatementRow is filled column by column
 * and RowInserter matches it to the columns the table really has. The build page size is a setting
 * shared by the whole process, so the test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/RowInserter.h"
#include "statements/StatementSchema.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// The folder is removed but not made again. Tests of CreateDatabase rely on its absence; a test
// that opens a file there itself has to create the folder first.
fs::path freshFolder(const std::string &name)
{
    fs::path dir = testsupport::home() / "db" / name;
    fs::remove_all(dir);
    return dir;
}

struct ColumnInfo
{
    std::string name, type;
};

// table_info returns the columns in the order of the table, so the index in the result is the
// column's position. A table that does not exist gives an empty list.
std::vector<ColumnInfo> columns(platform::Database &db, const std::string &table)
{
    std::vector<ColumnInfo> out;
    auto rs = db.Select("PRAGMA table_info(" + platform::QuoteIdentifier(table) + ")");
    for (; !rs.AtEnd(); rs.MoveNext())
        out.push_back({rs.Field("name"), rs.Field("type")});
    return out;
}

TEST(CreateDatabase, MakesTheThreeTablesWithTheirColumnsInOrder)
{
    // Neither "create" nor "sub" exists at this point, so more than one folder level has to be
    // made.
    const platform::FolderItem file(freshFolder("create") / "sub" / "data.sqlite");
    ASSERT_TRUE(CAMTMT940::CreateDatabase(file)); // also creates the missing folder

    platform::Database db(file.Path());
    ASSERT_TRUE(db.Connect());
    auto tx = columns(db, "Transactions");
    const std::vector<std::string> expected = {"MsgId",        "CreDtTm",          "Nm",
                                               "StmtId",       "StmtElctrncSeqNb", "StmtCreDtTm",
                                               "StmtIBAN",     "StmtCcy",          "StmtBIC",
                                               "NTRYcount",    "NtryRef",          "Amt",
                                               "CdtDbtInd",    "BookgDt",          "ValDt",
                                               "DomnCd",       "FmlyCd",           "SubFmlyCd",
                                               "AddtlNtryInf", "PrtryCd",          "PrtryIssr",
                                               "RefsMsgId",    "RefsAcctSvcrRef",  "RefsEndToEndId",
                                               "RefsMndtId",   "AmtDtlsAmt",       "PartyType",
                                               "PartyNm",      "PartyIBAN",        "PartyBIC",
                                               "PartyCtry",    "PartyAdress",      "PartyUltmtNm",
                                               "Ustrd",        "Details",          "InitgPtyNm",
                                               "PmtInfId",     "PrtryTp",          "PrvtId",
                                               "InstdAmt",     "SrcCcy",           "TrgtCcy",
                                               "UnitCcy",      "XchgRate",         "PrtryAmtTp",
                                               "FileName"};
    // Fatal on purpose: the loop indexes expected by the positions of tx and would run past its
    // end if the table had more columns.
    ASSERT_EQ(tx.size(), expected.size());
    for (size_t i = 0; i < tx.size(); ++i) {
        EXPECT_EQ(tx[i].name, expected[i]) << i;
        const std::string &n = tx[i].name;
        // The declared type decides how SQLite stores a text bound to the column: "12.50" becomes
        // the number 12.5 in a REAL column but would stay text in a TEXT one.
        std::string type = n == "NTRYcount" ? "INTEGER"
                           : (n == "Amt" || n == "AmtDtlsAmt" || n == "InstdAmt" || n == "XchgRate")
                               ? "REAL"
                               : "TEXT";
        EXPECT_EQ(tx[i].type, type) << n;
    }
    auto bal = columns(db, "Balansen");
    std::vector<std::string> balNames;
    for (auto &c : bal)
        balNames.push_back(c.name + " " + c.type);
    EXPECT_EQ(balNames, (std::vector<std::string>{
                            "StmtIBAN TEXT", "Tp TEXT", "Amt REAL", "Ccy TEXT", "CdtDbtInd TEXT",
                            "Dt TEXT", "StmtId TEXT", "StmtElctrncSeqNb TEXT", "FileName TEXT"}));
    auto gen = columns(db, "Generiek");
    ASSERT_EQ(gen.size(), 2u);
    EXPECT_EQ(gen[0].name, "veld");
    EXPECT_EQ(gen[1].name, "info");
    // Nothing but the three tables: no indexes, views or triggers.
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM sqlite_master"), "3");
}

TEST(CreateDatabase, AddsOnlyTheMissingTables)
{
    fs::path file = freshFolder("partial") / "data.sqlite";
    fs::create_directories(file.parent_path());
    {
        // The inner block closes this connection before CreateDatabase opens the same file.
        platform::Database db(file);
        ASSERT_TRUE(db.CreateDatabaseFile());
        // SQLite compares table names without regard to case, so GENERIEK already is Generiek. The
        // capitals check that it is recognised as present, and the extra column shows later
        // whether it was replaced.
        ASSERT_TRUE(db.Execute("CREATE TABLE GENERIEK (veld TEXT, info TEXT, extra TEXT)"));
        ASSERT_TRUE(db.Execute("INSERT INTO GENERIEK VALUES ('k', 'v', 'x')"));
    }
    ASSERT_TRUE(CAMTMT940::CreateDatabase(platform::FolderItem(file)));
    platform::Database db(file);
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM sqlite_master WHERE type='table'"), "3");
    EXPECT_EQ(columns(db, "Generiek").size(), 3u); // the existing table is kept as it was
    EXPECT_EQ(db.ScalarText("SELECT info FROM Generiek"), "v");
}

// A new file gets the pages chosen for the build before its first page is
// written; a file that exists keeps the pages it has.
TEST(CreateDatabase, ANewFileHasTheBuildsPagesAndAnOldOneKeepsItsOwn)
{
    // A new connection is opened for each question, so the answer comes from the file and not from
    // a setting of the connection that made it.
    auto pages = [](const fs::path &file) {
        platform::Database db(file);
        EXPECT_TRUE(db.Connect());
        return db.ScalarText("PRAGMA page_size").value_or("");
    };
    const fs::path made = freshFolder("pages") / "data.sqlite";
    ASSERT_TRUE(CAMTMT940::CreateDatabase(platform::FolderItem(made)));
    EXPECT_EQ(pages(made), "65536");
    EXPECT_EQ(CAMTMT940::BuildPageSize(), StatementSchema::kPageSize);

    // The setting is shared, so the current value is kept and restored once the file is made.
    const int own = CAMTMT940::BuildPageSize();
    CAMTMT940::SetBuildPageSize(16384);
    const fs::path chosen = freshFolder("pages-chosen") / "data.sqlite";
    // The outcome is asserted only after the setting is back: a failing ASSERT leaves the test at
    // once, and later tests would then build with 16384.
    const bool created = CAMTMT940::CreateDatabase(platform::FolderItem(chosen));
    CAMTMT940::SetBuildPageSize(own);
    ASSERT_TRUE(created);
    EXPECT_EQ(pages(chosen), "16384");

    const fs::path old = freshFolder("pages-old") / "data.sqlite";
    fs::create_directories(old.parent_path());
    {
        platform::Database db(old);
        ASSERT_TRUE(db.CreateDatabaseFile());
        // SQLite settles the page size when the first page is written, so the file needs a table
        // before it has pages of its own.
        ASSERT_TRUE(db.Execute(StatementSchema::kCreateGeneriek));
    }
    ASSERT_TRUE(CAMTMT940::CreateDatabase(platform::FolderItem(old)));
    // The two missing tables were added to the file, yet its pages are still 4096 bytes and not
    // the size set for the build.
    EXPECT_EQ(pages(old), "4096");
    platform::Database db(old);
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM sqlite_master WHERE type='table'"), "3");
}

TEST(CreateDatabase, ReportsAFileThatCannotBeCreated)
{
    // A plain file takes the place of the folder, so no path below it can be created.
    // CreateDatabase has to report this with false, not with an exception.
    fs::path blocker = freshFolder("blocked");
    fs::create_directories(blocker.parent_path());
    platform::WriteFileBytes(blocker, "a file where the folder should be");
    EXPECT_FALSE(CAMTMT940::CreateDatabase(platform::FolderItem(blocker / "data.sqlite")));
}

class RowInserterTest : public ::testing::Test
{
  protected:
    // Runs before each row test and starts from an empty database. A failed ASSERT here keeps the
    // test body from running on a connection that is not open.
    void SetUp() override
    {
        const platform::FolderItem file(freshFolder("rows") / "data.sqlite");
        ASSERT_TRUE(CAMTMT940::CreateDatabase(file));
        db = platform::Database(file.Path());
        ASSERT_TRUE(db.Connect());
    }
    platform::Database db;
};

using Col = StatementSchema::Col;

TEST_F(RowInserterTest, WritesSetColumnsAndLeavesTheRestNull)
{
    // The column enum covers the columns of more than one table; the table named here decides
    // which of them can be written.
    RowInserter out(db, "Transactions");
    StatementRow row;
    row.Set(Col::StmtIBAN, "NL01BANK0123456789");
    row.Set(Col::Amt, "12.50"); // text goes in by affinity
    row.Set(Col::NTRYcount, "17");
    row.Set(Col::Ustrd, "caf\xc3\xa9 'quoted' \"text\"");
    // SetNumber hands over a number, while Set passes text that the column type converts.
    row.SetNumber(Col::AmtDtlsAmt, 2.25);
    out.Insert(row);

    // typeof shows how a value was stored, which the text alone would not. The IS NULL columns
    // prove that an unset column is NULL and not empty text.
    auto rs = db.Select("SELECT typeof(Amt) AS ta, Amt, typeof(NTRYcount) AS tn, NTRYcount, Ustrd, "
                        "AmtDtlsAmt, MsgId IS NULL AS nullMsg, InstdAmt IS NULL AS nullInstd "
                        "FROM Transactions");
    ASSERT_EQ(rs.RecordCount(), 1u);
    EXPECT_EQ(rs.Field("ta"), "real");
    EXPECT_EQ(rs.Field("Amt"), "12.5");
    EXPECT_EQ(rs.Field("tn"), "integer");
    EXPECT_EQ(rs.Field("NTRYcount"), "17");
    EXPECT_EQ(rs.Field("Ustrd"), "caf\xc3\xa9 'quoted' \"text\"");
    EXPECT_EQ(rs.Field("AmtDtlsAmt"), "2.25");
    EXPECT_EQ(rs.Field("nullMsg"), "1");
    EXPECT_EQ(rs.Field("nullInstd"), "1");
}

// The binding of a text column set at one insert must not leak into the next
// where the row leaves it unset, nor may a changed text go in as it was.
TEST_F(RowInserterTest, EachInsertWritesTheRowAsItStands)
{
    RowInserter out(db, "Balansen");
    StatementRow row;
    // Insert leaves the row as it is, so values stay set for the next insert: the second row
    // changes only Tp and still writes NL01 and 100.25.
    row.Set(Col::StmtIBAN, "NL01");
    row.Set(Col::Tp, "PRCD");
    row.SetNumber(Col::Amt, 100.25);
    out.Insert(row);
    row.Set(Col::Tp, "CLBD");
    out.Insert(row);
    // Clear unsets every column, the number too. The third row therefore has only Tp and reads
    // back as "CLBD//".
    row.Clear();
    row.Set(Col::Tp, "CLBD");
    out.Insert(row);
    // Changes the text in place, without Set; the insert must still pick up "CLBD!".
    row[Col::Tp] += "!";
    // A longer text may move to other storage, so an address bound for an earlier insert cannot be
    // used again.
    row.Set(Col::StmtIBAN, "a text longer than the one before it");
    out.Insert(row);
    // The rowid order is the order of the inserts, which the expected list follows.
    auto rs = db.Select("SELECT Tp, StmtIBAN, Amt FROM Balansen ORDER BY rowid");
    std::vector<std::string> got;
    for (; !rs.AtEnd(); rs.MoveNext())
        got.push_back(rs.Field("Tp") + "/" + rs.Field("StmtIBAN") + "/" + rs.Field("Amt"));
    EXPECT_EQ(got, (std::vector<std::string>{"PRCD/NL01/100.25", "CLBD/NL01/100.25", "CLBD//",
                                             "CLBD!/a text longer than the one before it/"}));
}

TEST_F(RowInserterTest, FollowsTheTablesOwnColumnOrderAndSpelling)
{
    // A file of an earlier version, upgraded: the later columns stand at the
    // end; a column the schema does not know stays NULL.
    ASSERT_TRUE(db.Execute("CREATE TABLE Old (FILENAME TEXT, Extra TEXT, amt REAL)"));
    // The columns are matched by name, ignoring case: FILENAME takes FileName and amt takes Amt,
    // although their order differs from the schema's.
    RowInserter out(db, "Old");
    EXPECT_TRUE(out.Has(Col::Amt));
    EXPECT_FALSE(out.Has(Col::InstdAmt));
    StatementRow row;
    row.SetNumber(Col::Amt, 3);
    row.Set(Col::FileName, "a.xml");
    out.Insert(row);
    // quote turns the NULL in Extra into the text NULL; joined directly, it would make the whole
    // result NULL. The 3 reads back as 3.0 from the REAL column.
    EXPECT_EQ(db.ScalarText("SELECT FileName || '|' || Amt || '|' || quote(Extra) FROM Old"),
              "a.xml|3.0|NULL");
}

TEST_F(RowInserterTest, RejectsUnknownTablesAndColumnsTheTableLacks)
{
    // The table is looked up in the constructor, so a wrong name fails before there is a row to
    // insert.
    EXPECT_THROW(RowInserter(db, "Nope"), platform::DatabaseException);
    ASSERT_TRUE(db.Execute("CREATE TABLE Old (FileName TEXT, Amt REAL)"));
    RowInserter out(db, "Old");
    StatementRow row;
    row.Set(Col::FileName, "a.xml");
    // The table has no such column. The value must raise an error and not be dropped silently.
    row.Set(Col::InstdAmt, "1");
    // Written as a try block because the message matters too: it has to name both the column and
    // the table.
    try {
        out.Insert(row);
        ADD_FAILURE() << "a column the table lacks went in";
    } catch (const platform::DatabaseException &e) {
        EXPECT_NE(std::string(e.what()).find("No column InstdAmt in table Old"), std::string::npos)
            << e.what();
    }
    // Once the column is unset, the same inserter must work again after its failure. The count of
    // 1 also proves that the refused insert left no row.
    row.Unset(Col::InstdAmt);
    out.Insert(row);
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM Old"), "1");
}

} // namespace
