/*
 * Checks how the settings database is created, opened, converted or moved aside, and how values
 * are stored in it by tag. The fixture gives each of its tests an emptied folder and points the
 * globals DBfolderALG and sALGkey at one file in it. EnsureSettingsDatabase gets path and key as
 * arguments and reports what it did, while sGetALGEMEEN and SetALGEMEEN take neither and depend on
 * those globals. ResetConnection stands for a program restart and comes before a test swaps the
 * file or tries another key. What is really on disk is checked through separate platform::Database
 * connections with an explicit key.
 */
#include "shared/SettingsStore.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsKey.h"

#include "platform/db.h"
#include "platform/files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
class SettingsStoreTest : public ::testing::Test
{
  protected:
    // The reset of the globals comes first, so that the key and path set after it stand. The
    // connection is dropped last, so no test goes on with one made for the file of the test
    // before.
    void SetUp() override
    {
        dir = testsupport::home() / "settings";
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "main.sqlite";
        DECLenFUNCT::ResetToInitialValues();
        DECLenFUNCT::sALGkey = SettingsStore::Key();
        DECLenFUNCT::DBfolderALG = platform::FolderItem(file);
        SettingsStore::ResetConnection();
    }
    void TearDown() override { SettingsStore::ResetConnection(); }
    // Counts through a connection of its own, not the store's, so it sees what was written to the
    // file. A query that yields nothing gives -1, which can't be mistaken for zero rows.
    int rowsFor(const std::string &tag)
    {
        platform::Database db(file, DECLenFUNCT::sALGkey);
        EXPECT_TRUE(db.Connect());
        return std::stoi(
            db.ScalarText("SELECT count(*) FROM Algemeen WHERE Tag = ?", {tag}).value_or("-1"));
    }
    // After a conversion: the next start opens the file as it is, the value
    // is there, and no temporary file is left beside it.
    void expectConvertedOnce(const std::string &tag, const std::string &value)
    {
        // Forces a real reopening. A file that still needed conversion would answer Converted
        // here, and one that had become unreadable MovedAside.
        SettingsStore::ResetConnection();
        EXPECT_EQ(SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey).status,
                  SettingsStore::OpenResult::Opened);
        EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN(tag), value);
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Comparing the whole list also catches a leftover journal or a file moved aside, not just
        // a temporary copy.
        EXPECT_EQ(names, std::vector<std::string>{"main.sqlite"}) << "no temporary file is left";
    }
    fs::path dir, file;
};
} // namespace

TEST_F(SettingsStoreTest, CreatesAnEncryptedDatabaseWithBothTables)
{
    auto r = SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey);
    ASSERT_EQ(r.status, SettingsStore::OpenResult::Created) << r.error;
    // A plain SQLite file starts with this text. SQLCipher encrypts the header as well and puts
    // its salt in the first bytes, so the text must be absent.
    EXPECT_NE(platform::ReadFileHead(file, 15), "SQLite format 3");
    platform::Database db(file, DECLenFUNCT::sALGkey);
    ASSERT_TRUE(db.Connect());
    // sqlite_master keeps the text of the CREATE statement, so the comparisons below depend on its
    // exact spacing. A missing table gives an empty string.
    auto sql = [&](const char *t) {
        return db.ScalarText("SELECT sql FROM sqlite_master WHERE name = ?", {std::string(t)})
            .value_or("");
    };
    EXPECT_EQ(sql("Algemeen"), "CREATE TABLE Algemeen (Tag TEXT,Info TEXT)");
    EXPECT_EQ(sql("Swap"), "CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, Datum TEXT)");
    // The second call must recognise the file the first one made, with the same key, instead of
    // creating it again.
    EXPECT_EQ(SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey).status,
              SettingsStore::OpenResult::Opened);
}

