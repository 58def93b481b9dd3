// A result list that reads its rows when shown is saved from its query as the
// rows come: the same workbooks and packages as its cells held in memory, the
// split included; and cells that a number or date column holds but that are
// no number or no date keep their text in both formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "shared/DECLenFUNCT.h"
#include "shared/LazyDataset.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "writers/ODSwrite.h"
#include "writers/SpreadsheetTools.h"
#include "writers/XLSXParts.h"

namespace fs = std::filesystem;
using sheettest::Find;
using testsupport::Cell;

namespace {

// Each test works in its own folder, named after the running test. The split size lives in a
// static member, so it outlasts a test; it is saved before the body and put back afterwards,
// otherwise a split of 10 set here would also cut the workbooks of later tests.
class SpreadsheetStreamTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        saved_ = DECLenFUNCT::ISplitSET;
    }
    void TearDown() override { DECLenFUNCT::ISplitSET = saved_; }

    // rows bookings of the kinds a list shows: texts, dates, signed amounts,
    // an empty cell and a NULL among them.
    std::shared_ptr<LazyDataset> lazyList(int rows)
    {
        testsupport::StatementDbBuilder db(dir_ / "data.sqlite");
        testsupport::Rows r;
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            // Row 7, for example, becomes NL01BANK, 2024-01-17, 7.25, CRDT and an empty
            // description, since 7 is a multiple of 7. The day runs from 10 to 28, so it has two
            // digits and exists in January. The ampersand and angle brackets in the other
            // descriptions are characters that XML content cannot hold unescaped.
            r.push_back({"NL0" + std::to_string(i % 3) + "BANK",
                         "2024-01-" + std::to_string(10 + i % 19),
                         i % 5 == 0 ? Cell() : Cell(std::to_string(i) + ".25"),
                         i % 2 ? "CRDT" : "DBIT", i % 7 == 0 ? "" : "omschrijving & <" + n + ">"});
        }
        db.Transactions({"StmtIBAN", "BookgDt", "Amt", "CdtDbtInd", "Ustrd"}, r);
        LazyDataset::Query q;
        q.file = dir_ / "data.sqlite";
        // The sign comes from the query, not from the stored amount: row 7 is a credit and gives
        // 7.25, row 2 is a debit and gives -2.25. A NULL amount stays NULL on both branches.
        q.columns = "StmtIBAN, BookgDt, CASE WHEN CdtDbtInd = 'CRDT' THEN Amt ELSE -Amt END AS "
                    "Amount, Ustrd, rowid AS Nr";
        q.from = " FROM Transactions";
        // Dates and accounts repeat: rows 0 and 57 are both NL00BANK on 2024-01-10. The rowid
        // breaks such ties, so that reading the query again gives the rows in the same order.
        q.order = " ORDER BY BookgDt, StmtIBAN, rowid";
        // One type for each selected column, in the same order: text, date, amount, text, count. A
        // column added to the query needs its type at the same place here.
        q.types = {1, 3, 2, 1, 5};
        std::string error;
        std::shared_ptr<LazyDataset> ds = LazyDataset::Open(q, &error);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is only
        // reported here with its message. The callers must check the pointer themselves before
        // they use it.
        EXPECT_TRUE(ds) << error;
        return ds;
    }

    // Each save gets a new writer, so no count or setting carries over from the one before. The
    // row count is read only after XLSXcreate has returned, when it is final.
    static void writeXlsx(const DatasetRef &ds, const fs::path &target, int64_t *rows = nullptr)
    {
        ODSwrite w;
        w.datasetIN = ds;
        w.fODSfileOUT = platform::FolderItem(target);
        w.XLSXcreate();
        if (rows)
            *rows = w.iRowCount.load();
    }

    // The default for tableRows is far above the row counts used here, so without the argument all
    // rows land in one table.
    static void writeOds(const DatasetRef &ds, const fs::path &target, int64_t tableRows = 999999)
    {
        ODSwrite w;
        w.datasetIN = ds;
        w.fODSfileOUT = platform::FolderItem(target);
        w.spoolAbove = 0;
        w.tableRows = tableRows;
        w.maakODSbestand();
    }

    // The database stands in the same folder as some of the targets and is left out. A directory
    // iterator gives names in no fixed order; sorting makes two lists comparable and lets
    // files.back() stand for the last part.
    std::vector<std::string> filesIn(const fs::path &d)
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(d))
            if (e.path().extension() != ".sqlite")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    int64_t saved_ = 0;
};

