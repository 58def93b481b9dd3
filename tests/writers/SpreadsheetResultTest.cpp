// The result workbook: ODSwrite's XLSX path read back with openpyxl.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "writers/ODSwrite.h"
#include "writers/SpreadsheetFixtures.h"
#include "writers/SpreadsheetTools.h"
#include "writers/XLSXParts.h"

namespace fs = std::filesystem;
using sheettest::Find;

namespace {

// Fixture for tests that save a workbook and read it back. Each test works in a data folder named
// after itself; write() runs one export into it and leaves the row count in rows_, and filesIn()
// shows what the export left on disk. Tests that expect an exception or a cancel drive ODSwrite
// themselves, because they need the writer or the catch in hand.
class SpreadsheetResultTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!sheettest::HavePythonModule("openpyxl"))
            GTEST_SKIP() << "python3-openpyxl is not installed (scripts/setup)";
        dir_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The part size is a static that outlives the test, so a test that lowers it would split
        // the workbooks of later tests too.
        saved_ = DECLenFUNCT::ISplitSET;
    }
    void TearDown() override { DECLenFUNCT::ISplitSET = saved_; }

    // Uses a new ODSwrite for each call, so rows_ is the count of this export alone. If XLSXcreate
    // throws, the exception passes through and rows_ keeps its earlier value.
    void write(const DatasetRef &ds, const fs::path &target)
    {
        ODSwrite w;
        w.datasetIN = ds;
        w.fODSfileOUT = platform::FolderItem(target);
        w.XLSXcreate();
        rows_ = w.iRowCount.load();
    }

    // Lists one level, folders included. Comparing the whole list therefore also catches leftovers
    // such as a half-written or temporary file, not just a missing workbook.
    std::vector<std::string> filesIn(const fs::path &d)
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(d))
            if (e.path().extension() != ".sqlite")
                names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order; the expected lists are in sorted order.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    int64_t saved_ = 0;
    int64_t rows_ = 0;
};

TEST_F(SpreadsheetResultTest, CellsAreTypedByTheirColumn)
{
    const fs::path target = dir_ / "ExportDetails.xlsx";
    write(sheettest::MixedTable(), target);
    // Data rows without the head: they are sheet rows 2 to 5.
    EXPECT_EQ(rows_, 4);
    EXPECT_EQ(sheettest::XlsxSheets(target), std::vector<std::string>{"Mutaties"});
    const auto cells = sheettest::XlsxCells(target);
    struct Case
    {
        const char *cell;
        const char *expected; // value|kind|number format|bold; "" for no cell
    } cases[] = {
        {"A1", "Nul|s|General|True"},
        {"B1", "Tekst & <kop>|s|General|True"},
        {"G1", "Zes|s|General|True"},
        {"A2", ""}, // type 0: nothing below the head
        {"G2", ""}, // type 6 likewise
        {"B2", "a & <b> \"c\" 'd'|s|General|False"},
        {"C2", "12,50|s|General|False"}, // not a number as a whole: its text, not 12
        {"D2", "2021-03-05|d|yyyy-mm-dd|False"},
        {"E2", "C1|s|General|False"},
        {"F2", "7.0|n|#,##0|False"},
        {"B3", ""},
        {"C3", ""},
        {"D3", ""},
        {"F3", ""},                           // empty cells stay empty
        {"C4", "letters|s|General|False"},    // not 0
        {"D4", "geen datum|s|General|False"}, // no date: its text, not 1900-01-01
        {"F4", "1.234e-05|n|#,##0|False"},    // the exponent counts
        {"C5", "-1234.5|n|#,##0.00|False"},
        {"D5", "2024-02-29|d|yyyy-mm-dd|False"}, // a date-time writes its day
        {"F5", "-3.0|n|#,##0|False"},
        {"B5", "bad ( utf|s|General|False"}, // bad UTF-8 bytes go, the rest stays
    };
    for (const Case &c : cases) {
        // The bar after the cell name ends it, so that a search for A1 cannot hit the line of A10.
        const std::string line = Find(cells, std::string("Mutaties|") + c.cell + "|");
        if (std::string(c.expected).empty())
            EXPECT_EQ(line, "") << c.cell;
        else
            EXPECT_EQ(line, std::string("Mutaties|") + c.cell + "|" + c.expected) << c.cell;
    }
    // Line breaks and tabs stay, CR in the file's own escape (openpyxl shows
    // it as stored, Excel and LibreOffice decode it); the controls XML cannot
    // hold go, as they do from the package.
    EXPECT_EQ(Find(cells, "Mutaties|B4|"), "Mutaties|B4|r1_x000D_\\nr2\\tt|s|General|False");
}

