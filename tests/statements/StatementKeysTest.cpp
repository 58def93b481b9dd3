/*
 * Checks how CAMTMT940 upgrades an older statement database and how it reads and writes key/value
 * rows in Generiek. Each fixture test starts in a fresh data folder that holds no data.sqlite; the
 * test then creates the current schema, an old Transactions table or nothing at all. Calls go
 * through CAMTMT940, while a separate platform::Database connection plants rows and inspects the
 * result. A last test, outside the fixture, covers the wait function.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "statements/CAMTMT940.h"
#include "statements/StatementSchema.h"
#include "support/DataFolder.h"

namespace fs = std::filesystem;

namespace {

class StatementKeys : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture object for each test, so a plain member would start
        // again at 0; the static counter gives the folders keys1, keys2 and so on.
        static int run = 0;
        CAMTMT940::ResetToInitialValues();
        DECLenFUNCT::ResetToInitialValues();
        SettingsStore::ResetConnection();
        // Comes after the resets, so the folders and key it assigns to DECLenFUNCT are the ones in
        // force during the test.
        data_ = testsupport::UseFreshDataFolder("keys" + std::to_string(++run));
    }
    void TearDown() override { SettingsStore::ResetConnection(); }
    fs::path dataFile() const { return data_ / "data.sqlite"; }
    void createFresh() { ASSERT_TRUE(CAMTMT940::CreateDatabase(platform::FolderItem(dataFile()))); }
    // A Transactions table of an earlier version: the first 39 columns and
    // FileName, optionally with some of the later ones.
    void createOld(const std::vector<std::string> &extra)
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.CreateDatabaseFile());
        std::string sql = "CREATE TABLE Transactions (";
        // Indexes 0 to 38 are written in schema order, each ending in a comma, which puts FileName
        // at index 39 when there are no extras.
        for (size_t i = 0; i < 39; ++i)
            sql += std::string(StatementSchema::kTransactions[i].name) + " " +
                   std::string(StatementSchema::kTransactions[i].type) + ", ";
        for (const auto &e : extra)
            sql += e + ", ";
        sql += "FileName TEXT)";
        ASSERT_TRUE(db.Execute(sql));
        // This row lets a test see that existing data survives the upgrade.
        ASSERT_TRUE(db.Execute("INSERT INTO Transactions (MsgId, FileName) VALUES ('m', 'f')"));
    }
    std::vector<std::string> columnNames()
    {
        platform::Database db(dataFile());
        // EXPECT and not ASSERT, because ASSERT returns without a value and so needs a void
        // function.
        EXPECT_TRUE(db.Connect());
        return db.ColumnNames("Transactions");
    }

  private:
    fs::path data_;
};

TEST_F(StatementKeys, UpgradeAddsTheLaterColumnsAtTheEnd)
{
    createOld({});
    ASSERT_FALSE(CAMTMT940::bBestaatKOLOM("Transactions", "instdamt"));
    CAMTMT940::UPDATEbankDB();
    auto names = columnNames();
    // 39 schema columns, FileName and 6 added ones make 46.
    ASSERT_EQ(names.size(), 46u);
    EXPECT_EQ(names[39], "FileName");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 40, names.end()),
              (std::vector<std::string>{"InstdAmt", "SrcCcy", "TrgtCcy", "UnitCcy", "XchgRate",
                                        "PrtryAmtTp"}));
    platform::Database db(dataFile());
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(
        db.ScalarText("SELECT count(*) FROM Transactions WHERE InstdAmt IS NULL AND MsgId='m'"),
        "1");
}

TEST_F(StatementKeys, UpgradeRepairsEachMissingColumn)
{
    // InstdAmt present but two others missing: both are added.
    createOld({"InstdAmt REAL", "SrcCcy TEXT", "UnitCcy TEXT", "PrtryAmtTp TEXT"});
    CAMTMT940::UPDATEbankDB();
    for (const char *c : {"TrgtCcy", "XchgRate"})
        EXPECT_TRUE(CAMTMT940::bBestaatKOLOM("Transactions", c)) << c;
    // The old table had 39 + 4 + 1 = 44 columns, so 46 means that two were added and none of those
    // present was added twice.
    EXPECT_EQ(columnNames().size(), 46u);
}

TEST_F(StatementKeys, UpgradeOfANewFileChangesNothing)
{
    createFresh();
    auto before = columnNames();
    CAMTMT940::UPDATEbankDB();
    EXPECT_EQ(columnNames(), before);
}

TEST_F(StatementKeys, WithoutAFileNothingIsCreated)
{
    CAMTMT940::UPDATEbankDB();
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("IBAN"), "");
    CAMTMT940::SetBANKalgemeen("IBAN", "x");
    EXPECT_FALSE(CAMTMT940::bBestaatKOLOM("Transactions", "Amt"));
    // Checked last, so that it covers the upgrade, the read, the write and the column lookup
    // above.
    EXPECT_FALSE(fs::exists(dataFile()));
}

TEST_F(StatementKeys, KeysReplaceTheirRowAndDuplicatesReadEmpty)
{
    createFresh();
    CAMTMT940::SetBANKalgemeen("FILE000", "it's \"a\".xml|CAMT|3");
    CAMTMT940::SetBANKalgemeen("FILE000", "b.xml|MT940|2");
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("FILE000"), "b.xml|MT940|2");
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        // Written past SetBANKalgemeen, which would leave one row per key; two rows with different
        // values give no single answer.
        ASSERT_TRUE(db.Execute("INSERT INTO Generiek VALUES ('IBAN', 'a'), ('IBAN', 'b')"));
    }
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("IBAN"), "");
    CAMTMT940::SetBANKalgemeen("IBAN", "c");
    // Reading "c" shows that the write removed both planted rows, as a leftover would make the key
    // read empty again.
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("IBAN"), "c");
    // A key with a quote is data, not SQL.
    CAMTMT940::SetBANKalgemeen("x' OR '1'='1", "v");
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("x' OR '1'='1"), "v");
    // Had the quoted key been spliced into the SQL, its OR would have matched every row and this
    // one would have changed.
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("IBAN"), "c");
}

TEST_F(StatementKeys, AFileWithoutGeneriekReadsEmpty)
{
    // The old file holds only Transactions, so the read meets a missing table and not just a
    // missing row.
    createOld({});
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("IBAN"), "");
}

TEST(Wacht, ReturnsAtOnceForZeroAndNegative)
{
    CAMTMT940::Wacht(0);
    CAMTMT940::Wacht(-5);
    auto t0 = std::chrono::steady_clock::now();
    CAMTMT940::Wacht(20);
    // Only a lower bound is tested, since the system may wake a thread later than asked;
    // steady_clock is not moved by changes to the wall clock.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
}

} // namespace
