/*
 * Checks the storage of data set copies without a window: how a name becomes a code, and how
 * copies are saved, listed, chosen and deleted. A copy consists of a row in the Swap table and a
 * file named after the row's code, and most tests check that the two stay in step, also when a
 * step fails. Save writes the file before the row; Choose replaces the data set only with a copy
 * it accepts. Test databases carry an IBAN fact that serves as a label, so reading it back tells
 * which set is loaded. Codes can come straight from the table, so unsafe ones are inserted by hand
 * to see that they are never turned into paths.
 */
#include "extras/SwapStore.h"

#include <gtest/gtest.h>

#include <regex>
#include <tuple>

#include "platform/clock.h"
#include "platform/db.h"
#include "platform/files.h"
#include "support/CraftedDatabases.h"
#include "support/DataFolder.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using SwapStore::ChooseResult;
using SwapStore::SaveResult;

namespace {

// Sets up an empty folder with a settings database that holds just the Swap table. The table puts
// no constraint on Code, so tests can insert codes that Save would not make. The data set itself
// is absent until a test creates it.
class SwapStoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = testsupport::home() / "swapstore";
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = dir / "data.sqlite";
        settings = std::make_unique<platform::Database>(dir / "main.sqlite", "k");
        ASSERT_TRUE(settings->CreateDatabaseFile());
        ASSERT_TRUE(settings->Execute("CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, "
                                      "Datum TEXT)"));
    }
    // Lists the codes in the order List returns them, which several tests compare as well as the
    // contents.
    std::vector<std::string> codes()
    {
        std::vector<std::string> out;
        for (const auto &row : SwapStore::List(settings.get()))
            out.push_back(row.Code);
        return out;
    }
    // Saves the current data set under a name, with a fixed period and day so the row can be
    // compared exactly.
    SaveResult save(const std::string &name)
    {
        return SwapStore::Save(settings.get(), data, dir, name, "2024-01-01/2024-03-31",
                               "2024-04-01");
    }
    fs::path dir, data;
    std::unique_ptr<platform::Database> settings;
};

} // namespace

TEST(SwapCodes, StemKeepsFourCharactersThatAFileNameCanHold)
{
    // Spaces, separators, control characters and the marks & . ' - _ are dropped, letters are
    // raised, and zeros fill up to four characters. Characters are counted, not bytes: two euro
    // signs are six bytes but still get two zeros. Some literals are split because a hex escape
    // would otherwise take the digit after it as its own.
    const std::pair<const char *, const char *> cases[] = {
        {"NL91 ABNA 0417", "NL91"},
        {"ab", "AB00"},
        {"", "0000"},
        {" &.'-_", "0000"},
        {"/etc/x", "ETCX"},
        {"../../..", "0000"},
        {"a/b\\c:d", "ABC:"},
        {"\xc3\xa9t\xc3\xa9 2025", "\xc3\x89T\xc3\x89"
                                   "2"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89"
                              "0"},
        {"x'; DROP", "X;DR"},
        {"a\tb\nc\x7f", "ABC0"},
        {"\xe2\x82\xac\xe2\x82\xac", "\xe2\x82\xac\xe2\x82\xac"
                                     "00"},
    };
    for (const auto &[name, stem] : cases) {
        EXPECT_EQ(SwapStore::CodeStem(name), stem) << name;
        // Whatever the name was, its stem with a number must pass the check that Choose and Delete
        // apply later; otherwise a saved copy could not be loaded again.
        EXPECT_TRUE(SwapStore::IsSafeCode(SwapStore::CodeStem(name) + "01")) << name;
    }
    EXPECT_EQ(SwapStore::Repeat("0", 3), "000");
    EXPECT_EQ(SwapStore::Repeat("ab", 1), "ab");
    EXPECT_EQ(SwapStore::Repeat("ab", 0), "");
    // A negative count gives an empty string, just like zero.
    EXPECT_EQ(SwapStore::Repeat("ab", -2), "");
}