// A cell of an XLSX sheet holds at most 32767 characters. The text has 40000 characters of two
// bytes each, so the cut must fall at 2 * 32767 = 65534 bytes; a cut counted in bytes would leave
// about half the characters.
TEST_F(SpreadsheetResultTest, ALongTextIsCutNotDropped)
{
    auto ds = std::make_shared<Dataset>();
    ds->AddHead("Lang", 1);
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "\xC3\xA9"; // é: characters count, not bytes
    ds->AddCell(text, 1, 1);
    const fs::path target = dir_ / "lang.xlsx";
    write(ds, target);
    const std::string line = Find(sheettest::XlsxCells(target), "Mutaties|A2|");
    const std::string expected = "Mutaties|A2|" + text.substr(0, 2 * 32767) + "|s|General|False";
    EXPECT_EQ(line.size(), expected.size());
    // EXPECT_EQ on the strings themselves would print both of them, some 65000 bytes each, on a
    // mismatch.
    EXPECT_TRUE(line == expected);
}

TEST_F(SpreadsheetResultTest, EmptyAndColumnlessTablesGiveAnEmptySheetAtTheTarget)
{
    auto heads = std::make_shared<Dataset>();
    heads->AddHead("A", 1);
    auto columnless = std::make_shared<Dataset>();
    columnless->sData = {"x", "y"}; // cells without columns: no rows, no division by 0
    for (const DatasetRef &ds : {std::make_shared<Dataset>(), heads, columnless}) {
        const fs::path target = dir_ / "leeg.xlsx";
        // The three tables share one target; without this the workbook of the previous round could
        // pass for the new one.
        fs::remove(target);
        write(ds, target);
        EXPECT_EQ(rows_, 0);
        EXPECT_EQ(sheettest::XlsxSheets(target), std::vector<std::string>{"Mutaties"});
        // This holds for the table with a head too: without data rows the head is not written
        // either.
        EXPECT_TRUE(sheettest::XlsxCells(target).empty());
    }
}

