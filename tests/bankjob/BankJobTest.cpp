/*
 * Runs BankJob through imports and exports and checks the files, summary keys and shared state it
 * leaves. An import takes its files from CAMTMT940::fBankFiles, builds a new database at
 * BankJob::BuildFile and replaces data.sqlite only when it has rows to keep, so several tests
 * compare the bytes of data.sqlite before and after. An export takes its target from the same list
 * and its writer from sBANKtype. Scripted readers and writers do the work unless a test sets an
 * empty factory. The list and the action must be set before Run, and for an export the type too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "StatementsTestSupport.h"
#include "bankjob/BankJob.h"
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/ExternalTool.h"
#include "support/StatementDbBuilder.h"

namespace fs = std::filesystem;
using stmttest::script;
using stmttest::statementFile;

namespace {

// Holds what the import tests share: a way to put the job's input into the static state of
// CAMTMT940, and short readers for the summary keys and for whole files.
class BankJobTest : public stmttest::DataFolderTest
{
  protected:
    // Replaces the list instead of adding to it, so a second import in the same test does not see
    // the files of the first. The action READ makes the next Run an import.
    void chooseFiles(const std::vector<fs::path> &files)
    {
        CAMTMT940::fBankFiles.clear();
        for (const auto &f : files)
            CAMTMT940::fBankFiles.emplace_back(f);
        CAMTMT940::sBANKactie.Set("READ");
    }
    std::string key(const std::string &k) { return CAMTMT940::sGetBANKalgemeen(k); }
    std::string fileBytes(const fs::path &p) { return platform::ReadFileBytes(p); }
};

TEST_F(BankJobTest, ReadsFilesInNameOrderAndKeysEach)
{
    // Each scripted row gives account, amount, indicator and booking date. The files are chosen as
    // b, A, c to show the sort, and the dates are out of order, so StartDate and EndDate must come
    // from a real minimum and maximum: both lie in A.xml, the latest in its first row and the
    // earliest in its second.
    chooseFiles({input("b.xml", statementFile("10", {"R;NL02;5.00;DBIT;2024-03-02"})),
                 input("A.xml", statementFile("10", {"R;NL01;10.00;CRDT;2024-03-05",
                                                     "R;NL02;1.25;CRDT;2024-01-31"})),
                 input("c.sta", statementFile("20", {"R;NL01;2.50;DBIT;2024-02-10"}))});
    int timerSwitches = 0;
    BankJob job([&] { ++timerSwitches; });
    job.Run();

    EXPECT_EQ(script().opened, (std::vector<std::string>{"A.xml", "b.xml", "c.sta"}));
    ASSERT_EQ(CAMTMT940::fBankFiles.size(), 3u);
    EXPECT_EQ(CAMTMT940::fBankFiles[0].Name(), "A.xml"); // the list is left sorted
    EXPECT_EQ(key("FILE000"), "A.xml|CAMT|2");
    EXPECT_EQ(key("FILE001"), "b.xml|CAMT|1");
    EXPECT_EQ(key("FILE002"), "c.sta|MT940|1");
    EXPECT_EQ(key("FileCount"), "3");
    // NL01 occurs in two files and NL02 in two, but each account is listed once.
    EXPECT_EQ(key("IBAN"), "NL01 | NL02");
    EXPECT_EQ(key("transactions"), "4");
    EXPECT_EQ(key("Type"), "B");
    EXPECT_EQ(key("Progversion"), "1.3");
    EXPECT_EQ(key("transactionsCdt"), "2");
    EXPECT_EQ(key("transactionsDbt"), "2");
    // Credits are 10.00 + 1.25 = 11.25 and debits 5.00 + 2.50 = 7.50, added across the three
    // files.
    EXPECT_EQ(key("TOTamtCdt"), "11.25");
    EXPECT_EQ(key("TOTamtDbt"), "7.50");
    EXPECT_EQ(key("StartDate"), "2024-01-31");
    EXPECT_EQ(key("EndDate"), "2024-03-05");
    EXPECT_EQ(CAMTMT940::iBANKfileCount, 3);
    EXPECT_EQ(CAMTMT940::iBANKfileCurrent, 3);
    EXPECT_EQ(CAMTMT940::iNTRYcount, 4); // entry numbers run on across files
    // The callback runs once per file in an import, here three times.
    EXPECT_EQ(timerSwitches, 3);
    EXPECT_TRUE(CAMTMT940::bJOBsucceeded);
    EXPECT_TRUE(CAMTMT940::sERROR.Empty());
}

TEST_F(BankJobTest, TotalsUseAPointUnderADecimalCommaLocale)
{
    // setlocale returns null for a locale that is not installed, so the loop stops at the first
    // one that is. If none is, the locale stays as it was and the test still runs its checks
    // before it is marked as skipped.
    const char *locale = nullptr;
    for (const char *name :
         {"nl_NL.UTF-8", "de_DE.UTF-8", "nl_NL.utf8", "de_DE.utf8", "fr_FR.UTF-8"})
        if ((locale = std::setlocale(LC_ALL, name)))
            break;
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1234.45;CRDT;2024-01-01",
                                                     "R;NL01;0.05;CRDT;2024-01-01",
                                                     "R;NL01;0.10;DBIT;2024-01-02"}))});
    BankJob().Run();
    // The locale is process-wide and is put back before the checks, so that neither a failure nor
    // the skip leaves it set for later tests.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(key("TOTamtCdt"), "1234.50");
    EXPECT_EQ(key("TOTamtDbt"), "0.10");
    if (!locale)
        GTEST_SKIP() << "no decimal-comma locale installed; checked under C only";
}

// The bar of an import follows the bytes of all its files: each file counts
// for its share of them, as far as its reader has come (by the bytes it read,
// or else by its entries of those it announced), so it neither stops short
// nor jumps at the end of a file.
TEST_F(BankJobTest, TheImportProgressFollowsTheBytesOfAllItsFiles)
{
    // The scripted reader reports its progress in one of two ways, by entries or by bytes, and
    // both must give the same percentages.
    for (const bool bytesOnly : {false, true}) {
        SCOPED_TRACE(bytesOnly ? "bytes" : "entries");
        const fs::path small = input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01",
                                                                   "R;NL01;2.00;CRDT;2024-01-02"}));
        // The 400 spaces make this file much larger than the other, so a bar that gave each file
        // an equal half would fail.
        const fs::path large =
            input("b.sta",
                  statementFile("20", {"R;NL02;1.00;CRDT;2024-01-03", "R;NL02;2.00;CRDT;2024-01-04",
                                       "R;NL02;3.00;CRDT;2024-01-05",
                                       "R;NL02;4.00;CRDT;2024-01-06" + std::string(400, ' ')}));
        const double a = double(fs::file_size(small)), b = double(fs::file_size(large));
        // Chosen in the wrong order on purpose: the expected values count on a.sta being read
        // first.
        chooseFiles({large, small});
        script().reset();
        script().bytesOnly = bytesOnly;
        std::vector<double> seen;
        script().onRow = [&seen] { seen.push_back(BankJob::ImportPercent()); };
        BankJob().Run();
        // One value per row: two for a.sta, four for b.sta. With a = 100 and b = 500 bytes, the
        // second row would give 100 * 100 / 600 = 16.7 and the third 100 * (100 + 125) / 600 =
        // 37.5. The last is exactly 100.
        const std::vector<double> expected = {50 * a / (a + b),
                                              100 * a / (a + b),
                                              100 * (a + b / 4) / (a + b),
                                              100 * (a + b / 2) / (a + b),
                                              100 * (a + 3 * b / 4) / (a + b),
                                              100};
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t k = 0; k < seen.size(); ++k)
            EXPECT_NEAR(seen[k], expected[k], 1e-9) << k;
        // A negative value tells a caller that there is no import to show, which 0 could not, as
        // an import may stand at 0.
        EXPECT_LT(BankJob::ImportPercent(), 0); // no import runs
    }
}

TEST_F(BankJobTest, SecondFileUnrecognisedEndsTheImportThere)
{
    // The good third file shows that the job stops at the unrecognised one and does not skip over
    // it. What 1.sta brought in is kept and summarised.
    chooseFiles({input("1.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"})),
                 input("2.txt", "not a statement"),
                 input("3.sta", statementFile("20", {"R;NL09;1.00;CRDT;2024-01-01"}))});
    BankJob().Run();
    EXPECT_EQ(script().opened, (std::vector<std::string>{"1.sta"}));
    EXPECT_EQ(CAMTMT940::sBANKtype.Get(), "00");
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    // The current file number counts the file that stopped the import, so it is 2, while FileCount
    // counts only files that were read, so it is 1.
    EXPECT_EQ(CAMTMT940::iBANKfileCurrent, 2);
    EXPECT_EQ(key("FILE000"), "1.sta|MT940|1");
    EXPECT_EQ(key("FILE001"), "");
    EXPECT_EQ(key("FileCount"), "1");
    EXPECT_EQ(key("IBAN"), "NL01");
}

TEST_F(BankJobTest, FirstFileUnrecognisedLeavesTheOldDatabaseAsItWas)
{
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    BankJob().Run();
    const std::string before = fileBytes(dataFile());

    // The length is given because a string made from the bare literal would end at its leading
    // zero byte and leave the file empty.
    chooseFiles({input("a.bin", std::string("\x00\x01\x02", 3)),
                 input("b.sta", statementFile("20", {"R;NL07;1.00;CRDT;2024-01-01"}))});
    // Clears the record of the first import; otherwise its a.sta would still be in the opened list
    // checked below.
    script().reset();
    int timerSwitches = 0;
    BankJob([&] { ++timerSwitches; }).Run();
    EXPECT_TRUE(script().opened.empty());
    EXPECT_EQ(fileBytes(dataFile()), before);
    // The callback also runs when the very first file is refused, so a caller that switches a
    // timer with it gets its one call.
    EXPECT_EQ(timerSwitches, 1);
    EXPECT_TRUE(CAMTMT940::bBANKklaar);
}

TEST_F(BankJobTest, AnImportWithoutRowsKeepsTheLoadedDataSet)
{
    chooseFiles({input("old.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    BankJob().Run();
    ASSERT_EQ(key("FileCount"), "1");
    const std::string before = fileBytes(dataFile());

    // Files without entries, a file whose reader reports a fault and keeps
    // nothing of it, and a reader that fails outright.
    struct Case
    {
        const char *name;
        std::vector<std::string> files;
        std::string errorText, throwOn;
    };
    const Case cases[] = {
        {"no entries", {"x.sta", "y.xml"}, "", ""},
        {"broken file", {"x.sta"}, "Fout in regel 3 van x.sta\n", ""},
        {"failing reader", {"x.sta", "y.xml"}, "", "y.xml"},
    };
    for (const Case &c : cases) {
        std::vector<fs::path> paths;
        // y.xml gets the CAMT code and the others MT940. The empty row list makes files that are
        // recognised but bring no entries.
        for (const std::string &name : c.files)
            paths.push_back(input(name, statementFile(name == "y.xml" ? "10" : "20", {})));
        chooseFiles(paths);
        script().reset();
        // Set after the reset, which would otherwise wipe them. An empty text means that this case
        // does not use that fault.
        script().errorText = c.errorText;
        script().throwOn = c.throwOn;
        BankJob().Run();
        EXPECT_EQ(fileBytes(dataFile()), before) << c.name;
        EXPECT_EQ(key("FILE000"), "old.sta|MT940|1") << c.name;
        EXPECT_EQ(key("IBAN"), "NL01") << c.name;
        EXPECT_FALSE(fs::exists(BankJob::BuildFile().Path())) << c.name;
        // The shared path must name the loaded database again after the job, or later reads would
        // go to a build file that no longer exists.
        EXPECT_EQ(CAMTMT940::fDATAdb.Path(), dataFile()) << c.name;
    }
}

// Amounts an integer SUM of cents cannot hold (two 17-digit amounts add up
// past 64 bits) and one that is infinite: the summary still gives every fact,
// the totals exact, and names what it left out.
TEST_F(BankJobTest, SummaryOfHugeAndInfiniteAmountsKeepsEveryFact)
{
    // In cents the two credits are 9e18 and 1e18. Each fits in a signed 64-bit integer, but their
    // sum of 1e19 is above its limit of about 9.22e18. 1e999 is beyond the range of a double and
    // becomes infinity.
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;90000000000000000.00;CRDT;2024-02-01",
                                                     "R;NL01;10000000000000000.00;CRDT;2024-03-09",
                                                     "R;NL01;1e999;DBIT;2024-01-05",
                                                     "R;NL01;2.50;DBIT;2024-02-02"}))});
    BankJob().Run();
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        // Makes sure that the infinite amount really reached the table; without it the checks
        // below would prove nothing about such a row.
        EXPECT_EQ(db.ScalarText("SELECT count(*) FROM Transactions WHERE Amt > 1e308"), "1");
    }
    EXPECT_EQ(key("transactionsCdt"), "2");
    // The infinite debit counts as an entry and its date even sets StartDate. Only the total
    // leaves it out, which keeps 2.50.
    EXPECT_EQ(key("transactionsDbt"), "2");
    EXPECT_EQ(key("TOTamtCdt"), "100000000000000000.00");
    EXPECT_EQ(key("TOTamtDbt"), "2.50");
    EXPECT_EQ(key("StartDate"), "2024-01-05");
    EXPECT_EQ(key("EndDate"), "2024-03-09");
    const std::string err = CAMTMT940::sERROR.Get();
    EXPECT_NE(err.find("niet in de totalen opgenomen. Aantal: 1"), std::string::npos) << err;
}

// A summary query that fails is said in the job's error text, not dropped.
TEST_F(BankJobTest, AFailingSummaryQueryIsAnErrorOfTheJob)
{
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    // The hook runs while the import has its connection DBbf open, so it changes the table under
    // construction, after the row is in and before the summary is made.
    script().onRow = [] {
        // A table without its date column makes the summary query fail.
        if (!CAMTMT940::DBbf.Execute("ALTER TABLE Transactions RENAME TO Moved; CREATE TABLE "
                                     "Transactions (Amt REAL, CdtDbtInd TEXT, Details TEXT)"))
            ADD_FAILURE() << CAMTMT940::DBbf.ErrorMessage();
    };
    BankJob().Run();
    // The entry count is there although the query failed, while the facts that depend on the query
    // stay empty.
    EXPECT_EQ(key("transactions"), "1");
    EXPECT_EQ(key("transactionsCdt"), "");
    const std::string err = CAMTMT940::sERROR.Get();
    EXPECT_NE(err.find("De samenvatting van de gegevensset kon niet worden gemaakt: "),
              std::string::npos)
        << err;
    // The text of the database is passed on too: it names the column that the query could not
    // find.
    EXPECT_NE(err.find("BookgDt"), std::string::npos) << err;
}

// The summary takes one pass over the rows; its facts are what SQL says of
// them, whatever the rows hold (no indicator, one in lower case, no date, an
// empty one, texts that sort after the digits, a detail amount, no amount).
TEST_F(BankJobTest, TheSummaryIsWhatSqlSaysOfTheRows)
{
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    // The seven rows are added behind the reader's back, next to its own row of 1.00, so the
    // summary has eight rows to cover.
    script().onRow = [] {
        if (!CAMTMT940::DBbf.Execute(
                "INSERT INTO Transactions (Amt, CdtDbtInd, BookgDt, Details, AmtDtlsAmt) VALUES "
                "(2.5, NULL, '2023-12-31', 'false', NULL), (3, 'crdt', NULL, 'false', NULL), "
                "(4, 'CRDT', '2024-13-01', 'true', 7.25), (NULL, 'DBIT', '2024-01-01 ', 'false', "
                "NULL), (5, 'DBIT', '', 'false', NULL), (6, 'CRDT', 'Z', 'false', NULL), "
                "(0.5, 'CRDT', '\xC3\xA9t\xC3\xA9', 'false', NULL)"))
            ADD_FAILURE() << CAMTMT940::DBbf.ErrorMessage();
    };
    BankJob().Run();
    platform::Database db(dataFile());
    ASSERT_TRUE(db.Connect());
    // A NULL result becomes the text NULL, so that it cannot be taken for an empty string, which
    // is a real outcome here.
    const auto sql = [&db](const char *q) { return db.ScalarText(q).value_or("NULL"); };
    // Whatever is not exactly CRDT counts as a debit, so the row without an indicator and the one
    // with crdt do too. That makes four credits and four debits.
    EXPECT_EQ(key("transactionsCdt"),
              sql("SELECT SUM(CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE 0 END) FROM Transactions"));
    EXPECT_EQ(key("transactionsDbt"),
              sql("SELECT SUM(CASE WHEN CdtDbtInd='CRDT' THEN 0 ELSE 1 END) FROM Transactions"));
    EXPECT_EQ(key("StartDate"), sql("SELECT MIN(BookgDt) FROM Transactions"));
    EXPECT_EQ(key("EndDate"), sql("SELECT MAX(BookgDt) FROM Transactions"));
    EXPECT_EQ(key("transactionsCdt"), "4");
    // MIN skips NULL, but an empty text is a value and sorts before all dates. At the other end
    // the first byte of the accented text, C3, sorts after the digits and after Z.
    EXPECT_EQ(key("StartDate"), "");
    EXPECT_EQ(key("EndDate"), "\xC3\xA9t\xC3\xA9");
    // Credits are 1.00 + 7.25 + 6 + 0.5 = 14.75, where the row with Details true counts its detail
    // amount 7.25 and not its 4. Debits are 2.5 + 3 + 5 = 10.50, and the row without an amount
    // adds nothing.
    EXPECT_EQ(key("TOTamtCdt"), "14.75");
    EXPECT_EQ(key("TOTamtDbt"), "10.50");
}

TEST_F(BankJobTest, CancelRollsBackClosesTheConnectionAndKeepsTheLoadedDataSet)
{
    chooseFiles({input("old.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    BankJob().Run();
    const std::string before = fileBytes(dataFile());

    chooseFiles({input("a.sta", statementFile("20", {"R;NL07;1.00;CRDT;2024-01-01",
                                                     "R;NL07;2.00;CRDT;2024-01-02"}))});
    // The flag is a local variable to which CAMTMT940 gets a pointer, so the pointer has to be
    // cleared before the test ends.
    std::atomic<bool> stop{false};
    CAMTMT940::SetStopFlag(&stop);
    script().onRow = [&] {
        stop = true;
        // The rows go into the new database, never into the loaded one.
        EXPECT_EQ(fileBytes(dataFile()), before);
        EXPECT_TRUE(fs::exists(BankJob::BuildFile().Path()));
    };
    // The job is a named object here because Cancelled is asked of it after Run.
    BankJob job;
    job.Run();
    CAMTMT940::SetStopFlag(nullptr);
    EXPECT_TRUE(job.Cancelled());
    EXPECT_FALSE(CAMTMT940::DBbf.IsOpen());
    EXPECT_EQ(fileBytes(dataFile()), before);
    // SQLite may keep a journal, a write-ahead log and a shared memory file beside a database;
    // none of them may outlive the build file.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(BankJob::BuildFile().Path().string() + suffix)) << suffix;
    EXPECT_FALSE(fs::exists(dataFile().string() + "-journal"));
    EXPECT_EQ(key("IBAN"), "NL01");
}

TEST_F(BankJobTest, ADataSetThatCannotBeReplacedStaysAndIsReported)
{
    // A folder in the place of data.sqlite cannot be renamed over.
    fs::create_directories(dataFile() / "blocker");
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    BankJob().Run();
    EXPECT_NE(CAMTMT940::sERROR.Get().find("data.sqlite"), std::string::npos);
    // The rows were read without trouble, but the job has not succeeded until the new database is
    // in its place. The build file is removed all the same.
    EXPECT_FALSE(CAMTMT940::bJOBsucceeded);
    EXPECT_TRUE(fs::exists(dataFile() / "blocker"));
    EXPECT_FALSE(fs::exists(BankJob::BuildFile().Path()));
}

TEST_F(BankJobTest, StaleSideFilesAndAnEarlierBuildAreRemoved)
{
    // What a crash may leave: a journal of the old file and a half-built new one.
    platform::WriteFileBytes(dataFile().string() + "-journal", "stale");
    // The row of crashed.sta marks the old build: if the job went on with that file, the count or
    // the file name checked at the end would differ.
    testsupport::StatementDbBuilder(BankJob::BuildFile().Path())
        .Transactions({"NTRYcount", "FileName"}, {{"1", "crashed.sta"}});
    platform::WriteFileBytes(BankJob::BuildFile().Path().string() + "-journal", "stale");
    chooseFiles({input("a.sta", statementFile("20", {"R;NL01;1.00;CRDT;2024-01-01"}))});
    BankJob().Run();
    // SQLite takes a file of this name for the rollback journal of the database beside it, so an
    // old one must not be left next to the new data.sqlite.
    EXPECT_FALSE(fs::exists(dataFile().string() + "-journal"));
    EXPECT_FALSE(fs::exists(BankJob::BuildFile().Path()));
    EXPECT_FALSE(fs::exists(BankJob::BuildFile().Path().string() + "-journal"));
    EXPECT_EQ(key("transactions"), "1");
    platform::Database db(dataFile());
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM Transactions"), "1");
    EXPECT_EQ(db.ScalarText("SELECT FileName FROM Transactions"), "a.sta");
}

// An empty written text means that the code has no writer: the job must then make no file.
// Otherwise it is the full content that the scripted writer leaves.
struct ExportCase
{
    const char *code;
    const char *written;
};

// Readable and stable in test names and listings (not the struct's raw bytes).
void PrintTo(const ExportCase &c, std::ostream *os)
{
    *os << "code " << c.code;
}

class BankJobExport : public BankJobTest, public ::testing::WithParamInterface<ExportCase>
{
};

TEST_P(BankJobExport, CallsTheWriterOfTheCode)
{
    fs::path target = dataFolder().parent_path() / "out.dat";
    // For an export the list holds one item, the target, where an import finds its sources.
    CAMTMT940::fBankFiles = {platform::FolderItem(target)};
    CAMTMT940::sBANKactie.Set("WRITE");
    CAMTMT940::sBANKtype.Set(GetParam().code);
    // The selected bank shows up in the expected texts CAMT 3 and MT940 3; the other writers leave
    // no trace of it.
    DECLenFUNCT::iBankSELECTED = 3;
    int timerSwitches = 0;
    BankJob([&] { ++timerSwitches; }).Run();
    if (*GetParam().written) {
        EXPECT_EQ(fileBytes(target), GetParam().written);
        EXPECT_EQ(timerSwitches, 1);
        EXPECT_TRUE(CAMTMT940::bJOBsucceeded);
    } else {
        EXPECT_FALSE(fs::exists(target));
        // Without a writer the callback is not called at all, unlike an import, where a refused
        // file still brings one call.
        EXPECT_EQ(timerSwitches, 0);
        EXPECT_FALSE(CAMTMT940::bJOBsucceeded);
    }
    EXPECT_EQ(CAMTMT940::sBANKtype.Get(), GetParam().code); // left for LASTEXPORT
}

INSTANTIATE_TEST_SUITE_P(Codes, BankJobExport,
                         ::testing::Values(ExportCase{"10", "CAMT 3"}, ExportCase{"11", "OFX"},
                                           ExportCase{"20", "MT940 3"}, ExportCase{"95", "XLSX"},
                                           ExportCase{"96", "<html></html>"}, ExportCase{"30", ""},
                                           ExportCase{"00", ""}),
                         [](const auto &info) { return "code" + std::string(info.param.code); });

// The number is padded to at least three digits and never cut, so the thousand-and-first file
// still gets a key of its own.
TEST(BankJobHelpers, FileKeys)
{
    EXPECT_EQ(BankJob::FileKey(0), "FILE000");
    EXPECT_EQ(BankJob::FileKey(7), "FILE007");
    EXPECT_EQ(BankJob::FileKey(999), "FILE999");
    EXPECT_EQ(BankJob::FileKey(1000), "FILE1000");
}

TEST(BankJobHelpers, SortIgnoresCaseAndKeepsEqualNamesInOrder)
{
    // Three names are equal but for case, and their folders are not in order (/y, /z, /y). Only a
    // stable sort by name alone gives them back in this order; one that compared paths would put
    // the two from /y together.
    std::vector<platform::FolderItem> files = {
        platform::FolderItem("/x/b.xml"), platform::FolderItem("/y/A.xml"),
        platform::FolderItem("/x/c.sta"), platform::FolderItem("/z/a.XML"),
        platform::FolderItem("/y/a.xml")};
    BankJob::SortByName(files);
    std::vector<std::string> got;
    for (auto &f : files)
        got.push_back(f.NativePath());
    EXPECT_EQ(got, (std::vector<std::string>{"/y/A.xml", "/z/a.XML", "/y/a.xml", "/x/b.xml",
                                             "/x/c.sta"}));
}

} // namespace

namespace {

// The real CAMT reader through the job: the protocol the job relies on holds.
TEST_F(BankJobTest, RealCamtReaderFollowsTheJobProtocol)
{
    // An empty factory takes away the scripted readers, so the file goes to the program's own CAMT
    // reader.
    CAMTMT940class::SetFactory({});
    chooseFiles({fs::path(SALDIVO_FIXTURES) / "statements" / "two_entries.camt053.xml"});
    BankJob().Run();
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    EXPECT_EQ(key("FILE000"), "two_entries.camt053.xml|CAMT|2");
    EXPECT_EQ(key("IBAN"), "NL91ABNA0417164300");
    EXPECT_EQ(key("transactions"), "2");
    EXPECT_EQ(key("TOTamtCdt"), "1234.50");
    EXPECT_EQ(key("TOTamtDbt"), "0.05");
    EXPECT_EQ(key("StartDate"), "2024-01-31");
    EXPECT_EQ(key("EndDate"), "2024-02-01");
    EXPECT_FALSE(CAMTMT940::DBbf.IsOpen());
}

// A file a real reader refuses for one value keeps nothing of that file, and
// an import of only that file leaves the loaded data set as it was.
TEST_F(BankJobTest, AFileARealReaderRefusesLeavesTheLoadedDataSet)
{
    CAMTMT940class::SetFactory({});
    // A consistent statement: 100.00 plus a credit of 12.50 gives the closing 112.50. The entry is
    // on the fifth line, the line number that the error text must name.
    const std::string mt940 = ":20:X\n:25:NL12BANK0123456789\n:28C:1\n:60F:C240130EUR100,00\n"
                              ":61:2401310131C12,50NTRFREF\n:86:tekst\n:62F:C240131EUR112,50\n";
    chooseFiles({input("good.sta", mt940)});
    BankJob().Run();
    ASSERT_EQ(CAMTMT940::sERROR.Get(), "");
    ASSERT_EQ(key("FILE000"), "good.sta|MT940|1");
    const std::string before = fileBytes(dataFile());

    std::string refused = mt940;
    // The sought text occurs only in the entry line, as the closing line has EUR after 0131.
    // Swapping C for X spoils just the indicator and keeps the length and all other fields.
    refused.replace(refused.find("0131C12"), 7, "0131X12");
    chooseFiles({input("refused.sta", refused)});
    BankJob().Run();
    EXPECT_NE(CAMTMT940::sERROR.Get().find("\"refused.sta\" kon niet worden ingelezen: de "
                                           "aanduiding credit of debet \"X\" op regel 5"),
              std::string::npos)
        << CAMTMT940::sERROR.Get();
    EXPECT_EQ(fileBytes(dataFile()), before);
    EXPECT_EQ(key("FILE000"), "good.sta|MT940|1");
    EXPECT_FALSE(fs::exists(BankJob::BuildFile().Path()));
}

} // namespace

namespace {

TEST_F(BankJobTest, AWriterThatThrowsEndsTheExportAndKeepsTheOldTarget)
{
    fs::path target = dataFolder().parent_path() / "out.xml";
    platform::WriteFileBytes(target, "previous export");
    CAMTMT940::fBankFiles = {platform::FolderItem(target)};
    CAMTMT940::sBANKactie.Set("WRITE");
    CAMTMT940::sBANKtype.Set("10");
    // The scripted writer throws for this file name, with the disk-full text that the job must
    // carry into sERROR.
    script().throwOn = "out.xml";
    BankJob().Run();
    EXPECT_NE(CAMTMT940::sERROR.Get().find("schijf vol bij out.xml"), std::string::npos);
    EXPECT_FALSE(CAMTMT940::bJOBsucceeded);
    EXPECT_EQ(fileBytes(target), "previous export");
    // Counts the regular files beside the target and leaves out folders, such as the data folder
    // itself. One means only the earlier export is there.
    size_t files = 0;
    for (const auto &e : fs::directory_iterator(target.parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u); // no temporary file left beside it
}

} // namespace

namespace {

// An amount of three decimals as integer thousandths: exact, the test's own sum.
int64_t Thousandths(const std::string &amount)
{
    // Without a point the whole text is the integer part: "7" gives 7000. "12.50" has the fraction
    // "50", which is padded to "500" and gives 12500. A fourth decimal would be cut off, so
    // amounts may have three at most.
    const size_t mark = amount.find('.');
    std::string fraction = mark == std::string::npos ? "" : amount.substr(mark + 1);
    fraction.resize(3, '0');
    return std::stoll(amount.substr(0, mark)) * 1000 + std::stoll(fraction);
}

// Thousandths (zero or more) rounded once to cents, half up, as "0.00".
std::string CentsOf(int64_t thousandths)
{
    // Adding 5 before the division rounds half up: 10050 gives 1005 and so "10.05", and 125 gives
    // 13 and so "0.13". This holds only for values of zero or more.
    const long long cents = (thousandths + 5) / 10;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%02lld", cents / 100, cents % 100);
    return text;
}

// SQL's own sum of the stored amounts in exact decimals (the sqlite3
// shell's decimal_sum over the amounts as the column gives them back),
// rounded once to cents; "" without the shell.
std::string ExactSqlSum(const fs::path &database, const std::string &where, const fs::path &out)
{
    const fs::path shell = readertest::FindProgram("sqlite3");
    if (shell.empty())
        return {};
    const std::string sql =
        "SELECT coalesce(decimal_sum(CAST(CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END "
        "AS TEXT)), '0') FROM Transactions WHERE " +
        where;
    // A failing shell returns its output as the result instead of an empty text, so the comparison
    // fails and shows the reason; an empty text would skip the check.
    if (readertest::RunOutside({shell.string(), "-readonly", database.string(), sql}, out) != 0)
        return "sqlite3 failed: " + platform::ReadFileBytes(out);
    std::string sum = platform::ReadFileBytes(out);
    // The shell ends its answer with a line break, which has to go before the text is taken apart
    // as a number.
    while (!sum.empty() && (sum.back() == '\n' || sum.back() == '\r'))
        sum.pop_back();
    // The sum of amounts of at most three decimals has at most three.
    return CentsOf(Thousandths(sum));
}

} // namespace

// The summary's totals add the stored amounts exactly and round once: ten
// credits of 1.005 give 10.05, as SQL's sum in exact decimals does, not the
// 10.00 of each amount rounded to cents first; whatever binary fraction
// holds each amount (2.675 is stored as 2.67499...).
TEST_F(BankJobTest, TheTotalsAddTheAmountsExactlyAndRoundOnce)
{
    // Rounding each amount first would give other totals. Three times 2.675 is 8.025, so 8.03,
    // against 3 * 2.68 = 8.04. The small credits add up to 0.006, so 0.01, though each alone
    // rounds to 0.00.
    const struct
    {
        const char *name;
        std::vector<std::string> credits, debits;
    } cases[] = {
        {"ten of 1.005", std::vector<std::string>(10, "1.005"), {"0.125"}},
        {"one of 1.005", {"1.005"}, {"2.675"}},
        {"2.675 three times", {"2.675", "2.675", "2.675"}, {"0.005", "0.005"}},
        {"thousandths below a cent", {"0.001", "0.001", "0.004"}, {"0.004", "0.001"}},
        {"large and small",
         {"999999999.995", "0.005", "1234567.895", "0.105"},
         {"9999999999.125", "0.375", "12.345"}},
        {"whole cents", {"12.50", "0.10", "0.20"}, {"0.30", "7"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows;
        // The expected totals are kept in integer thousandths, so no binary fraction can creep
        // into the test's own sum.
        int64_t credit = 0, debit = 0;
        for (const std::string &a : c.credits) {
            rows.push_back("R;NL01;" + a + ";CRDT;2024-01-01");
            credit += Thousandths(a);
        }
        for (const std::string &a : c.debits) {
            rows.push_back("R;NL01;" + a + ";DBIT;2024-01-02");
            debit += Thousandths(a);
        }
        // The counter gives each case a file name of its own.
        chooseFiles({input("sums" + std::to_string(++n) + ".sta", statementFile("20", rows))});
        BankJob().Run();
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        EXPECT_EQ(key("TOTamtCdt"), CentsOf(credit));
        EXPECT_EQ(key("TOTamtDbt"), CentsOf(debit));
        const fs::path out = dataFile().parent_path() / "sum.out";
        // Checks the totals a second time, against the rows as stored. The debit condition would
        // pass over rows without an indicator, but each row made above has one.
        for (const auto &[k, where] :
             {std::pair<std::string, std::string>{"TOTamtCdt", "CdtDbtInd='CRDT'"},
              {"TOTamtDbt", "CdtDbtInd<>'CRDT'"}}) {
            const std::string sql = ExactSqlSum(dataFile(), where, out);
            // Without the sqlite3 shell the sum is empty and only the integer check above counts.
            if (!sql.empty()) {
                EXPECT_EQ(key(k), sql) << k;
            }
        }
    }
}