TEST_F(SettingsStoreTest, ReadsAndWritesByTag)
{
    ASSERT_NE(SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey).status,
              SettingsStore::OpenResult::CreateFailed);
    using DECLenFUNCT::SetALGEMEEN;
    using DECLenFUNCT::sGetALGEMEEN;
    EXPECT_EQ(sGetALGEMEEN("Taal"), "");
    SetALGEMEEN("Taal", "EN");
    // A second write to a tag must replace the value. Had it added a row, the count would be 2 and
    // the read below would be empty.
    SetALGEMEEN("Taal", "DE");
    EXPECT_EQ(sGetALGEMEEN("Taal"), "DE");
    EXPECT_EQ(rowsFor("Taal"), 1);
    SetALGEMEEN("OpenFolder", "/home/jan/it's here");
    EXPECT_EQ(sGetALGEMEEN("OpenFolder"), "/home/jan/it's here");
    // Were this tag pasted into the SQL text, its condition would hold for every row and the write
    // would reach Taal too. Taal still reading DE shows that the tag is handled as a plain value.
    SetALGEMEEN("x' OR '1'='1", "injected");
    EXPECT_EQ(sGetALGEMEEN("Taal"), "DE");
    // An empty value is stored as a row. The read alone can't tell it from a tag that was never
    // written, so the row count is checked as well.
    SetALGEMEEN("LASTEXPORT", "");
    EXPECT_EQ(sGetALGEMEEN("LASTEXPORT"), "");
    EXPECT_EQ(rowsFor("LASTEXPORT"), 1);

    // Two rows for one tag read as empty; the next write leaves one.
    {
        // Adds the duplicates past the store, whose own writes keep one row per tag. The block
        // closes this connection before the store is used again.
        platform::Database db(file, DECLenFUNCT::sALGkey);
        ASSERT_TRUE(db.Connect());
        db.Execute(
            "INSERT INTO Algemeen (Tag, Info) VALUES ('SaveFolder', 'a'), ('SaveFolder', 'b')");
    }
    EXPECT_EQ(sGetALGEMEEN("SaveFolder"), "");
    // The write has to clear both old rows: updating them in place would leave two, and the tag
    // would go on reading as empty.
    SetALGEMEEN("SaveFolder", "c");
    EXPECT_EQ(rowsFor("SaveFolder"), 1);
    EXPECT_EQ(sGetALGEMEEN("SaveFolder"), "c");
}

// No EnsureSettingsDatabase call is made here, so the folder is still empty. SQLite by default
// creates a file when it opens a missing one, so the last check makes sure that a dropped write
// leaves nothing behind.
TEST_F(SettingsStoreTest, WithoutADatabaseReadsAreEmptyAndWritesDropped)
{
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("Taal"), "");
    DECLenFUNCT::SetALGEMEEN("Taal", "FR");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsStoreTest, AnUnreadableDatabaseIsMovedAsideAndRecreated)
{
    {
        // A well-formed database with the expected table, but under another key. It is closed at
        // the end of the block, before the store has to rename it.
        platform::Database other(file, "some-other-key!!");
        ASSERT_TRUE(other.CreateDatabaseFile());
        other.Execute("CREATE TABLE Algemeen (Tag TEXT,Info TEXT)");
    }
    auto r = SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey);
    ASSERT_EQ(r.status, SettingsStore::OpenResult::MovedAside) << r.error;
    EXPECT_TRUE(fs::exists(r.movedTo));
    // rfind with start position 0 can only match at the very beginning, so this tests the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(r.movedTo.filename().string().rfind("main.sqlite.unreadable-", 0), 0u);
    EXPECT_NE(SettingsStore::MovedAsideMessage(r).find(r.movedTo.filename().string()),
              std::string::npos);
    // Moving the file aside must leave a working new database in its place, not just a free name.
    DECLenFUNCT::SetALGEMEEN("Taal", "FR");
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("Taal"), "FR");

    // A foreign file is treated the same way.
    SettingsStore::ResetConnection();
    // The database recreated above is removed so that plain text can take its name. The connection
    // to it was dropped first.
    fs::remove(file);
    platform::WriteFileBytes(file, "not a database at all");
    EXPECT_EQ(SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey).status,
              SettingsStore::OpenResult::MovedAside);
}

TEST_F(SettingsStoreTest, TheStoreSeesAFileReplacedBehindItsBack)
{
    ASSERT_NE(SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey).status,
              SettingsStore::OpenResult::CreateFailed);
    DECLenFUNCT::SetALGEMEEN("Taal", "EN");
    // ResetConnection is left out on purpose. On POSIX a deleted file stays readable through an
    // open handle, so a store that relied on its handle alone would still answer EN.
    fs::remove(file);
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("Taal"), "");
    ASSERT_EQ(SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey).status,
              SettingsStore::OpenResult::Created);
    // Empty again, so the read goes to the new file and not to the deleted one.
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("Taal"), "");
}