TEST(SwapCodes, OnlyWhatCannotBeOnePlainFileNameIsUnsafe)
{
    // The code with a zero byte needs its length of 5 spelled out, or the string would end after
    // "AB" and be a harmless code. Its literal is split because \001 would be read as one octal
    // escape.
    for (const std::string &bad :
         {std::string(), std::string("."), std::string(".."), std::string("../x"),
          std::string("AB/01"), std::string("/"), std::string("a\\b"), std::string("NIL\n"),
          std::string("A\tB"), std::string("A\x7f"),
          std::string("AB\0"
                      "01",
                      5),
          std::string(SwapStore::kLongestCode + 1, 'A')})
        EXPECT_FALSE(SwapStore::IsSafeCode(bad)) << bad;
    // The check looks at whether the code is one plain file name, not at whether Save would
    // produce it. Three dots are an ordinary name, unlike one or two, and spaces, quotes and
    // colons are accepted.
    for (const char *good : {"AB0001",
                             "\xc3\x89T\xc3\x89"
                             "201",
                             "NL91-01", "a b", "AB01.swap", "...", "x'y", "K:01", "0000100", "NIL"})
        EXPECT_TRUE(SwapStore::IsSafeCode(good)) << good;
    // The longest permitted length is itself still accepted; one character more is refused above.
    EXPECT_TRUE(SwapStore::IsSafeCode(std::string(SwapStore::kLongestCode, 'A')));
}

// Stored codes of every kind, each with its file present or gone: a code
// that is one plain file name is used, whatever its characters; an unsafe one
// is refused and keeps its row; only a row whose file is gone is dropped.
TEST_F(SwapStoreTest, EveryStoredCodeIsUsedOrRefusedAndNoRowOfAFileThatExistsGoes)
{
    struct Case
    {
        std::string code;
        bool filePresent;
        ChooseResult::Status expected;
    } cases[] = {
        {"\xc3\x89T\xc3\x89"
         "201",
         true, ChooseResult::Chosen},
        {"NL91-01", true, ChooseResult::Chosen},
        {"ab 01", true, ChooseResult::Chosen},
        {"x'y01", true, ChooseResult::Chosen},
        {"AB01.old", true, ChooseResult::Chosen},
        {"\xe2\x82\xac\xe2\x82\xac"
         "0001",
         true, ChooseResult::Chosen},
        {"\xc3\x89T\xc3\x89"
         "202",
         false, ChooseResult::Missing},
        {"NL91-02", false, ChooseResult::Missing},
        {"../evil", true, ChooseResult::UnsafeCode},
        {"AB/01", true, ChooseResult::UnsafeCode},
        {"..", true, ChooseResult::UnsafeCode},
        {"NIL\n", true, ChooseResult::UnsafeCode},
        {"", true, ChooseResult::UnsafeCode},
    };
    // This is where "../evil" would lead if it were used as a path. Choosing it would then load
    // EVIL, and deleting it would remove this file.
    testsupport::MakeStatementDatabase(dir.parent_path() / "evil.swap", {{"IBAN", "EVIL"}});
    for (const Case &c : cases) {
        SCOPED_TRACE("code \"" + c.code + "\"");
        // The data set is built anew for each case, so a copy chosen in an earlier round cannot
        // pass for the result of this one.
        testsupport::MakeStatementDatabase(data, {{"IBAN", "LOADED"}});
        settings->Execute("DELETE FROM Swap");
        settings->Execute("INSERT INTO Swap (Code, IBAN) VALUES (?, 'x')", {c.code});
        // No file is made for an unsafe code, even where the case says one is present. Those cases
        // must be refused on the code alone.
        if (c.filePresent && SwapStore::IsSafeCode(c.code))
            testsupport::MakeStatementDatabase(SwapStore::CopyFile(dir, c.code),
                                               {{"IBAN", "COPY"}});
        ChooseResult r = SwapStore::Choose(settings.get(), dir, c.code, data);
        EXPECT_EQ(r.status, c.expected) << r.error;
        EXPECT_EQ(testsupport::FactOf(data, "IBAN"),
                  c.expected == ChooseResult::Chosen ? "COPY" : "LOADED");
        // Missing is the one result that drops the row. A refused code keeps it, so the entry does
        // not vanish from the list without the user deleting it.
        EXPECT_EQ(codes().size(), c.expected == ChooseResult::Missing ? 0u : 1u)
            << "the row stays unless its file is gone";
        if (SwapStore::IsSafeCode(c.code)) {
            // Choosing neither uses up a copy nor creates a file for one that is gone.
            EXPECT_EQ(fs::exists(SwapStore::CopyFile(dir, c.code)), c.filePresent);
        }
        // Deleting removes the row, and the file only where the code names one in the folder.
        EXPECT_TRUE(SwapStore::Delete(settings.get(), dir, c.code));
        // In the missing cases Choose has already dropped the row, and Delete still reports
        // success when there is nothing left to remove.
        EXPECT_TRUE(codes().empty());
        if (SwapStore::IsSafeCode(c.code)) {
            EXPECT_FALSE(fs::exists(SwapStore::CopyFile(dir, c.code)));
        }
    }
    EXPECT_TRUE(fs::exists(dir.parent_path() / "evil.swap")) << "nothing outside the folder";

    // Something that is there but no file of a copy keeps its row too.
    settings->Execute("INSERT INTO Swap (Code) VALUES ('DIR01')");
    fs::create_directory(SwapStore::CopyFile(dir, "DIR01"));
    // The path exists, so the copy does not count as missing, but a directory cannot be loaded as
    // a database. The result is a failure that keeps the row.
    EXPECT_EQ(SwapStore::Choose(settings.get(), dir, "DIR01", data).status, ChooseResult::Failed);
    EXPECT_EQ(codes(), std::vector<std::string>{"DIR01"});
}

