/*
 * Checks the commands on a result table without a window: quick filter, search, column sums,
 * sorting and the cleaning of clipboard text. Each test builds a small table in memory, runs a
 * command on it and compares the rows of the new table that comes back. The commands that walk the
 * rows also take a progress callback, which is told how far they are and can stop them; filter,
 * search and sums then throw Stopped, while a stopped sort returns null.
 */
#include "analysis/ResultCommands.h"

#include <gtest/gtest.h>

#include "analysis/AnalysisFixture.h"
#include "shared/DECLenFUNCT.h"

using namespace analysistest;

namespace {

// Builds a table from heading and type pairs and a flat list of cells, row after row. The row
// count is cells divided by columns, so ten cells under two headings make five rows; at least one
// heading is needed, as the division has no other guard. In these tests type 1 is text, 2 an
// amount, 3 a date and 5 a count.
DatasetRef table(std::vector<std::pair<std::string, int64_t>> heads, std::vector<std::string> cells)
{
    auto ds = std::make_shared<Dataset>();
    for (const auto &[h, t] : heads)
        ds->AddHead(h, t);
    ds->sData = std::move(cells);
    ds->rowcount = int64_t(ds->sData.size()) / ds->colcount;
    return ds;
}

// Blanks and tabs around the value and the cell are ignored in the comparison, but the rows come
// back with their cells as stored, so " CRDT " keeps its blanks. A part of a cell is no match, and
// a column that does not exist gives an empty table with the same headings, not null.
TEST(ResultCommandsTest, QuickFilterComparesWholeTrimmedCellsIgnoringCase)
{
    DatasetRef ds = table({{"Ind", 1}, {"Amt", 2}},
                          {"CRDT", "1", " CRDT ", "2", "DBIT", "3", "xCRDT", "4", "crdt", "5"});
    struct Case
    {
        std::string value;
        int64_t column;
        Table rows;
    };
    const Case cases[] = {
        {"crdt", 0, {{"CRDT", "1"}, {" CRDT ", "2"}, {"crdt", "5"}}},
        {"  crdt\t", 0, {{"CRDT", "1"}, {" CRDT ", "2"}, {"crdt", "5"}}},
        {"RDT", 0, {}},
        {"5", 1, {{"crdt", "5"}}}, // the last row through the last column
        {"1", 7, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        DatasetRef out = ResultCommands::QuickFilter(*ds, c.value, c.column);
        EXPECT_EQ(out->sHead, ds->sHead);
        EXPECT_EQ(out->stype, ds->stype);
        EXPECT_EQ(rowsOf(*out), c.rows);
        EXPECT_EQ(out->rowcount, int64_t(c.rows.size()));
    }
}

// A number matches either as stored or in the form it is shown in, built with the given decimal
// point and group mark. The stored -20.0 is shown as -20,00, so both of those find it, but -20 is
// neither and finds nothing.
TEST(ResultCommandsTest, ANumberTypedAsTheListShowsItFindsItsRows)
{
    DatasetRef ds = table({{"Amount", 2}, {"Count", 5}, {"Text", 1}},
                          {"-20.0", "1234567", "-20.0", "-1234.5", "3", "1.5", "0", "0", "x"});
    struct Case
    {
        const char *typed;
        int64_t column;
        const char *point, *group;
        Table rows;
    };
    const Case cases[] = {
        {"-20,00", 0, ",", ".", {{"-20.0", "1234567", "-20.0"}}},
        {"-20.00", 0, ".", ",", {{"-20.0", "1234567", "-20.0"}}},
        {"-20.0", 0, ",", ".", {{"-20.0", "1234567", "-20.0"}}}, // as stored, still
        {" -1.234,50 ", 0, ",", ".", {{"-1234.5", "3", "1.5"}}},
        {"-1,234.50", 0, ".", ",", {{"-1234.5", "3", "1.5"}}},
        {"-1.234,50", 0, ".", ",", {}}, // the other locale's form
        {"-20", 0, ",", ".", {}},
        {"0,00", 0, ",", ".", {{"0", "0", "x"}}},
        {"1.234.567", 1, ",", ".", {{"-20.0", "1234567", "-20.0"}}},
        {"-20,00", 2, ",", ".", {}}, // a text is compared as stored only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(rowsOf(*ResultCommands::QuickFilter(*ds, c.typed, c.column, c.point, c.group)),
                  c.rows);
    }
}

// Search looks for a part of a cell in every column, ignoring case. The row abc, abc matches twice
// and must still come back once.
TEST(ResultCommandsTest, SearchTakesEachMatchingRowOnce)
{
    DatasetRef ds = table({{"A", 1}, {"B", 1}},
                          {"abc", "q", "ABC", "zz", "no", "xabcx", "abc", "abc", "p", "lastABC"});
    EXPECT_EQ(
        rowsOf(*ResultCommands::Search(*ds, "ABC")),
        (Table{{"abc", "q"}, {"ABC", "zz"}, {"no", "xabcx"}, {"abc", "abc"}, {"p", "lastABC"}}));
    EXPECT_EQ(rowsOf(*ResultCommands::Search(*ds, "zz")), (Table{{"ABC", "zz"}}));
    EXPECT_TRUE(rowsOf(*ResultCommands::Search(*ds, "nothing")).empty());
}

// Columns of type 2 and 5 are summed; a text column is left out even when it holds a number. A
// cell that is no number adds nothing: 3, x and 1e3 make 1003, and 1.25 + 2.5 - 0.1 makes 3.65.
TEST(ResultCommandsTest, SumsOfAmountAndCountColumns)
{
    DatasetRef ds = table({{"Tekst", 1}, {"Bedrag", 2}, {"Aantal", 5}},
                          {"a", "1.25", "3", "b", "2.5", "x", "c", "-0.1", "1e3"});
    DatasetRef sums = ResultCommands::SumColumns(*ds, ds->stype);
    EXPECT_EQ(sums->sHead, (std::vector<std::string>{"Veld", "Som"}));
    EXPECT_EQ(sums->stype, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(rowsOf(*sums), (Table{{"Bedrag", "3.65"}, {"Aantal", "1003"}}));
    DatasetRef text = table({{"T", 1}}, {"1.5"});
    EXPECT_EQ(ResultCommands::SumColumns(*text, text->stype)->rowcount, 0);
    DatasetRef sum = table({{"A", 2}, {"T", 1}}, {"1.25", "x", "2.5", "y"});
    EXPECT_EQ(rowsOf(*ResultCommands::SumColumns(*sum, sum->stype)), (Table{{"A", "3.75"}}));
}

// Each byte outside ASCII becomes one blank: the é takes two bytes in UTF-8 and the euro sign
// three, so "5 €" becomes a 5 and four blanks.
TEST(ResultCommandsTest, NonASCIIReplaceKeepsTheByteLength)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"abc", "abc"}, {"Café", "Caf  "}, {"5 €", "5    "}, {"\t\r\n", "\t\r\n"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(DECLenFUNCT::NonASCIIReplace(in), out) << in;
}

TEST(ResultCommandsTest, SortedOrdersByTheColumnsTypeAndKeepsTheListOrderOfTies)
{
    // The second column tells the rows apart: it is their place in the list.
    DatasetRef ds = table({{"Bedrag", 2}, {"Nr", 1}, {"Datum", 3}, {"Naam", 1}, {"Aantal", 5}},
                          {"100",   "1", "2024-02-01", "beta",  "9",   //
                           "20",    "2", "2023-12-31", "Alpha", "10",  //
                           "-5.5",  "3", "",           "alpha", "9",   //
                           "20.0",  "4", "2024-02-01", "Beta",  "100", //
                           "",      "5", "2024-01-15", "_x",    "-1",  //
                           "0.005", "6", "2023-12-31", "Zulu",  "9"});
    // Joins the Nr cells in row order, so one short string tells the whole order; this works
    // because each Nr is a single digit.
    auto places = [](const Dataset &d) {
        std::string out;
        for (int64_t r = 0; r < d.rowcount; ++r)
            out += d.Cell(r, 1);
        return out;
    };
    struct Case
    {
        int64_t column;
        bool descending;
        const char *places;
    };
    const Case cases[] = {
        // As numbers, not texts; an empty cell is shown as 0; ties as listed.
        {0, false, "356241"},
        {0, true, "124653"},
        {2, false, "326514"}, // ISO dates, an empty one first
        {2, true, "145263"},
        // Ignoring the case of A to Z, letters as lower case: "_" before them.
        {3, false, "523146"},
        {3, true, "614235"},
        {4, false, "513624"},
        {4, true, "421365"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.descending ? " descending" : " ascending"));
        DatasetRef out = ResultCommands::Sorted(*ds, c.column, c.descending);
        // The checks below dereference the result, so a null one must end the test here.
        ASSERT_TRUE(out);
        EXPECT_EQ(places(*out), c.places);
        EXPECT_EQ(out->sHead, ds->sHead);
        EXPECT_EQ(out->stype, ds->stype);
        EXPECT_EQ(out->rowcount, ds->rowcount);
        // Whole rows move together.
        for (const auto &row : rowsOf(*out)) {
            // Nr counts from 1 and rows from 0, so Nr 3 points at row 2 of the unsorted table.
            const int64_t at = std::stoll(row[1]) - 1;
            EXPECT_EQ(row[0], ds->Cell(at, 0));
            EXPECT_EQ(row[4], ds->Cell(at, 4));
        }
    }
    // The table has columns 0 to 4; a column outside them gives null instead of an unsorted copy.
    EXPECT_EQ(ResultCommands::Sorted(*ds, 5, false), nullptr);
    EXPECT_EQ(ResultCommands::Sorted(*ds, -1, false), nullptr);
    // A stopped sort gives nothing.
    EXPECT_EQ(ResultCommands::Sorted(*ds, 0, false, [](int64_t) { return true; }), nullptr);
}