TEST(SettingsKey, EnvironmentOverridesTheDefault)
{
    // Cleared first, because a value set in the shell that runs the tests would replace the
    // default that is checked here.
    unsetenv("SALDIVO_SETTINGS_KEY");
    EXPECT_EQ(SettingsStore::DefaultKey(), std::string("wqzrt5261%8bbnMP"));
    const std::string raw = SettingsStore::Key();
    EXPECT_EQ(raw, SettingsStore::DefaultRawKey());
    // 67 characters are the two of the opening x', 64 hexadecimal digits for a 32-byte key, and
    // the closing quote.
    ASSERT_EQ(raw.size(), 67u);
    EXPECT_EQ(raw.substr(0, 2), "x'");
    // The search starts after x' and must stop at index 66, the closing quote, so indexes 2 to 65
    // are all uppercase hexadecimal digits.
    EXPECT_EQ(raw.find_first_not_of("0123456789ABCDEF", 2), 66u);
    EXPECT_EQ(raw.back(), '\'');
    setenv("SALDIVO_SETTINGS_KEY", "another16charKey", 1);
    EXPECT_EQ(SettingsStore::Key(), "another16charKey");
    // The environment belongs to the whole process: left set, it would change the key that SetUp
    // takes from Key() in the tests that follow.
    unsetenv("SALDIVO_SETTINGS_KEY");
}

// The raw key is the key SQLCipher derives from the built-in passphrase: a
// file made under the raw key with its salt opens under the passphrase.
TEST_F(SettingsStoreTest, TheRawKeyIsThePassphraseAsSqlCipherDerivesIt)
{
    const std::string raw = SettingsStore::DefaultRawKey();
    {
        // Takes off the closing quote, appends the salt and closes the literal again, the form in
        // which SQLCipher accepts key and salt together. Without the salt it would pick a random
        // one for the new file, and the passphrase would then derive a different key.
        platform::Database db(file, raw.substr(0, raw.size() - 1) + SettingsKey::kSaltHex + "'");
        ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage();
        ASSERT_TRUE(db.Execute("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('same key')"));
    }
    platform::Database db(file, SettingsStore::DefaultKey());
    ASSERT_TRUE(db.Connect()) << db.ErrorMessage();
    EXPECT_EQ(db.ScalarText("SELECT v FROM t").value_or(""), "same key");
}