TEST_F(SpreadsheetStreamTest, ALazyListGivesTheFilesOfItsHeldCells)
{
    const std::shared_ptr<LazyDataset> lazy = lazyList(23);
    ASSERT_TRUE(lazy);
    // The held copy is the yardstick: it has the same cells, but the writer does not have to fetch
    // them from the query. The check on Lazy() matters, since comparing two lazy lists would prove
    // nothing about the difference.
    const DatasetRef held = HeldCells(lazy);
    ASSERT_TRUE(held && !held->Lazy());
    ASSERT_EQ(held->rowcount, 23);

    // The package's content part, whole and split into tables of 5 rows
    // (the last table full: an empty one follows), byte for byte.
    for (const int64_t tableRows : {int64_t(999999), int64_t(5), int64_t(23)}) {
        const fs::path a = dir_ / "ods" / ("lazy" + std::to_string(tableRows) + ".ods"),
                       b = dir_ / "ods" / ("held" + std::to_string(tableRows) + ".ods");
        fs::create_directories(a.parent_path());
        writeOds(lazy, a, tableRows);
        writeOds(held, b, tableRows);
        const std::string content = sheettest::ZipMember(a, "content.xml");
        // Two empty strings would also be equal, so without this check the comparison below could
        // pass with no content at all.
        EXPECT_FALSE(content.empty());
        // A plain truth check keeps a failure readable: it prints the table size instead of two
        // complete XML texts.
        EXPECT_TRUE(content == sheettest::ZipMember(b, "content.xml")) << tableRows;
        if (sheettest::HavePythonModule("odf") && tableRows == 5) {
            const auto cells = sheettest::OdsCells(a);
            EXPECT_EQ(cells, sheettest::OdsCells(b));
            EXPECT_NE(Find(cells, "Blad5|"), "") << "the fifth table holds rows 21 to 23";
        }
    }

    // The workbooks, at the split and without it.
    if (!sheettest::HavePythonModule("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/setup)";
    // With 23 rows, a split of 500000 gives one file, 10 gives three files of 10, 10 and 3 rows,
    // and 23 gives a full file followed by one without rows. Each split has its own pair of
    // folders, so filesIn sees the parts of one save only, and both saves use the same file name
    // so that the part names can be compared.
    for (const int64_t split : {int64_t(500000), int64_t(10), int64_t(23)}) {
        DECLenFUNCT::ISplitSET = split;
        const fs::path a = dir_ / ("lazy" + std::to_string(split)),
                       b = dir_ / ("held" + std::to_string(split));
        fs::create_directories(a);
        fs::create_directories(b);
        int64_t rowsA = 0, rowsB = 0;
        writeXlsx(lazy, a / "lijst.xlsx", &rowsA);
        writeXlsx(held, b / "lijst.xlsx", &rowsB);
        // The count covers all parts together: at a split of 10 it is still 23, not the 3 rows of
        // the last file.
        EXPECT_EQ(rowsA, 23);
        EXPECT_EQ(rowsB, 23);
        const std::vector<std::string> files = filesIn(a);
        ASSERT_EQ(files, filesIn(b)) << split;
        EXPECT_EQ(files.size(), split == 10 ? 3u : split == 23 ? 2u : 1u) << split;
        for (const std::string &f : files) {
            const auto cells = sheettest::XlsxCells(a / f);
            // 23 rows split at 23: a full part, then one without rows.
            EXPECT_EQ(cells.empty(), split == 23 && f == files.back()) << f;
            EXPECT_EQ(cells, sheettest::XlsxCells(b / f)) << f;
        }
    }
}

TEST_F(SpreadsheetStreamTest, AStopEndsTheSaveOfALazyListAndKeepsTheOldTarget)
{
    const std::shared_ptr<LazyDataset> lazy = lazyList(600);
    ASSERT_TRUE(lazy);
    for (const bool ods : {false, true}) {
        const fs::path target = dir_ / (ods ? "lijst.ods" : "lijst.xlsx");
        // The temporary stream closes at the end of this statement, so the old text is on disk
        // before the save starts.
        std::ofstream(target) << "oud";
        ODSwrite w;
        w.datasetIN = lazy;
        w.fODSfileOUT = platform::FolderItem(target);
        // The flag is already set when the save begins, so the outcome does not depend on timing:
        // both formats must throw before a row is counted.
        std::atomic<bool> stop{true};
        w.SetStopFlag(&stop);
        if (ods)
            EXPECT_THROW(w.maakODSbestand(), CAMTMT940::JobCancelled);
        else
            EXPECT_THROW(w.XLSXcreate(), CAMTMT940::JobCancelled);
        EXPECT_EQ(w.iRowCount.load(), 0);
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "oud");
    }
    // Only the two old targets may remain beside the database; a partial or temporary file left
    // behind by a cancelled save would show up as an extra name.
    EXPECT_EQ(filesIn(dir_), (std::vector<std::string>{"lijst.ods", "lijst.xlsx"}));
}

// Texts a number or date column may hold in a foreign data set or a query's
// result, and how each format keeps them.
struct OddCell
{
    const char *text;
    int type;             // 2 amount, 3 date, 5 count
    const char *xlsx;     // openpyxl: value|kind|number format
    const char *odsType;  // python3-odf: value type
    const char *odsValue; // its value attribute ("" for a text cell)
};

// The position in this table is also the column: entry 0 is column A, entry 18 column S. The CSV
// checks below rely on this order too, and the single-letter addresses allow at most 26 entries.
// Days before 1900-03-01 are text in a workbook, whose day count includes a 29 February 1900 that
// never existed, but remain real dates in the other format. For 1e300 the empty last field means
// that its value is not compared.
const OddCell kOddCells[] = {
    {"0001-01-01", 3, "0001-01-01|s|General", "date", "0001-01-01"},
    {"1899-12-31", 3, "1899-12-31|s|General", "date", "1899-12-31"},
    {"1900-02-28", 3, "1900-02-28|s|General", "date", "1900-02-28"},
    {"1900-02-29", 3, "1900-02-29|s|General", "string", ""}, // 1900 has no 29 February
    {"1900-03-01", 3, "1900-03-01|d|yyyy-mm-dd", "date", "1900-03-01"},
    {"2024-02-30", 3, "2024-02-30|s|General", "string", ""},
    {"2024-3-5", 3, "2024-3-5|s|General", "string", ""},
    {"9999-12-31", 3, "9999-12-31|d|yyyy-mm-dd", "date", "9999-12-31"},
    {"0001-01-01T10:00:00", 3, "0001-01-01|s|General", "date", "0001-01-01"},
    {"inf", 2, "inf|s|General", "string", ""},
    {"-Inf", 2, "-Inf|s|General", "string", ""},
    {"NaN", 2, "NaN|s|General", "string", ""},
    {"1e999", 2, "1e999|s|General", "string", ""},
    {"12abc", 2, "12abc|s|General", "string", ""},
    {"&h10", 5, "&h10|s|General", "string", ""},
    {"1e300", 2, "1e+300|n|#,##0.00", "float", ""},
    {" 7 ", 5, "7.0|n|#,##0", "float", "7"},
    {"+5", 5, "5.0|n|#,##0", "float", "5"},
    {"-0.5", 2, "-0.5|n|#,##0.00", "float", "-0.50"},
};

TEST_F(SpreadsheetStreamTest, ANumberOrDateThatIsNoneKeepsItsText)
{
    auto ds = std::make_shared<Dataset>();
    for (size_t i = 0; i < std::size(kOddCells); ++i)
        ds->AddHead("K" + std::to_string(i), kOddCells[i].type);
    // All texts go into one row, each in its own column; columns count from 1 here, while the
    // table counts from 0.
    for (size_t i = 0; i < std::size(kOddCells); ++i)
        ds->AddCell(kOddCells[i].text, 1, int64_t(i + 1));

    if (sheettest::HavePythonModule("openpyxl")) {
        const fs::path xlsx = dir_ / "vreemd.xlsx";
        writeXlsx(ds, xlsx);
        const auto cells = sheettest::XlsxCells(xlsx);
        for (size_t i = 0; i < std::size(kOddCells); ++i) {
            // The data row is row 2 of the sheet. Entry 4 is thus looked up as "Mutaties|E2|" and
            // must read "Mutaties|E2|1900-03-01|d|yyyy-mm-dd|False".
            const std::string at = "Mutaties|" + std::string(1, char('A' + i)) + "2|";
            EXPECT_EQ(Find(cells, at), at + kOddCells[i].xlsx + "|False") << kOddCells[i].text;
        }
        if (sheettest::HaveProgram("soffice")) {
            // LibreOffice shows the texts as they stand, not a day of 1899.
            const std::string csv = sheettest::LibreOfficeCsv({xlsx}, dir_ / "csv")[0];
            // The leading line break ties the match to the start of a row, and the run of commas
            // proves that the texts stand in adjacent columns. The ninth text has lost its time of
            // day.
            EXPECT_NE(csv.find("\n0001-01-01,1899-12-31,1900-02-28,1900-02-29,1900-03-01,"
                               "2024-02-30,2024-3-5,9999-12-31,0001-01-01,inf,-Inf,NaN,1e999,"
                               "12abc,&h10,"),
                      std::string::npos)
                << csv;
        }
    }
    const fs::path ods = dir_ / "vreemd.ods";
    writeOds(ds, ods);
    if (sheettest::HaveProgram("soffice")) {
        // The texts as they stand, where the package once held 0 or nothing.
        const std::string csv = sheettest::LibreOfficeCsv({ods}, dir_ / "csv-ods")[0];
        EXPECT_NE(csv.find(",1900-02-29,"), std::string::npos) << csv;
        EXPECT_NE(csv.find(",2024-02-30,2024-3-5,"), std::string::npos) << csv;
        EXPECT_NE(csv.find(",inf,-Inf,NaN,1e999,12abc,&h10,"), std::string::npos) << csv;
    }
    if (sheettest::HavePythonModule("odf")) {
        const auto cells = sheettest::OdsCells(ods);
        for (size_t i = 0; i < std::size(kOddCells); ++i) {
            const OddCell &c = kOddCells[i];
            // Rows and columns count from 0 in these keys, so the data row is 1 and the column is
            // the table index: entry 3 gives "Blad1|1|3|string||1900-02-29".
            const std::string line = Find(cells, "Blad1|1|" + std::to_string(i) + "|");
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix. A cell that was not found gives no match and fails as well.
            EXPECT_EQ(line.rfind("Blad1|1|" + std::to_string(i) + "|" + c.odsType + "|", 0), 0u)
                << c.text << ": " << line;
            if (std::string(c.odsType) == "string") {
                EXPECT_EQ(line, "Blad1|1|" + std::to_string(i) + "|string||" + c.text);
            } else if (*c.odsValue) {
                EXPECT_NE(line.find(std::string("|") + c.odsValue + "|"), std::string::npos)
                    << c.text << ": " << line;
            }
        }
    }
}

TEST(SpreadsheetParts, WholeNumbersAndWorkbookDates)
{
    // A text counts as a number only if all of it is one; decimals are fine. Spaces around it and
    // a single plus sign are accepted, but trailing letters, a decimal comma, hexadecimal,
    // infinities and a value too large for a double, such as 1e999, are not.
    struct Case
    {
        const char *text;
        bool number;
        double value;
    } numbers[] = {
        {"12.50", true, 12.5}, {"-3", true, -3},        {" 7 ", true, 7},       {"+5", true, 5},
        {".5", true, 0.5},     {"1.0e+15", true, 1e15}, {"1e300", true, 1e300}, {"12,50", false, 0},
        {"letters", false, 0}, {"", false, 0},          {"inf", false, 0},      {"-inf", false, 0},
        {"nan", false, 0},     {"1e999", false, 0},     {"&h10", false, 0},     {"-", false, 0},
        {"2E3x", false, 0},    {"+-1", false, 0},       {"0x10", false, 0},
    };
    for (const Case &c : numbers) {
        const std::optional<double> v = XLSXParts::WholeNumber(c.text);
        EXPECT_EQ(v.has_value(), c.number) << c.text;
        // A failed expectation does not end the loop, so the optional is tested again before it is
        // read. The 0 in the refused cases is only a filler and is not compared.
        if (v && c.number) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
    // A refused day still comes back as text. If it is a real date its time is dropped, so
    // "0001-01-01 12:00" gives "0001-01-01"; a text that is no date, such as "2024-02-30", returns
    // unchanged.
    struct Day
    {
        const char *text;
        bool dateCell;
        const char *shown; // the day or the text
    } days[] = {
        {"1900-03-01", true, "1900-03-01"},        {"2024-02-29T10:20:30", true, "2024-02-29"},
        {"1900-02-28", false, "1900-02-28"},       {"0001-01-01", false, "0001-01-01"},
        {"0001-01-01 12:00", false, "0001-01-01"}, {"2024-02-30", false, "2024-02-30"},
        {"2024-3-5", false, "2024-3-5"},           {"morgen", false, "morgen"},
    };
    for (const Day &d : days) {
        const XLSXParts::DateCell cell = XLSXParts::XlsxDate(d.text);
        EXPECT_EQ(cell.day.has_value(), d.dateCell) << d.text;
        EXPECT_EQ(cell.day ? cell.day->SQLDate() : cell.text, d.shown) << d.text;
    }
}

} // namespace
