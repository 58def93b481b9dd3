#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
#include "statements/CAMTMT940.h"
#include "statements/RowInserter.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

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
    ASSERT_EQ(tx.size(), expected.size());
    for (size_t i = 0; i < tx.size(); ++i) {
        EXPECT_EQ(tx[i].name, expected[i]) << i;
        const std::string &n = tx[i].name;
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
        platform::Database db(file);
        ASSERT_TRUE(db.CreateDatabaseFile());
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

TEST(CreateDatabase, ReportsAFileThatCannotBeCreated)
{
    fs::path blocker = freshFolder("blocked");
    fs::create_directories(blocker.parent_path());
    platform::WriteFileBytes(blocker, "a file where the folder should be");
    EXPECT_FALSE(CAMTMT940::CreateDatabase(platform::FolderItem(blocker / "data.sqlite")));
}

class RowInserterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const platform::FolderItem file(freshFolder("rows") / "data.sqlite");
        ASSERT_TRUE(CAMTMT940::CreateDatabase(file));
        db = platform::Database(file.Path());
        ASSERT_TRUE(db.Connect());
    }
    platform::Database db;
};

TEST_F(RowInserterTest, WritesSetColumnsAndLeavesTheRestNull)
{
    RowInserter row(db, "Transactions");
    row.Set("stmtiban", "NL01BANK0123456789"); // names ignore case
    row.Set("Amt", "12.50");                   // text goes in by affinity
    row.Set("NTRYcount", "17");
    row.Set("Ustrd", "caf\xc3\xa9 'quoted' \"text\"");
    row.Insert();

    auto rs =
        db.Select("SELECT typeof(Amt) AS ta, Amt, typeof(NTRYcount) AS tn, NTRYcount, Ustrd, "
                  "MsgId IS NULL AS nullMsg, InstdAmt IS NULL AS nullInstd FROM Transactions");
    ASSERT_EQ(rs.RecordCount(), 1u);
    EXPECT_EQ(rs.Field("ta"), "real");
    EXPECT_EQ(rs.Field("Amt"), "12.5");
    EXPECT_EQ(rs.Field("tn"), "integer");
    EXPECT_EQ(rs.Field("NTRYcount"), "17");
    EXPECT_EQ(rs.Field("Ustrd"), "caf\xc3\xa9 'quoted' \"text\"");
    EXPECT_EQ(rs.Field("nullMsg"), "1");
    EXPECT_EQ(rs.Field("nullInstd"), "1");
}

TEST_F(RowInserterTest, KeepsValuesAfterInsertUntilCleared)
{
    RowInserter bal(db, "Balansen");
    bal.Set("StmtIBAN", "NL01");
    bal.Set("Tp", "PRCD");
    bal.Set("Amt", 100.25);
    bal.Insert();
    EXPECT_EQ(bal.Get("Tp"), "PRCD");
    bal.Set("Tp", "CLBD");
    bal.Insert();
    bal.Clear();
    EXPECT_FALSE(bal.IsSet("StmtIBAN"));
    bal.Set("Tp", "CLBD");
    bal.Insert();
    auto rs = db.Select("SELECT Tp, StmtIBAN, Amt FROM Balansen ORDER BY rowid");
    std::vector<std::string> got;
    for (; !rs.AtEnd(); rs.MoveNext())
        got.push_back(rs.Field("Tp") + "/" + rs.Field("StmtIBAN") + "/" + rs.Field("Amt"));
    EXPECT_EQ(got, (std::vector<std::string>{"PRCD/NL01/100.25", "CLBD/NL01/100.25", "CLBD//"}));
}

TEST_F(RowInserterTest, FollowsTheTablesOwnColumnOrder)
{
    // A file of an earlier version, upgraded: the later columns stand at the end.
    ASSERT_TRUE(db.Execute("CREATE TABLE Old (FileName TEXT, Amt REAL)"));
    RowInserter row(db, "Old");
    row.Set("Amt", 3);
    row.Set("FileName", "a.xml");
    row.Insert();
    EXPECT_EQ(db.ScalarText("SELECT FileName || '|' || Amt FROM Old"), "a.xml|3.0");
}

TEST_F(RowInserterTest, RejectsUnknownTablesAndColumns)
{
    EXPECT_THROW(RowInserter(db, "Nope"), platform::DatabaseException);
    RowInserter row(db, "Transactions");
    EXPECT_THROW(row.Set("NoSuchColumn", "x"), platform::DatabaseException);
    EXPECT_FALSE(row.HasColumn("NoSuchColumn"));
    EXPECT_TRUE(row.HasColumn("prtryamttp"));
}

TEST_F(RowInserterTest, ByPositionClearedTextsGoInAsNullAndAppendStartsEmpty)
{
    RowInserter row(db, "Transactions");
    const int ustrd = row.Column("ustrd");
    const int amt = row.Column("Amt");
    EXPECT_THROW(row.Column("NoSuchColumn"), platform::DatabaseException);
    EXPECT_THROW(row.SetAt(int(row.Columns().size()), "x"), std::out_of_range);

    row.SetAt(ustrd, "first text, longer than the next");
    row.SetAt(amt, 1.5);
    row.Insert();
    row.Clear(); // keeps the text's memory, not its value
    EXPECT_FALSE(row.IsSetAt(ustrd));
    EXPECT_EQ(row.TextAt(ustrd), "");
    row.AppendAt(ustrd, "a");
    row.AppendAt(ustrd, "b");
    row.Insert();
    row.Clear();
    row.SetAt(amt, int64_t(7));
    row.AppendAt(amt, "5"); // a number becomes its text first
    row.Insert();
    row.Clear();
    std::string owned = "view";
    row.SetViewAt(ustrd, owned); // written as it stands at the insert
    owned[0] = 'V';
    EXPECT_EQ(row.Get("Ustrd"), "View");
    row.Insert();
    row.AppendAt(ustrd, "!"); // appending makes it the row's own text
    owned = "gone";
    row.Insert();

    auto rs =
        db.Select("SELECT quote(Ustrd) AS u, quote(Amt) AS a FROM Transactions ORDER BY rowid");
    std::vector<std::string> got;
    for (; !rs.AtEnd(); rs.MoveNext())
        got.push_back(rs.Field("u") + "/" + rs.Field("a"));
    EXPECT_EQ(got, (std::vector<std::string>{"'first text, longer than the next'/1.5", "'ab'/NULL",
                                             "NULL/75.0", "'View'/NULL", "'View!'/NULL"}));
}

} // namespace