// Settings files of earlier versions were made with the built-in passphrase:
// in SQLCipher 4's format, or in SQLCipher 3's (main-sqlcipher3.sqlite, written
// by the build on SQLCipher 3.4.1: Taal EN, Progversion 1.3, CAMT053EXPORT 2,
// a SaveFolder with quotes and one Swap row). The first start converts either
// once to the current format under the raw key, every value kept.
TEST_F(SettingsStoreTest, AnEarlierSettingsFileIsConvertedOnceAndKeepsItsValues)
{
    // make builds the file to convert; the other fields are the values expected afterwards.
    // dialect is the value of CAMT053EXPORT and swapDates that of the LastDT column.
    struct Case
    {
        const char *name;
        std::function<void()> make;
        const char *taal, *dialect, *saveFolder, *swapCode, *swapDates;
    } cases[] = {
        {"SQLCipher 3",
         [this] {
             // copy_file throws when the target exists, so the loop empties the folder before it
             // calls make.
             fs::copy_file(fs::path(SALDIVO_FIXTURES) / "shell/main-sqlcipher3.sqlite", file);
         },
         "EN", "2", "/home/anna/Documents/Bank 'oud'", "NL0101", "2024-01-01/2024-12-31"},
        {"passphrase",
         [this] {
             platform::Database old(file, SettingsStore::DefaultKey());
             ASSERT_TRUE(old.CreateDatabaseFile());
             // The doubled quote is SQL's escape, so the stored folder is /home/anna/it's, with
             // one quote, as expected below.
             ASSERT_TRUE(old.Execute(
                 "CREATE TABLE Algemeen (Tag TEXT,Info TEXT);"
                 "CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, Datum TEXT);"
                 "INSERT INTO Algemeen VALUES ('Taal', 'FR'), ('SaveFolder', '/home/anna/it''s'), "
                 "('CAMT053EXPORT', '3');"
                 "INSERT INTO Swap VALUES ('NL0202', 'NL02', 'a/b', '2026')"));
         },
         "FR", "3", "/home/anna/it's", "NL0202", "a/b"},
    };
    // The cases count on the built-in key. With a key from the environment neither file would be
    // converted as the loop expects.
    ASSERT_EQ(DECLenFUNCT::sALGkey, SettingsStore::DefaultRawKey());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore::ResetConnection();
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        {
            // Shows that there is something to convert. Its block ends before the conversion, so
            // this connection does not hold the file while it is replaced.
            platform::Database raw(file, SettingsStore::DefaultRawKey());
            ASSERT_FALSE(raw.Connect()) << "not yet under the raw key";
        }
        auto r = SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey);
        ASSERT_EQ(r.status, SettingsStore::OpenResult::Converted) << r.error;
        using DECLenFUNCT::sGetALGEMEEN;
        EXPECT_EQ(sGetALGEMEEN("Taal"), c.taal);
        EXPECT_EQ(sGetALGEMEEN("CAMT053EXPORT"), c.dialect);
        EXPECT_EQ(sGetALGEMEEN("SaveFolder"), c.saveFolder);
        {
            platform::Database db(file, SettingsStore::DefaultRawKey());
            ASSERT_TRUE(db.Connect()) << "in the current format under the raw key";
            // The second table must come across too; a conversion that copied only Algemeen would
            // pass all the checks above.
            platform::RecordSet swap = db.Select("SELECT Code, IBAN, LastDT, Datum FROM Swap");
            ASSERT_EQ(swap.RecordCount(), 1u);
            EXPECT_EQ(swap.Field("Code"), c.swapCode);
            EXPECT_EQ(swap.Field("LastDT"), c.swapDates);
            // 4096 is SQLCipher 4's default page size, against 1024 in SQLCipher 3, so this tells
            // the formats apart.
            EXPECT_EQ(db.ScalarText("PRAGMA cipher_page_size").value_or(""), "4096");
            EXPECT_EQ(
                db.ScalarText("SELECT sql FROM sqlite_master WHERE name = 'Algemeen'").value_or(""),
                "CREATE TABLE Algemeen (Tag TEXT,Info TEXT)");
            platform::Database passphrase(file, SettingsStore::DefaultKey());
            EXPECT_FALSE(passphrase.Connect()) << "no longer under the passphrase";
        }
        // Written after the conversion and read after a reopening. Were the old file converted a
        // second time, its own value would come back instead of DE.
        DECLenFUNCT::SetALGEMEEN("Taal", "DE");
        expectConvertedOnce("Taal", "DE");
    }
}

// A key from the environment is a passphrase, as before; a file it made does
// not open under another key, which moves it aside and says so.
TEST_F(SettingsStoreTest, AnEnvironmentKeyStillWorksAndAWrongOneFailsClearly)
{
    const std::string envKey = "another16charKey";
    auto r = SettingsStore::EnsureSettingsDatabase(file, envKey);
    ASSERT_EQ(r.status, SettingsStore::OpenResult::Created) << r.error;
    // EnsureSettingsDatabase got its key as an argument, but the writes and reads below take
    // theirs from this global, which still holds the built-in key until now.
    DECLenFUNCT::sALGkey = envKey;
    DECLenFUNCT::SetALGEMEEN("Taal", "DE");
    SettingsStore::ResetConnection();
    ASSERT_EQ(SettingsStore::EnsureSettingsDatabase(file, envKey).status,
              SettingsStore::OpenResult::Opened);
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("Taal"), "DE");
    {
        platform::Database raw(file, SettingsStore::DefaultRawKey());
        EXPECT_FALSE(raw.Connect()) << "the environment's key, not the built-in one";
    }
    // Tries both forms of key: another passphrase and the built-in raw key. The second shows that
    // a file under an environment key is not taken for one to convert.
    for (const std::string &wrong :
         {std::string("wrong16charKey!!"), std::string(SettingsStore::DefaultRawKey())}) {
        SettingsStore::ResetConnection();
        // Read after the connection is dropped and before the wrong key is tried, so that any
        // write by the failed attempt would show in the comparison.
        const std::string before = platform::ReadFileBytes(file);
        r = SettingsStore::EnsureSettingsDatabase(file, wrong);
        ASSERT_EQ(r.status, SettingsStore::OpenResult::MovedAside) << r.error;
        EXPECT_EQ(platform::ReadFileBytes(r.movedTo), before) << "kept as it was";
        const std::string message = SettingsStore::MovedAsideMessage(r);
        EXPECT_NE(message.find(r.movedTo.filename().string()), std::string::npos);
        EXPECT_EQ(message.find(wrong), std::string::npos) << "the key is never shown";
        EXPECT_EQ(message.find(envKey), std::string::npos) << "the key is never shown";
        fs::remove(file);
        // Puts the original back in place of the new file made under the wrong key, so that the
        // next key meets the same bytes.
        fs::rename(r.movedTo, file);
    }
}