TEST(ResultCommandsTest, APassStopsWhenItsProgressSaysSo)
{
    std::vector<std::string> cells;
    for (int i = 0; i < 2000; ++i) {
        cells.push_back(std::to_string(i));
        cells.push_back("x");
    }
    DatasetRef ds = table({{"N", 5}, {"T", 1}}, cells);
    int64_t told = 0;
    const ResultCommands::Progress stopAt1000 = [&](int64_t rows) {
        told = rows;
        return rows >= 1000;
    };
    using ResultCommands::Stopped;
    EXPECT_THROW(ResultCommands::QuickFilter(*ds, "x", 1, ".", ",", stopAt1000), Stopped);
    // The progress is told per 256 rows: 768 is still below 1000, so 1024 is the first report that
    // stops the pass.
    EXPECT_EQ(told, 1024);
    EXPECT_THROW(ResultCommands::Search(*ds, "x", stopAt1000), Stopped);
    EXPECT_THROW(ResultCommands::SumColumns(*ds, ds->stype, stopAt1000), Stopped);
    // Told along the way, and not stopped, the results are whole.
    const ResultCommands::Progress go = [&](int64_t rows) {
        told = rows;
        return false;
    };
    EXPECT_EQ(ResultCommands::Search(*ds, "x", go)->rowcount, 2000);
    // The last full step below 2000 rows is 7 x 256 = 1792. The remaining 208 rows are handled
    // without a further report, so a caller cannot take the last report as the row count.
    EXPECT_EQ(told, 1792);
}

// Each tab, carriage return and line feed becomes one blank, so a Windows line end leaves two.
// Unlike NonASCIIReplace, this keeps the é.
TEST(ResultCommandsTest, AClipboardFieldHoldsNoTabOrLineBreak)
{
    const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                         {"abc", "abc"},
                                                         {"a\tb", "a b"},
                                                         {"a\nb", "a b"},
                                                         {"regel 1\r\nregel 2", "regel 1  regel 2"},
                                                         {"\t\r\n", "   "},
                                                         {"Café", "Café"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ResultCommands::ClipboardField(in), out) << in;
}

} // namespace