// A part is closed as soon as it holds ISplitSET whole rows, and closing it starts the next one.
// So 3 rows give a full part and an empty one, while 2 rows stay in one workbook under the
// target's own name. Whole rows are what counts: 3 rows with the last cell missing are 5 cells in
// 2 columns, 2 whole rows, so nothing is split although the row count is 3.
TEST_F(SpreadsheetResultTest, PartsAboveTheSplitSize)
{
    DECLenFUNCT::ISplitSET = 3;
    struct Case
    {
        int rows;
        bool shortLast; // the last row lacks its last cell
        std::vector<std::string> files;
        std::vector<int> rowsPerPart; // data rows of each file in order
    } cases[] = {
        {2, false, {"list.xlsx"}, {2}},
        {3, false, {"list_001.XLSX", "list_002.XLSX"}, {3, 0}},
        {6, false, {"list_001.XLSX", "list_002.XLSX", "list_003.XLSX"}, {3, 3, 0}},
        {7, false, {"list_001.XLSX", "list_002.XLSX", "list_003.XLSX"}, {3, 3, 1}},
        {4, true, {"list_001.XLSX", "list_002.XLSX"}, {3, 1}},
        {3, true, {"list.xlsx"}, {3}}, // two whole rows and a short one: no full part
    };
    for (const Case &c : cases) {
        // The "s" keeps the two cases of 3 rows in separate folders, so that filesIn() sees the
        // files of one case.
        const fs::path d = dir_ / ("rows" + std::to_string(c.rows) + (c.shortLast ? "s" : ""));
        fs::create_directories(d);
        auto ds = std::make_shared<Dataset>();
        ds->AddHead("Nr", 5);
        ds->AddHead("Naam", 1);
        for (int r = 1; r <= c.rows; ++r) {
            ds->AddCell(std::to_string(r), r, 1);
            if (!(c.shortLast && r == c.rows))
                ds->AddCell("n" + std::to_string(r), r, 2);
        }
        write(ds, d / "list.xlsx");
        EXPECT_EQ(rows_, c.rows);
        // Stops here on a difference, as the loop below opens the files by these names.
        ASSERT_EQ(filesIn(d), c.files) << c.rows;
        // The number expected in the first data row of the current part; it runs on across parts.
        int next = 1;
        for (size_t p = 0; p < c.files.size(); ++p) {
            const auto cells = sheettest::XlsxCells(d / c.files[p]);
            if (c.rowsPerPart[p] == 0) {
                EXPECT_TRUE(cells.empty()) << c.files[p]; // not even a header row
                continue;
            }
            EXPECT_EQ(Find(cells, "Mutaties|A1|"), "Mutaties|A1|Nr|s|General|True") << c.files[p];
            // Checks the last data row of the part. For 7 rows, part 2 starts with next = 4, so A4
            // must hold 4 + 3 - 1 = 6, read back as "6.0".
            EXPECT_EQ(Find(cells, "Mutaties|A" + std::to_string(c.rowsPerPart[p] + 1) + "|"),
                      "Mutaties|A" + std::to_string(c.rowsPerPart[p] + 1) + "|" +
                          std::to_string(next + c.rowsPerPart[p] - 1) + ".0|n|#,##0|False");
            EXPECT_EQ(Find(cells, "Mutaties|A" + std::to_string(c.rowsPerPart[p] + 2) + "|"), "");
            next += c.rowsPerPart[p];
        }
    }
}

// The first ".xlsx" in the name, in any case, is the one taken out, not the last:
// "list.XLSX.backup.xlsx" keeps its ending before the number. The number is padded to three digits
// and grows beyond that, as with 1000.
TEST(SpreadsheetParts, PartNames)
{
    struct Case
    {
        const char *target;
        int64_t n;
        const char *name;
    } cases[] = {
        {"ExportDetails.xlsx", 1, "ExportDetails_001.XLSX"},
        {"list.XLSX.backup.xlsx", 2, "list.backup.xlsx_002.XLSX"},
        {"report", 3, "report_003.XLSX"},
        {"Report.Xlsx", 1000, "Report_1000.XLSX"},
        {"ééé.xlsx", 12, "ééé_012.XLSX"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XLSXParts::PartName(c.target, c.n), c.name) << c.target;
}

// Number reads the longest numeric start of the text and gives 0 where there is none, or where the
// result is not finite: "2E3x" is 2000, "1e999" is 0. A reader that followed the Dutch locale
// would take "12,50" as 12.5 and "12.50" as 12.
TEST(SpreadsheetParts, NumbersAreReadWithoutTheLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "nl_NL.UTF-8"); // when present: it must change nothing
    struct Case
    {
        const char *text;
        double value;
    } cases[] = {
        {"12,50", 12},  {"12.50", 12.5}, {"1.234e-05", 1.234e-05},
        {"-3", -3},     {" 7 ", 7},      {"letters", 0},
        {"", 0},        {"inf", 0},      {"nan", 0},
        {"1e999", 0},   {"&h10", 0},     {"-", 0},
        {"2E3x", 2000}, {".5", 0.5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XLSXParts::Number(c.text), c.value) << c.text;
    std::setlocale(LC_ALL, before.c_str());
}

TEST_F(SpreadsheetResultTest, AFailedSaveNamesTheFileAndKeepsTheOldTarget)
{
    const fs::path d = dir_ / "alleen-lezen";
    fs::create_directories(d);
    const fs::path target = d / "ExportDetails.xlsx";
    {
        std::ofstream(target) << "oud";
    }
    // The folder can still be listed and entered, but no file can be created or replaced in it.
    fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(d.c_str(), W_OK) == 0) {
        fs::permissions(d, fs::perms::owner_all);
        GTEST_SKIP() << "running as a user that writes into read-only folders";
    }
    ODSwrite w;
    w.datasetIN = sheettest::MixedTable();
    w.fODSfileOUT = platform::FolderItem(target);
    try {
        w.XLSXcreate();
        ADD_FAILURE() << "no error";
    } catch (const platform::IOException &e) {
        EXPECT_NE(std::string(e.what()).find("Het bestand kon niet worden opgeslagen"),
                  std::string::npos);
        EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos);
    }
    // Write permission has to come back before the files in the folder can be removed again.
    fs::permissions(d, fs::perms::owner_all);
    EXPECT_EQ(filesIn(d), std::vector<std::string>{"ExportDetails.xlsx"});
    std::ifstream in(target);
    std::string old;
    in >> old;
    EXPECT_EQ(old, "oud");
}