// A name whose code holds letters beyond ASCII saves, lists and comes back.
TEST_F(SwapStoreTest, ANameOfOtherLettersSavesAndComesBack)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "SUMMER"}});
    SaveResult r = save("\xc3\xa9t\xc3\xa9 2025");
    ASSERT_EQ(r.status, SaveResult::Saved) << r.error;
    // The stem takes four characters, the three letters and the 2 of 2025, and the number 01
    // follows. Counting bytes instead would have cut the name after five bytes at most and could
    // split a letter.
    EXPECT_EQ(r.code, "\xc3\x89T\xc3\x89"
                      "201");
    EXPECT_TRUE(fs::is_regular_file(dir / "\xc3\x89T\xc3\x89"
                                          "201.swap"));
    testsupport::MakeStatementDatabase(data, {{"IBAN", "OTHER"}});
    ChooseResult c = SwapStore::Choose(settings.get(), dir, r.code, data);
    ASSERT_EQ(c.status, ChooseResult::Chosen) << c.error;
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "SUMMER");
    EXPECT_EQ(codes(), std::vector<std::string>{r.code});
}

TEST_F(SwapStoreTest, CodesTakeTheLowestFreeNumber)
{
    // Without a settings database there is no list of used numbers, and the fixed text NIL comes
    // back instead of a code.
    EXPECT_EQ(SwapStore::sUniekID(nullptr, "x"), "NIL");
    EXPECT_EQ(SwapStore::sUniekID(settings.get(), "ab"), "AB0001");
    // Fills the numbers 01 to 99 for the stem AB00 with rows alone. No files are made, so the free
    // number is found from the table.
    for (int n = 1; n <= 99; ++n)
        settings->Execute("INSERT INTO Swap (Code) VALUES (?)",
                          {"AB00" + std::string(n < 10 ? "0" : "") + std::to_string(n)});
    // The hyphen is dropped, so "a-b" shares the stem AB00. With 01 to 99 taken the number grows
    // to three digits, giving AB00100.
    EXPECT_EQ(SwapStore::sUniekID(settings.get(), "a-b"), "AB00100");
    settings->Execute("DELETE FROM Swap WHERE Code = 'AB0007'");
    // A gap is filled before the count goes on: 07 is free again and comes before 100.
    EXPECT_EQ(SwapStore::sUniekID(settings.get(), "AB"), "AB0007");
}

TEST_F(SwapStoreTest, SaveCopiesFirstThenListsAndReportsFailures)
{
    // No data set has been created yet, so Save stops before it writes a file or a row.
    EXPECT_EQ(save("NL01").status, SaveResult::NoDatabase);
    EXPECT_TRUE(codes().empty());

    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01FIRST"}}, 2);
    SaveResult a = save("NL01 eerste");
    SaveResult b = save("NL01 tweede");
    ASSERT_EQ(a.status, SaveResult::Saved) << a.error;
    ASSERT_EQ(b.status, SaveResult::Saved) << b.error;
    EXPECT_EQ(a.code, "NL0101");
    // Both names start with NL01 and so share a stem; the row of the first save pushes the second
    // to number 02.
    EXPECT_EQ(b.code, "NL0102");
    EXPECT_EQ(codes(), (std::vector<std::string>{"NL0101", "NL0102"}));
    // The copy has the same bytes as the data set, not just the same contents.
    EXPECT_EQ(platform::ReadFileBytes(dir / "NL0101.swap"), platform::ReadFileBytes(data));
    auto rows = SwapStore::List(settings.get());
    // The full name is kept in the row, since the code holds no more than its first four usable
    // characters.
    EXPECT_EQ(rows[0].IBAN, "NL01 eerste");
    EXPECT_EQ(rows[0].LastDT, "2024-01-01/2024-03-31");
    EXPECT_EQ(rows[0].Datum, "2024-04-01");

    // A copy that cannot be written leaves no row.
    SaveResult c = SwapStore::Save(settings.get(), data, dir / "gone", "NL01", "/", "x");
    // The folder "gone" was never created, so writing the file fails. The row is added after the
    // copy, which is why the list still has two entries.
    EXPECT_EQ(c.status, SaveResult::CopyFailed);
    EXPECT_EQ(codes().size(), 2u);
    // Without the settings database there is no code, so nothing is stored.
    EXPECT_EQ(SwapStore::Save(nullptr, data, dir, "NL01", "/", "x").status, SaveResult::NoSettings);
    // NIL is a valid file name, so Save has to stop on the absent settings itself; otherwise a
    // file would appear that no row lists.
    EXPECT_FALSE(fs::exists(dir / "NIL.swap"));
}

