// Database files from outside: the crafted ones are refused and leave the
// loaded data set as it was; of the others only the rows are taken.
#include "statements/ForeignDatabase.h"
#include "statements/CAMTMT940.h"

#include "platform/db.h"
#include "platform/files.h"
#include "statements/DatabaseTransfer.h"
#include "statements/StatementSchema.h"
#include "support/CraftedDatabases.h"
#include "support/DataFolder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Each test starts with an emptied folder that holds only the loaded set, so a listing of that
// folder shows whatever a transfer leaves behind.
class ForeignDatabaseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = testsupport::home() / "foreign";
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = dir / "data.sqlite";
        // NL01OLD marks the set that was there first. The accepted case expects another IBAN
        // afterwards, so a transfer that changed nothing cannot pass.
        testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01OLD"}, {"transactions", "2"}}, 2);
    }
    static std::string scalar(const fs::path &file, const std::string &sql)
    {
        platform::Database db(file);
        EXPECT_TRUE(db.Connect()) << file;
        return db.ScalarText(sql).value_or("<none>");
    }
    fs::path dir, data;
};

} // namespace

TEST_F(ForeignDatabaseTest, CraftedFilesAreRefusedAndTheLoadedSetStays)
{
    // The raw bytes are compared, not query results, so even a rewrite with the same rows counts
    // as a change. They are taken once before the loop: damage done by one case would show in the
    // later ones too.
    const std::string before = platform::ReadFileBytes(data);
    for (const auto &c : testsupport::CraftedDatabases()) {
        if (!c.refused)
            continue;
        fs::path file = dir / "crafted.ZRV";
        // All cases share one file name, so the file of the previous case has to go before the
        // next is made.
        fs::remove(file);
        c.make(file);
        std::string why;
        EXPECT_FALSE(ForeignDatabase::Check(file, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        // The transfer is called even though Check has already refused the file: ReplaceWith has
        // to refuse by itself and may not rely on its caller having checked.
        DatabaseTransfer::Result r = DatabaseTransfer::ReplaceWith(file, data);
        EXPECT_FALSE(r.Ok()) << c.name;
        EXPECT_EQ(platform::ReadFileBytes(data) == before, true)
            << c.name << ": the loaded set must stay";
        // Directory order is unspecified, hence the sort below. A temporary or journal file left
        // by the refused transfer would add a third name.
        std::vector<std::string> left;
        for (const auto &e : fs::directory_iterator(dir))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"crafted.ZRV", "data.sqlite"})) << c.name;
    }
}

TEST_F(ForeignDatabaseTest, OnlyTheRowsOfAnAcceptedFileAreTaken)
{
    // By name: Balansen, Generiek, Transactions.
    const std::string ownSchema = StatementSchema::CreateBalansen() + "|" +
                                  std::string(StatementSchema::kCreateGeneriek) + "|" +
                                  StatementSchema::CreateTransactions();
    for (const auto &c : testsupport::CraftedDatabases()) {
        if (c.refused)
            continue;
        // The previous case has replaced the loaded set. Without rebuilding it, the IBAN check
        // below could pass on rows that an earlier file brought in.
        testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01OLD"}}, 2);
        fs::path file = dir / "accepted.ZRV";
        fs::remove(file);
        c.make(file);
        std::string why;
        ASSERT_TRUE(ForeignDatabase::Check(file, &why)) << c.name << ": " << why;
        DatabaseTransfer::Result r = DatabaseTransfer::ReplaceWith(file, data);
        ASSERT_TRUE(r.Ok()) << c.name << ": " << r.error;
        // The stored CREATE texts are joined in name order and compared letter for letter, so an
        // extra view or trigger, or a table worded differently, changes the string.
        EXPECT_EQ(scalar(data, "SELECT group_concat(sql, '|') FROM (SELECT sql FROM sqlite_master "
                               "ORDER BY name)"),
                  ownSchema)
            << c.name << ": the program's own schema, nothing of the file's";
        EXPECT_EQ(scalar(data, "SELECT info FROM Generiek WHERE veld = 'IBAN'"),
                  "NL66EVIL0000000001")
            << c.name;
        // Both files are counted, so the cases need not state how many rows they hold.
        for (const char *table : {"Generiek", "Transactions", "Balansen"})
            EXPECT_EQ(scalar(data, std::string("SELECT count(*) FROM ") + table),
                      scalar(file, std::string("SELECT count(*) FROM ") + table))
                << c.name << " " << table;
        EXPECT_EQ(scalar(data, "PRAGMA integrity_check"), "ok") << c.name;
        std::vector<std::string> left;
        for (const auto &e : fs::directory_iterator(dir))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"accepted.ZRV", "data.sqlite"})) << c.name;
    }
}

TEST_F(ForeignDatabaseTest, ValuesArriveUnchangedInTheirColumns)
{
    fs::path file = dir / "values.ZRV";
    testsupport::MakeStatementDatabase(file, {{"IBAN", "NL02 'quoted' ë"}}, 0);
    {
        // The block closes this connection before the transfer reads the file.
        platform::Database db(file);
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(
            db.Execute("INSERT INTO Transactions (Ustrd, Amt, CdtDbtInd, InstdAmt, FileName) "
                       "VALUES ('Huur – januari', -12.34, 'DBIT', 7, 'a.xml')"));
        ASSERT_TRUE(
            db.Execute("INSERT INTO Balansen (StmtIBAN, Amt, Tp) VALUES ('NL02', 100.5, 'OPBD')"));
    }
    ASSERT_TRUE(DatabaseTransfer::ReplaceWith(file, data).Ok());
    EXPECT_EQ(scalar(data, "SELECT info FROM Generiek"), "NL02 'quoted' ë");
    // InstdAmt goes in as the integer 7 and reads back as 7.0, because the column is REAL. Joining
    // with || gives NULL as soon as one column is NULL, so a lost value fails the whole
    // comparison.
    EXPECT_EQ(scalar(data,
                     "SELECT Ustrd || '|' || Amt || '|' || CdtDbtInd || '|' || InstdAmt || '|' "
                     "|| FileName FROM Transactions"),
              "Huur – januari|-12.34|DBIT|7.0|a.xml");
    EXPECT_EQ(scalar(data, "SELECT StmtIBAN || Amt || Tp FROM Balansen"), "NL02100.5OPBD");
}

TEST_F(ForeignDatabaseTest, TheImportsOwnDatabaseIsAccepted)
{
    // What an import makes must come back in through export and import.
    fs::path made = dir / "made-by-import.sqlite";
    // The file comes from the import's own CreateDatabase, not from the test builder, so a schema
    // change there that Check does not accept fails here.
    ASSERT_TRUE(CAMTMT940::CreateDatabase(platform::FolderItem(made)));
    std::string why;
    EXPECT_TRUE(ForeignDatabase::Check(made, &why)) << why;
}