// A full disk, whoever runs the test: a file-size limit makes the writes of
// the new workbook fail while the old target stays as it is.
TEST_F(SpreadsheetResultTest, AFullDiskNamesTheFileAndKeepsTheOldTarget)
{
    const fs::path target = dir_ / "ExportDetails.xlsx";
    {
        std::ofstream(target) << "oud";
    }
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, the write
    // fails with an error that the writer can report.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Lowers the soft limit and leaves the hard one, so that the old value can be set again
    // without privileges.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept and checked after the limit is lifted: the limit holds for the whole
    // process, and an ASSERT that returned earlier would leave it in force.
    std::string message;
    bool failed = false;
    try {
        ODSwrite w;
        w.datasetIN = sheettest::MixedTable();
        w.fODSfileOUT = platform::FolderItem(target);
        w.XLSXcreate();
    } catch (const platform::IOException &e) {
        failed = true;
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Comes after the limit is restored; in the other order a large write in between could end the
    // process.
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(failed) << "no error";
    EXPECT_NE(message.find("Het bestand kon niet worden opgeslagen"), std::string::npos) << message;
    EXPECT_NE(message.find(target.string()), std::string::npos) << message;
    EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"ExportDetails.xlsx"});
    std::ifstream in(target);
    std::string old;
    in >> old;
    EXPECT_EQ(old, "oud");
}

// Three targets that fail for different reasons: a folder that does not exist, a folder in the
// place of the file, and a file in the place of the folder.
TEST_F(SpreadsheetResultTest, AFolderThatCannotTakeTheFileGivesTheMessage)
{
    fs::create_directories(dir_ / "map.xlsx" / "inhoud"); // the target is a folder
    {
        std::ofstream(dir_ / "bestand") << "oud"; // the target's folder is a file
    }
    for (const fs::path &target :
         {dir_ / "ontbreekt" / "x.xlsx", dir_ / "map.xlsx", dir_ / "bestand" / "x.xlsx"}) {
        ODSwrite w;
        w.datasetIN = sheettest::MixedTable();
        w.fODSfileOUT = platform::FolderItem(target);
        try {
            w.XLSXcreate();
            ADD_FAILURE() << "no error for " << target;
        } catch (const platform::IOException &e) {
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
            // rfind from position 0 gives 0 just when the message starts with this text.
            EXPECT_EQ(std::string(e.what()).rfind("Het bestand kon niet worden opgeslagen", 0), 0u)
                << e.what();
        }
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "map.xlsx" / "inhoud"));
    // "ontbreekt" is not in the list: the export does not create a missing target folder.
    EXPECT_EQ(filesIn(dir_), (std::vector<std::string>{"bestand", "map.xlsx"}));
    std::ifstream in(dir_ / "bestand");
    std::string old;
    in >> old;
    EXPECT_EQ(old, "oud");
}