TEST_F(SwapStoreTest, PathLikeNameStaysInsideTheFolder)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01"}});
    SaveResult r = save("/etc/x");
    ASSERT_EQ(r.status, SaveResult::Saved) << r.error;
    EXPECT_EQ(r.code, "ETCX01");
    EXPECT_TRUE(fs::is_regular_file(dir / "ETCX01.swap"));
    EXPECT_EQ(SwapStore::List(settings.get())[0].IBAN, "/etc/x") << "the name itself is kept";
}

TEST_F(SwapStoreTest, ChooseReplacesTheDataSetOrDropsAMissingCopy)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "FIRST"}});
    ASSERT_EQ(save("first").status, SaveResult::Saved);
    testsupport::MakeStatementDatabase(data, {{"IBAN", "SECOND"}});
    ASSERT_EQ(save("second").status, SaveResult::Saved);

    // The data set now holds SECOND, so finding FIRST afterwards proves that the file was
    // replaced. The code is FIRS, from "first", and 01.
    ChooseResult r = SwapStore::Choose(settings.get(), dir, "FIRS01", data);
    ASSERT_EQ(r.status, ChooseResult::Chosen) << r.error;
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "FIRST");
    EXPECT_TRUE(fs::exists(dir / "FIRS01.swap")) << "a chosen copy stays";

    // A copy whose file went away is dropped; the data set stays.
    fs::remove(dir / "SECO01.swap");
    r = SwapStore::Choose(settings.get(), dir, "SECO01", data);
    EXPECT_EQ(r.status, ChooseResult::Missing);
    // Choose drops the row itself once it finds the file gone.
    EXPECT_EQ(codes(), std::vector<std::string>{"FIRS01"});
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "FIRST");

    // A swap file that is no statement database is refused.
    platform::WriteFileBytes(dir / "FIRS01.swap", "not a database");
    r = SwapStore::Choose(settings.get(), dir, "FIRS01", data);
    // The copy is checked before it replaces anything, so the data set from the last successful
    // choice is still there.
    EXPECT_EQ(r.status, ChooseResult::Failed);
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "FIRST");

    // A stored code that would leave the folder is never used as a path.
    testsupport::MakeStatementDatabase(dir.parent_path() / "evil.swap", {{"IBAN", "EVIL"}});
    // Inserted directly, because Save removes the dots and slashes and would never give such a
    // code.
    settings->Execute("INSERT INTO Swap (Code) VALUES ('../evil')");
    r = SwapStore::Choose(settings.get(), dir, "../evil", data);
    EXPECT_EQ(r.status, ChooseResult::UnsafeCode);
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "FIRST");
    EXPECT_EQ(codes(), (std::vector<std::string>{"FIRS01", "../evil"}));
    // Deleting an unsafe code removes its row and leaves files alone, so the user can still clear
    // the entry from the list.
    EXPECT_TRUE(SwapStore::Delete(settings.get(), dir, "../evil"));
    EXPECT_EQ(codes(), std::vector<std::string>{"FIRS01"});
    EXPECT_TRUE(fs::exists(dir.parent_path() / "evil.swap"));
}