TEST_F(SettingsStoreTest, AnOldFormatFileUnderAnotherKeyIsMovedAsideUnconverted)
{
    // This file opens under the built-in passphrase, not under the key given below, so trying the
    // older format must fail as well and leave the bytes alone.
    fs::copy_file(fs::path(SALDIVO_FIXTURES) / "shell/main-sqlcipher3.sqlite", file);
    const std::string before = platform::ReadFileBytes(file);
    auto r = SettingsStore::EnsureSettingsDatabase(file, "another16charKey");
    ASSERT_EQ(r.status, SettingsStore::OpenResult::MovedAside) << r.error;
    EXPECT_EQ(platform::ReadFileBytes(r.movedTo), before);
}

// A settings file of the earlier format that opens under the passphrase but
// holds a damaged page cannot be converted: it is moved aside with the
// message (or converted where the damage allows), and the next start opens the
// settings of the first without a word and keeps what was saved between.
TEST_F(SettingsStoreTest, ADamagedEarlierSettingsFileDoesNotStopTheNextStart)
{
    constexpr int64_t kPage = 4096;
    // A file under the passphrase of some fifty pages.
    auto makeOld = [this](const fs::path &at) {
        platform::Database old(at, SettingsStore::DefaultKey());
        ASSERT_TRUE(old.CreateDatabaseFile());
        ASSERT_TRUE(
            old.Execute("CREATE TABLE Algemeen (Tag TEXT,Info TEXT);"
                        "CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, Datum TEXT)"));
        // 200 rows of 1000 characters make over 200,000 bytes, so the furthest offset used below,
        // 40 * 4096 + 9 = 163,849, lies inside the file.
        ASSERT_TRUE(old.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 200) INSERT INTO Algemeen SELECT 'T' || i, "
                                "printf('%.1000c', 'x') FROM n"));
    };
    // XOR with a value other than zero changes the byte whatever it was. A failed ASSERT in these
    // lambdas leaves only the lambda, and the case then goes on.
    auto flip = [](const fs::path &at, int64_t offset) {
        std::string bytes = platform::ReadFileBytes(at);
        ASSERT_LT(size_t(offset), bytes.size());
        bytes[size_t(offset)] = char(bytes[size_t(offset)] ^ 0x5A);
        fs::remove(at);
        platform::WriteFileBytes(at, bytes);
    };
    struct Case
    {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        {"a flipped byte on a later page",
         [&] {
             makeOld(file);
             // Byte 122,980, far behind the first page. SQLCipher checks each page when it is
             // read, so the file still opens and the damage shows only once the rows are copied.
             flip(file, 30 * kPage + 100);
         }},
        {"a truncation",
         [&] {
             makeOld(file);
             // Leaves twelve whole pages and 17 bytes of the next, 49,169 bytes, so the end is
             // ragged as well as early.
             fs::resize_file(file, 12 * kPage + 17);
         }},
        {"a hot journal",
         [&] {
             // The file and its journal as a crash mid-transaction leaves them.
             const fs::path live = dir / "live" / "main.sqlite";
             fs::create_directories(live.parent_path());
             makeOld(live);
             platform::Database db(live, SettingsStore::DefaultKey());
             ASSERT_TRUE(db.Connect());
             // With room for two pages in the cache, SQLite must write changed pages to the file
             // before the commit. The copy thus holds unfinished changes, and only the journal has
             // the original pages.
             ASSERT_TRUE(db.Execute("PRAGMA cache_size = 2"));
             ASSERT_TRUE(db.Execute("BEGIN"));
             ASSERT_TRUE(db.Execute("UPDATE Algemeen SET Info = printf('%.1000c', 'y')"));
             ASSERT_TRUE(fs::exists(live.string() + "-journal"));
             // Both copies are made while the transaction is open: the rollback below restores the
             // live file and ends its journal.
             fs::copy_file(live, file);
             fs::copy_file(live.string() + "-journal", file.string() + "-journal");
             ASSERT_TRUE(db.Execute("ROLLBACK"));
         }},
        {"a hot journal over a flipped byte",
         [&] {
             const fs::path live = dir / "live" / "main.sqlite";
             fs::create_directories(live.parent_path());
             makeOld(live);
             platform::Database db(live, SettingsStore::DefaultKey());
             ASSERT_TRUE(db.Connect());
             ASSERT_TRUE(db.Execute("PRAGMA cache_size = 2"));
             ASSERT_TRUE(db.Execute("BEGIN"));
             ASSERT_TRUE(db.Execute("DELETE FROM Algemeen WHERE Tag = 'T7'"));
             ASSERT_TRUE(db.Execute("UPDATE Algemeen SET Info = 'z'"));
             fs::copy_file(live, file);
             fs::copy_file(live.string() + "-journal", file.string() + "-journal");
             ASSERT_TRUE(db.Execute("ROLLBACK"));
             // The damage goes into the copy, with its journal already beside it. Rolling back
             // restores just the pages the journal holds, so the case may end either way.
             flip(file, 40 * kPage + 9);
         }},
        {"SQLCipher 3 with a flipped byte",
         [&] {
             fs::copy_file(fs::path(SALDIVO_FIXTURES) / "shell/main-sqlcipher3.sqlite", file);
             // Byte 2,348, in the third page when pages are 1024 bytes, SQLCipher 3's default
             // size.
             flip(file, 2 * 1024 + 300);
         }},
    };
    ASSERT_EQ(DECLenFUNCT::sALGkey, SettingsStore::DefaultRawKey());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore::ResetConnection();
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        fs::remove_all(dir / "live");
        // Taken before the first start, because opening the file can already roll the journal back
        // into it. A file moved aside must match these bytes.
        const std::string before = platform::ReadFileBytes(file);

        auto first = SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey);
        ASSERT_TRUE(first.status == SettingsStore::OpenResult::Converted ||
                    first.status == SettingsStore::OpenResult::MovedAside)
            << first.status << " " << first.error;
        if (first.status == SettingsStore::OpenResult::MovedAside) {
            EXPECT_EQ(platform::ReadFileBytes(first.movedTo), before) << "kept as it was";
            EXPECT_NE(
                SettingsStore::MovedAsideMessage(first).find(first.movedTo.filename().string()),
                std::string::npos);
        }
        // SQLite ties a journal to a database by name alone. One left here could be rolled back
        // into the new file and damage it.
        EXPECT_FALSE(fs::exists(file.string() + "-journal"))
            << "no journal of the old file lies beside the new one";
        if (first.status == SettingsStore::OpenResult::Converted) {
            EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("T5"), std::string(1000, 'x'))
                << "the journal's transaction was rolled back before the conversion";
        }
        // Both outcomes pass, so the output records which one each case had.
        std::cout << "[ settings ] " << c.name << ": first start "
                  << (first.status == SettingsStore::OpenResult::Converted ? "converted"
                                                                           : "moved aside")
                  << ", ";
        DECLenFUNCT::SetALGEMEEN("Taal", "DE");

        // From here on it is the second start: the value just written must come from the file, not
        // from an open connection.
        SettingsStore::ResetConnection();
        auto second = SettingsStore::EnsureSettingsDatabase(file, DECLenFUNCT::sALGkey);
        EXPECT_EQ(second.status, SettingsStore::OpenResult::Opened) << second.error;
        EXPECT_TRUE(second.movedTo.empty()) << "no message on the second start";
        EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("Taal"), "DE") << "settings are saved again";
        std::cout << "second start "
                  << (second.status == SettingsStore::OpenResult::Opened ? "opened" : "failed")
                  << "\n";
    }
}