// Raises the stop request while the header of the second part is written.
class StopAtSecondHeader : public Dataset
{
  public:
    // Holds a reference, so the flag must outlive the data set.
    explicit StopAtSecondHeader(std::atomic<bool> &stop) : stop_(stop) {}
    const std::string &GetHead(int64_t col) const override
    {
        // Counts requests for the first column's head, which stands for one header each; the count
        // goes up before the comparison, so the second header raises the flag.
        if (col == 1 && ++calls_ == 2)
            stop_ = true;
        return Dataset::GetHead(col);
    }

  private:
    std::atomic<bool> &stop_;
    mutable int calls_ = 0;
};

// With parts of 2 rows, rows 1 and 2 are saved as part 1. The header of part 2 raises the flag,
// and the export ends with the count at 3, the row it had begun. Part 2 must leave no file.
TEST_F(SpreadsheetResultTest, ACancelKeepsThePartsSavedBefore)
{
    DECLenFUNCT::ISplitSET = 2;
    std::atomic<bool> stop{false};
    auto ds = std::make_shared<StopAtSecondHeader>(stop);
    ds->AddHead("Nr", 5);
    for (int r = 1; r <= 5; ++r)
        ds->AddCell(std::to_string(r), r, 1);
    ODSwrite w;
    w.SetStopFlag(&stop);
    w.datasetIN = ds;
    w.fODSfileOUT = platform::FolderItem(dir_ / "lijst.xlsx");
    EXPECT_THROW(w.XLSXcreate(), CAMTMT940::JobCancelled);
    EXPECT_EQ(w.iRowCount.load(), 3);
    EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"lijst_001.XLSX"});
    EXPECT_EQ(Find(sheettest::XlsxCells(dir_ / "lijst_001.XLSX"), "Mutaties|A3|"),
              "Mutaties|A3|2.0|n|#,##0|False");
}

// An XLSX sheet has at most 16384 columns; this table has one more.
TEST_F(SpreadsheetResultTest, TooManyColumnsIsRefused)
{
    auto ds = std::make_shared<Dataset>();
    for (int c = 0; c < 16385; ++c)
        ds->AddHead("c", 1);
    // Gives the table a row; a table without rows is saved as an empty sheet.
    ds->AddCell("x", 1, 1);
    ODSwrite w;
    w.datasetIN = ds;
    w.fODSfileOUT = platform::FolderItem(dir_ / "breed.xlsx");
    EXPECT_THROW(w.XLSXcreate(), platform::RuntimeException);
    EXPECT_FALSE(fs::exists(dir_ / "breed.xlsx"));
}

TEST_F(SpreadsheetResultTest, TheSheetIsTheSameUnderADecimalCommaLocale)
{
    // Returns the raw XML of the sheet, as a parsed value would hide how the number was written.
    auto sheetXml = [&](const char *name) {
        const fs::path target = dir_ / name;
        write(sheettest::MixedTable(), target);
        return sheettest::ZipMember(target, "xl/worksheets/sheet1.xml");
    };
    const std::string c = sheetXml("c.xlsx");
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "nl_NL.UTF-8"))
        GTEST_SKIP() << "nl_NL.UTF-8 is not installed";
    const std::string nl = sheetXml("nl.xlsx");
    // Put back before the ASSERT, which would leave the test early and the locale changed.
    std::setlocale(LC_ALL, before.c_str());
    // Two empty members would compare as equal.
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(nl, c);
    // Equal sheets could still both be wrong, so the decimal point is checked by itself.
    EXPECT_NE(c.find("<v>-1234.5</v>"), std::string::npos);
}

} // namespace