// Copies of sets of every page size, the older sets' 4 KiB and the larger
// pages of the sets the program builds now, swap over one another.
TEST_F(SwapStoreTest, CopiesOfEveryPageSizeSwapOverEachOther)
{
    // Opens a new connection for each call, so the figures come from the file that was just
    // swapped in. The amounts run from 1 to the number of entries: 40 entries add up to 40 * 41 /
    // 2 = 820, and 700 to 245350.
    auto count = [&] {
        platform::Database db(data);
        EXPECT_TRUE(db.Connect());
        return db.ScalarText("SELECT count(*) || ' ' || sum(Amt) FROM Transactions").value_or("");
    };
    testsupport::MakeStatementDatabase(data, {{"IBAN", "OLD"}}, 40, "OLD", 4096);
    const SaveResult old = save("OLD set");
    // 65536 bytes is the largest page SQLite allows and 512, used below, the smallest.
    testsupport::MakeStatementDatabase(data, {{"IBAN", "NEW"}}, 700, "NEW", 65536);
    const SaveResult fresh = save("NEW set");
    testsupport::MakeStatementDatabase(data, {{"IBAN", "SMALL"}}, 3, "SMALL", 512);
    const SaveResult small = save("SMALL set");
    ASSERT_EQ(old.status, SaveResult::Saved) << old.error;
    ASSERT_EQ(fresh.status, SaveResult::Saved) << fresh.error;
    ASSERT_EQ(small.status, SaveResult::Saved) << small.error;
    // The data set starts with 512-byte pages and goes to 4096, 65536, 4096, 512 and 65536, so it
    // is replaced by both larger and smaller pages. The old set is chosen twice, which shows that
    // its copy survives being used.
    const std::tuple<std::string, std::string, std::string> turns[] = {
        {old.code, "OLD", "40 820.0"},
        {fresh.code, "NEW", "700 245350.0"},
        {old.code, "OLD", "40 820.0"},
        {small.code, "SMALL", "3 6.0"},
        {fresh.code, "NEW", "700 245350.0"}};
    for (const auto &[code, iban, rows] : turns) {
        SCOPED_TRACE(code);
        const ChooseResult r = SwapStore::Choose(settings.get(), dir, code, data);
        ASSERT_EQ(r.status, ChooseResult::Chosen) << r.error;
        EXPECT_EQ(testsupport::FactOf(data, "IBAN"), iban);
        EXPECT_EQ(count(), rows);
    }
}

TEST_F(SwapStoreTest, ACraftedCopyIsRefusedAndTheDataSetStays)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "FIRST"}});
    ASSERT_EQ(save("first").status, SaveResult::Saved);
    // The whole file is remembered, since a refused copy must not change a single byte, and a look
    // at the IBAN alone would miss smaller changes.
    const std::string before = platform::ReadFileBytes(data);
    for (const auto &c : testsupport::CraftedDatabases()) {
        // The collection also has databases that are not expected to be refused; they do not
        // belong in this test.
        if (!c.refused)
            continue;
        // The row from the save stays while its file is replaced, so the crafted file is reached
        // through an ordinary, valid code.
        fs::remove(dir / "FIRS01.swap");
        c.make(dir / "FIRS01.swap");
        ChooseResult r = SwapStore::Choose(settings.get(), dir, "FIRS01", data);
        EXPECT_EQ(r.status, ChooseResult::Failed) << c.name;
        // Compared inside EXPECT_TRUE so that a failure prints the name of the case and not two
        // binary files.
        EXPECT_TRUE(platform::ReadFileBytes(data) == before) << c.name;
        EXPECT_TRUE(fs::exists(dir / "FIRS01.swap")) << c.name << ": the copy stays";
        EXPECT_EQ(codes(), std::vector<std::string>{"FIRS01"}) << c.name;
    }
}

TEST_F(SwapStoreTest, DeleteRemovesFileAndRow)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "X"}});
    ASSERT_EQ(save("aa").status, SaveResult::Saved);
    ASSERT_EQ(save("aa").status, SaveResult::Saved);
    // "aa" is padded to AA00, so the two saves are AA0001 and AA0002.
    EXPECT_TRUE(SwapStore::Delete(settings.get(), dir, "AA0001"));
    EXPECT_FALSE(fs::exists(dir / "AA0001.swap"));
    EXPECT_EQ(codes(), std::vector<std::string>{"AA0002"});
    // The lowest free number comes back, listed after the remaining row.
    ASSERT_EQ(save("aa").status, SaveResult::Saved);
    // The list follows the order of saving, not the order of the codes: the reused number 01
    // belongs to the newest row.
    EXPECT_EQ(codes(), (std::vector<std::string>{"AA0002", "AA0001"}));
    fs::remove(dir / "AA0002.swap");
    EXPECT_TRUE(SwapStore::Delete(settings.get(), dir, "AA0002")) << "a gone file: row only";
    EXPECT_EQ(codes(), std::vector<std::string>{"AA0001"});
}

// The local day matters around midnight: at 00:30 in a zone two hours ahead of UTC, the UTC date
// is still the day before.
TEST(SwapStoreDay, TodayIsTheLocalDate)
{
    const std::string before = platform::LocalTimeText("%Y-%m-%d");
    const std::string day = SwapStore::Today();
    const std::string after = platform::LocalTimeText("%Y-%m-%d");
    ASSERT_TRUE(std::regex_match(day, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"))) << day;
    // A run across midnight allows either day.
    EXPECT_TRUE(day == before || day == after) << day;
}
