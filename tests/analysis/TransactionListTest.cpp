// The transaction list that reads its rows when shown: the same rows in the
// same order as the list read whole, under every filter and drill-down, and
// every pass over all its rows (filter, search, sums, the read for a save)
// as over the list read whole.
#include "analysis/Fendrix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "analysis/AnalysisFixture.h"
#include "analysis/ResultCommands.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "shared/LazyDataset.h"
#include "support/TestVfs.h"

using namespace analysistest;

namespace {

class TransactionListTest : public AnalysisTest
{
  protected:
    bool hasIndex()
    {
        platform::Database db(dataFile());
        return db.Connect() && db.ScalarText("SELECT 1 FROM sqlite_master WHERE name = ?",
                                             {std::string(Fendrix::kTransactionOrderIndex)})
                                   .has_value();
    }
};

// Many rows of a few days, so that the order within a day shows.
void addRowsOfOneDay(const std::filesystem::path &file, int n)
{
    platform::Database db(file);
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(
        db.Execute("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < ?) "
                   "INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, Ustrd, PartyIBAN) "
                   "SELECT CASE x % 3 WHEN 0 THEN 'NL03' WHEN 1 THEN 'NL01' ELSE 'NL02' END, "
                   "'2024-01-0' || (1 + x % 4), x * 0.25, 'CRDT', 'r' || x, 'P' || (x % 7) FROM k",
                   {platform::SqlValue(int64_t(n))}));
}

TEST_F(TransactionListTest, TheRowsOfTheListInItsOrderUnderEachFilterAndCondition)
{
    addRowsOfOneDay(dataFile(), 700);
    struct Case
    {
        const char *name;
        std::string filter;
        SqlFragment condition;
    };
    const Case cases[] = {
        {"no filter", "", {}},
        {"accounts", kFilterA, {}},
        {"accounts and dates", kFilterAB, {}},
        {"a counter-party", "", Fendrix::IBANCondition("P3")},
        {"a weekday under a filter", kFilterAB, *Fendrix::WeekdayCondition("3", "BookgDt")},
        {"an amount", "", Fendrix::AmountCondition(12.5)},
        {"nothing", kFilterA, Fendrix::IBANCondition("nobody")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DECLenFUNCT::sMainFilter = c.filter;
        DatasetRef held = Fendrix::DSanalyse(1, c.condition);
        std::string error;
        DatasetRef lazy = Fendrix::TransactionList(c.condition, &error);
        EXPECT_EQ(error, "");
        ASSERT_TRUE(lazy->Lazy());
        EXPECT_TRUE(lazy->sData.empty());
        EXPECT_EQ(lazy->sHead, held->sHead);
        EXPECT_EQ(lazy->stype, held->stype);
        EXPECT_EQ(lazy->rowcount, held->rowcount);
        // A pass, and the cells one by one as the list shows them.
        const Table expected = rowsOf(*held);
        EXPECT_EQ(rowsOf(*lazy), expected);
        Table shown;
        for (int64_t r = 0; r < lazy->rowcount; ++r) {
            shown.emplace_back();
            for (int64_t col = 0; col < lazy->colcount; ++col)
                shown.back().push_back(lazy->Cell(r, col));
        }
        EXPECT_EQ(shown, expected);
        if (!expected.empty()) {
            EXPECT_EQ(lazy->GetCell(lazy->rowcount, 8), expected.back()[7]);
        }
        EXPECT_THROW(lazy->GetCell(lazy->rowcount + 1, 1), platform::OutOfBoundsException);
        EXPECT_EQ(lazy->Cell(lazy->rowcount, 0), "");
    }
    // Within a day by account, then as imported.
    DECLenFUNCT::sMainFilter.clear();
    const Table all = rowsOf(*Fendrix::TransactionList());
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(std::tie(all[i - 1][1], all[i - 1][0]), std::tie(all[i][1], all[i][0])) << i;
}

TEST_F(TransactionListTest, TheListMakesTheIndexOfItsOrderADrillDownReadsWithoutIt)
{
    EXPECT_FALSE(hasIndex());
    (void)Fendrix::TransactionList(Fendrix::IBANCondition(kParty));
    EXPECT_FALSE(hasIndex()); // a drill-down reads without it
    const Table first = rowsOf(*Fendrix::TransactionList());
    EXPECT_TRUE(hasIndex());
    // The list read whole, which may sort instead, gives the same order.
    EXPECT_EQ(rowsOf(*Fendrix::DSanalyse(1)), first);
    // Made again when it went.
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("DROP INDEX " + std::string(Fendrix::kTransactionOrderIndex)));
    }
    EXPECT_EQ(rowsOf(*Fendrix::TransactionList()), first);
    EXPECT_TRUE(hasIndex());
    // No data set: an empty table; a failing statement: an empty one and the reason.
    std::filesystem::remove(dataFile());
    EXPECT_EQ(Fendrix::TransactionList()->colcount, 0);
    testsupport::StatementDbBuilder db(dataFile());
    ASSERT_TRUE(db.Db().Execute("DROP TABLE Transactions"));
    std::string error;
    EXPECT_EQ(Fendrix::TransactionList({}, &error)->colcount, 0);
    EXPECT_NE(error.find("no such table"), std::string::npos) << error;
}

// Rows whose keys of the list's order outgrow a sort's memory, so that
// sorting them (the index, or the order of a list without it) needs a
// temporary file.
void addWideRows(const std::filesystem::path &file, int n)
{
    platform::Database db(file);
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(
        db.Execute("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < ?) "
                   "INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, PartyIBAN) "
                   "SELECT printf('NL%05d', x % 97) || replace(zeroblob(1000), x'00', 'x'), "
                   "'2024-01-' || (10 + x % 20), x, 'CRDT', 'W' FROM k",
                   {platform::SqlValue(int64_t(n))}));
}

TEST_F(TransactionListTest, AListWhoseOrderCannotBeMadeSaysWhyAndShowsNoRows)
{
    addWideRows(dataFile(), 4000);
    ASSERT_FALSE(hasIndex());
    struct Case
    {
        const char *name;
        SqlFragment condition;
        bool follow;
    };
    const Case cases[] = {
        {"the list, counted", {}, false},
        {"the list, following its count", {}, true},
        {"a drill-down, which sorts what it keeps", Fendrix::IBANCondition("W"), true},
    };
    {
        testsupport::TestVfs vfs;
        vfs.SetTempFull(true);
        // The index after an import fails alike, unseen.
        Fendrix::PrepareTransactionList({});
        Fendrix::WaitForPreparedList();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            std::string error;
            const DatasetRef ds = Fendrix::TransactionList(c.condition, &error, c.follow);
            EXPECT_NE(error.find("database or disk is full"), std::string::npos) << error;
            EXPECT_EQ(ds->colcount, 0);
            EXPECT_EQ(ds->rowcount, 0);
            EXPECT_FALSE(ds->Lazy());
        }
        EXPECT_FALSE(hasIndex());
    }
    // With room again the list is whole.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const DatasetRef ds = Fendrix::TransactionList(c.condition, &error, c.follow);
        EXPECT_EQ(error, "");
        if (auto *lazy = LazyDataset::Of(ds.get()))
            lazy->Complete();
        EXPECT_EQ(ds->rowcount, 4009 - (c.condition.sql.empty() ? 0 : 9));
        EXPECT_EQ(rowsOf(*ds).size(), size_t(ds->rowcount));
    }
    EXPECT_TRUE(hasIndex());
}

TEST_F(TransactionListTest, PassesOverAllRowsGiveWhatTheListReadWholeGives)
{
    addRowsOfOneDay(dataFile(), 3000);
    const DatasetRef held = Fendrix::DSanalyse(1);
    const DatasetRef lazy = Fendrix::TransactionList();
    struct Pass
    {
        const char *name;
        std::function<DatasetRef(const Dataset &)> run;
        bool lazyResult;
    };
    const std::vector<int64_t> types(held->stype.begin(), held->stype.end());
    const Pass passes[] = {
        {"quick filter", [](const Dataset &d) { return ResultCommands::QuickFilter(d, "p3", 6); },
         true},
        {"quick filter on an amount as shown",
         [](const Dataset &d) { return ResultCommands::QuickFilter(d, "-1.234,50", 3, ",", "."); },
         true},
        {"search", [](const Dataset &d) { return ResultCommands::Search(d, "R29"); }, true},
        {"search, none", [](const Dataset &d) { return ResultCommands::Search(d, "nergens"); },
         true},
        {"sums", [&types](const Dataset &d) { return ResultCommands::SumColumns(d, types); },
         false},
        {"read whole", [](const Dataset &d) { return d.ReadAll(); }, false},
    };
    for (const Pass &p : passes) {
        SCOPED_TRACE(p.name);
        const DatasetRef a = p.run(*held), b = p.run(*lazy);
        EXPECT_EQ(b->Lazy(), p.lazyResult);
        EXPECT_EQ(b->sHead, a->sHead);
        EXPECT_EQ(b->rowcount, a->rowcount);
        const Table expected = rowsOf(*a);
        EXPECT_EQ(rowsOf(*b), expected);
        // And as a list shows it, cell by cell.
        for (int64_t r = 0; r < b->rowcount; ++r)
            for (int64_t c = 0; c < b->colcount; ++c)
                ASSERT_EQ(b->Cell(r, c), expected[size_t(r)][size_t(c)]) << r << "," << c;
        // A result that reads its rows can be passed over again.
        EXPECT_EQ(rowsOf(*ResultCommands::Search(*b, "2")),
                  rowsOf(*ResultCommands::Search(*a, "2")));
    }
    EXPECT_GT(ResultCommands::QuickFilter(*lazy, "p3", 6)->rowcount, 400);
    // The read for a save runs on another thread, on its own connection.
    DatasetRef copy;
    std::thread([&] { copy = HeldCells(lazy); }).join();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->Lazy());
    EXPECT_EQ(copy->sData, held->sData);
    // A stop ends it without a result; a table that holds its cells is itself.
    EXPECT_EQ(HeldCells(lazy, [] { return true; }), nullptr);
    EXPECT_EQ(HeldCells(held), held);
}

TEST_F(TransactionListTest, AListWhoseDataSetWentAwayReadsNoRowsAndSaysSo)
{
    const DatasetRef lazy = Fendrix::TransactionList();
    ASSERT_EQ(lazy->rowcount, 9);
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("DROP TABLE Transactions"));
    }
    EXPECT_THROW(rowsOf(*lazy), platform::DatabaseException);
    EXPECT_THROW(ResultCommands::Search(*lazy, "x"), platform::DatabaseException);
    EXPECT_THROW(HeldCells(lazy), platform::DatabaseException);
}

TEST_F(TransactionListTest, ASortByItsQueryGivesTheOrderOfTheSortOfTheListReadWhole)
{
    addRowsOfOneDay(dataFile(), 700);
    {
        // Names that differ in case only, texts beyond ASCII and empty ones.
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("UPDATE Transactions SET PartyNm = CASE rowid % 5 WHEN 0 THEN "
                               "'de Vries' WHEN 1 THEN 'De Vries' WHEN 2 THEN 'Éclair' WHEN 3 "
                               "THEN NULL ELSE '' END, AddtlNtryInf = 'x' || (rowid % 3) "
                               "WHERE rowid > 9"));
    }
    const DatasetRef held = Fendrix::DSanalyse(1);
    const DatasetRef lazy = Fendrix::TransactionList();
    // A table of fixed rows, the result of a filter, sorts by its own order too.
    const DatasetRef heldPart = ResultCommands::Search(*held, "3");
    const DatasetRef lazyPart = ResultCommands::Search(*lazy, "3");
    ASSERT_GT(lazyPart->rowcount, 100);
    for (int64_t column = 0; column < held->colcount; ++column)
        for (bool descending : {false, true}) {
            SCOPED_TRACE(held->sHead[size_t(column)] + (descending ? " descending" : ""));
            const DatasetRef a = ResultCommands::Sorted(*held, column, descending);
            const DatasetRef b = ResultCommands::Sorted(*lazy, column, descending);
            ASSERT_TRUE(a && b);
            EXPECT_TRUE(b->Lazy());
            EXPECT_EQ(b->rowcount, held->rowcount);
            const Table expected = rowsOf(*a);
            EXPECT_EQ(rowsOf(*b), expected);
            EXPECT_EQ(b->Cell(0, column), expected[0][size_t(column)]);
            EXPECT_EQ(rowsOf(*ResultCommands::Sorted(*lazyPart, column, descending)),
                      rowsOf(*ResultCommands::Sorted(*heldPart, column, descending)));
            // Every pass follows the sorted order.
            EXPECT_EQ(rowsOf(*ResultCommands::QuickFilter(*b, "p3", 6)),
                      rowsOf(*ResultCommands::QuickFilter(*a, "p3", 6)));
        }
    // The amounts as numbers: never a larger one before a smaller one.
    const Table byAmount = rowsOf(*ResultCommands::Sorted(*lazy, 3, false));
    for (size_t i = 1; i < byAmount.size(); ++i)
        ASSERT_LE(std::stod(byAmount[i - 1][3]), std::stod(byAmount[i][3])) << i;
    // The cells of a sort made on another thread are read on the thread that shows them.
    DatasetRef made;
    std::thread([&] { made = ResultCommands::Sorted(*lazy, 5, true); }).join();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Cell(0, 5), rowsOf(*made)[0][5]);
    EXPECT_EQ(made->Cell(0, 5), "Éclair");
    // A stopped sort gives nothing, at once.
    EXPECT_EQ(ResultCommands::Sorted(*lazy, 4, false, [](int64_t) { return true; }), nullptr);
    EXPECT_EQ(ResultCommands::Sorted(*lazyPart, 4, false, [](int64_t) { return true; }), nullptr);
}

// The rows of a table as its cells are read one by one, rows [0, n).
Table firstCells(const Dataset &ds, int64_t n)
{
    Table t;
    for (int64_t r = 0; r < n; ++r) {
        t.emplace_back();
        for (int64_t c = 0; c < ds.colcount; ++c)
            t.back().push_back(ds.Cell(r, c));
    }
    return t;
}

// A sort that reads its first screen apart from its order: the first rows,
// read while the whole sort is held back, are the first rows of the sort
// Sorted makes, and the whole order is that sort's; for every column each way
// up, over rows with ties, NULLs and empty cells, from a list as it opens,
// under a main filter, a drill-down, a list still reading its order, lists
// sorted before (once, twice, or this way), filtered ones, and lists with
// fewer rows than a screen or none.
TEST_F(TransactionListTest, TheFirstScreenOfASortIsTheFirstRowsOfTheWholeSort)
{
    addRowsOfOneDay(dataFile(), 900);
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute(
            "UPDATE Transactions SET PartyNm = CASE rowid % 5 WHEN 0 THEN 'de Vries' WHEN 1 "
            "THEN 'De Vries' WHEN 2 THEN 'Éclair' WHEN 3 THEN NULL ELSE '' END, AddtlNtryInf = "
            "CASE WHEN rowid % 11 = 0 THEN NULL ELSE 'x' || (rowid % 3) END, Amt = CASE WHEN "
            "rowid % 13 = 0 THEN NULL ELSE rowid % 6 * 2.5 END, BookgDt = CASE WHEN rowid % 17 = "
            "0 THEN NULL ELSE BookgDt END, ValDt = CASE rowid % 4 WHEN 0 THEN '' WHEN 1 THEN "
            "NULL ELSE '2024-02-0' || (rowid % 3) END, PartyIBAN = CASE WHEN rowid % 19 = 0 "
            "THEN NULL ELSE PartyIBAN END WHERE rowid > 9"));
    }
    struct Release
    {
        ~Release() { LazyDataset::HoldOrderReading(false); }
    } release;
    auto lazy = [](const DatasetRef &ds) { return std::dynamic_pointer_cast<LazyDataset>(ds); };
    const DatasetRef list = Fendrix::TransactionList();
    const std::shared_ptr<LazyDataset> ahead = LazyDataset::SortedAhead(lazy(list), 4, true, 40);
    ASSERT_TRUE(ahead);
    ahead->Complete();
    DECLenFUNCT::sMainFilter = "StmtIBAN IN ('NL01','NL03')|";
    const DatasetRef filtered = Fendrix::TransactionList();
    DECLenFUNCT::sMainFilter.clear();
    ASSERT_GT(filtered->rowcount, 500);
    ASSERT_LT(filtered->rowcount, list->rowcount);
    LazyDataset::HoldOrderReading(true);
    const DatasetRef reading = Fendrix::TransactionList({}, nullptr, true);
    ASSERT_TRUE(lazy(reading)->Following());
    LazyDataset::HoldOrderReading(false);
    const DatasetRef byAmount = ResultCommands::Sorted(*list, 3, false);
    struct Case
    {
        const char *name;
        DatasetRef rows;
    };
    const Case cases[] = {
        {"the list", list},
        {"under a main filter", filtered},
        {"a drill-down", Fendrix::TransactionList(Fendrix::IBANCondition("P3"))},
        {"still reading its order", reading},
        {"sorted", byAmount},
        {"sorted twice", ResultCommands::Sorted(*ResultCommands::Sorted(*list, 5, true), 3, false)},
        {"sorted on the same column before", ResultCommands::Sorted(*byAmount, 3, true)},
        {"sorted with its first screen", ahead},
        {"filtered", ResultCommands::Search(*list, "3")},
        {"sorted after a filter",
         ResultCommands::Sorted(*ResultCommands::Search(*list, "3"), 5, true)},
        {"filtered after a sort", ResultCommands::Search(*byAmount, "3")},
        {"fewer rows than a screen", Fendrix::TransactionList(Fendrix::IBANCondition(kParty))},
        {"no rows", Fendrix::TransactionList(Fendrix::IBANCondition("nobody"))},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(lazy(c.rows)) << c.name;
        for (int64_t column = 0; column < list->colcount; ++column)
            for (bool descending : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", " + list->sHead[size_t(column)] +
                             (descending ? " descending" : ""));
                const DatasetRef whole = ResultCommands::Sorted(*c.rows, column, descending);
                ASSERT_TRUE(whole);
                const Table expected = rowsOf(*whole);
                // The whole sort is held before it begins: what is read meanwhile
                // is the first query's.
                LazyDataset::HoldOrderReading(true);
                const std::shared_ptr<LazyDataset> sorted =
                    LazyDataset::SortedAhead(lazy(c.rows), column, descending, 40);
                ASSERT_TRUE(sorted);
                const auto waited = std::chrono::steady_clock::now();
                ASSERT_TRUE(sorted->ReachFirst([&] {
                    return std::chrono::steady_clock::now() - waited > std::chrono::seconds(30);
                }));
                EXPECT_TRUE(sorted->Following());
                EXPECT_FALSE(sorted->OrderRead());
                const int64_t first = sorted->Reached();
                EXPECT_EQ(first, std::min<int64_t>(40, int64_t(expected.size())));
                EXPECT_EQ(firstCells(*sorted, first),
                          Table(expected.begin(), expected.begin() + first));
                LazyDataset::HoldOrderReading(false);
                EXPECT_EQ(sorted->Complete(), int64_t(expected.size()));
                EXPECT_EQ(sorted->OrderFailure(), "");
                EXPECT_EQ(rowsOf(*sorted), expected);
                // A pass over its rows follows its order.
                EXPECT_EQ(rowsOf(*ResultCommands::QuickFilter(*sorted, "p3", 6)),
                          rowsOf(*ResultCommands::QuickFilter(*whole, "p3", 6)));
            }
    }
    // The list still reading its order was not waited for.
    EXPECT_TRUE(lazy(reading)->Following());
    // A column beyond the last, or no rows to sort, gives nothing, as Sorted does.
    EXPECT_EQ(LazyDataset::SortedAhead(lazy(list), 8, false, 40), nullptr);
    EXPECT_EQ(LazyDataset::SortedAhead(nullptr, 0, false, 40), nullptr);
}

// A sort whose statement fails says why, as Sorted does, and shows no row
// of it; one dropped while it reads stops at once.
TEST_F(TransactionListTest, ASortWhoseOrderFailsSaysWhyAndADroppedOneStops)
{
    addRowsOfOneDay(dataFile(), 3000);
    auto list = std::dynamic_pointer_cast<LazyDataset>(Fendrix::TransactionList());
    ASSERT_TRUE(list);
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("ALTER TABLE Transactions RENAME TO Gone"));
    }
    EXPECT_THROW(list->Sorted(3, false), platform::DatabaseException);
    const std::shared_ptr<LazyDataset> sorted = LazyDataset::SortedAhead(list, 3, false, 40);
    ASSERT_TRUE(sorted);
    sorted->Complete();
    EXPECT_NE(sorted->OrderFailure().find("Transactions"), std::string::npos)
        << sorted->OrderFailure();
    EXPECT_TRUE(sorted->OrderRead());
    EXPECT_TRUE(sorted->FirstRead());
    EXPECT_EQ(sorted->rowcount, 0);
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("ALTER TABLE Gone RENAME TO Transactions"));
    }
    // Held, the whole sort holds a read lock; dropped, it lets go of it.
    for (int i = 0; i < 1000 && LazyDataset::OpenCursors() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(LazyDataset::OpenCursors(), 0);
    LazyDataset::HoldOrderReading(true);
    {
        const std::shared_ptr<LazyDataset> dropped = LazyDataset::SortedAhead(list, 5, true, 40);
        ASSERT_TRUE(dropped->ReachFirst());
        EXPECT_GT(LazyDataset::OpenCursors(), 0);
    }
    LazyDataset::HoldOrderReading(false);
    EXPECT_EQ(LazyDataset::OpenCursors(), 0);
}

TEST_F(TransactionListTest, TheIndexIsMadeAfterAnImportBeforeTheListAsksForIt)
{
    addRowsOfOneDay(dataFile(), 5000);
    ASSERT_FALSE(hasIndex());
    // A failed import leaves the file stamped before it: the file stays as it is.
    Fendrix::PrepareTransactionList(Fendrix::DataSetStamp());
    (void)Fendrix::TransactionList(Fendrix::IBANCondition(kParty));
    EXPECT_FALSE(hasIndex());
    Fendrix::PrepareTransactionList({});
    // A drill-down makes no index itself; it waits for the one under way.
    (void)Fendrix::TransactionList(Fendrix::IBANCondition(kParty));
    EXPECT_TRUE(hasIndex());
    // Without a data set it does nothing, and the list after it still works.
    std::filesystem::remove(dataFile());
    Fendrix::PrepareTransactionList({});
    EXPECT_EQ(Fendrix::TransactionList()->colcount, 0);
    EXPECT_FALSE(std::filesystem::exists(dataFile()));
}

TEST_F(TransactionListTest, AnImportThatReplacesTheDataSetGivesUpTheBuildForTheOldOne)
{
    // A build that takes a while, on the set an import then replaces; a link
    // keeps the old file to look at.
    addRowsOfOneDay(dataFile(), 300000);
    const std::filesystem::path old = dataFile().string() + ".old";
    std::filesystem::create_hard_link(dataFile(), old);
    const std::filesystem::path fresh = dataFile().string() + ".new";
    buildStatementDatabase(fresh);
    {
        // The old build held at its first write, on the old file.
        testsupport::TestVfs vfs;
        vfs.Hold("data.sqlite-journal");
        Fendrix::PrepareTransactionList({});
        for (int i = 0; i < 500 && vfs.HeldWrites() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(vfs.HeldWrites(), 0);
        std::filesystem::rename(fresh, dataFile());
        // Let go once the next build's call has begun; the main window's
        // thread then does not wait for the old build to end.
        std::thread release([&vfs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            vfs.Release();
        });
        Fendrix::PrepareTransactionList({});
        release.join();
        Fendrix::WaitForPreparedList();
    }
    EXPECT_TRUE(hasIndex());
    platform::Database db(old);
    ASSERT_TRUE(db.Connect());
    EXPECT_FALSE(db.ScalarText("SELECT 1 FROM sqlite_master WHERE name = ?",
                               {std::string(Fendrix::kTransactionOrderIndex)}));
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM Transactions"), "300009");
}

TEST_F(TransactionListTest, AStopEndsTheAnalysesOfItsThreadAsInterrupted)
{
    addRowsOfOneDay(dataFile(), 3000);
    std::string error;
    Fendrix::StopWhen([] { return true; });
    EXPECT_EQ(Fendrix::DSanalyse(2, {}, &error)->rowcount, 0);
    EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
    // Another thread's analyses run on.
    DatasetRef other;
    std::thread([&] { other = Fendrix::DSanalyse(2); }).join();
    EXPECT_GT(other->rowcount, 0);
    Fendrix::StopWhen({});
    error.clear();
    EXPECT_EQ(Fendrix::DSanalyse(2, {}, &error)->rowcount, other->rowcount);
    EXPECT_EQ(error, "");
}

TEST_F(TransactionListTest, AListThatFollowsItsCountGivesTheRowsOfTheCountedOne)
{
    addRowsOfOneDay(dataFile(), 5000);
    struct Case
    {
        const char *name;
        std::string filter;
        SqlFragment condition;
    };
    const Case cases[] = {
        {"no filter", "", {}},
        {"accounts and dates", kFilterAB, {}},
        {"a counter-party", "", Fendrix::IBANCondition("P3")},
        {"nothing", kFilterA, Fendrix::IBANCondition("nobody")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DECLenFUNCT::sMainFilter = c.filter;
        const DatasetRef counted = Fendrix::TransactionList(c.condition);
        const Table expected = rowsOf(*counted);
        // A pass waits for the order; the cells as the list shows them.
        auto following = std::static_pointer_cast<LazyDataset>(
            Fendrix::TransactionList(c.condition, nullptr, true));
        ASSERT_TRUE(following->Following());
        EXPECT_EQ(following->rowcount, 0);
        EXPECT_EQ(rowsOf(*ResultCommands::Search(*following, "")), Table{});
        EXPECT_EQ(ResultCommands::QuickFilter(*following, "p3", 6)->rowcount,
                  ResultCommands::QuickFilter(*counted, "p3", 6)->rowcount);
        EXPECT_EQ(following->ReadAll()->sData, counted->ReadAll()->sData);
        std::vector<std::string> visited;
        EXPECT_TRUE(following->VisitAllRows(
            [&](int64_t, const std::string *cells) {
                visited.insert(visited.end(), cells, cells + following->colcount);
                return true;
            },
            {}));
        EXPECT_EQ(visited, counted->ReadAll()->sData) << c.name;
        if (!expected.empty()) {
            EXPECT_EQ(following->Cell(0, 4), expected[0][4]);
        }
        EXPECT_LE(following->KnownRows(), counted->rowcount);
        EXPECT_EQ(following->Complete(), counted->rowcount);
        EXPECT_FALSE(following->Following());
        EXPECT_EQ(following->KnownRows(), counted->rowcount);
        EXPECT_EQ(rowsOf(*following), expected);
        EXPECT_EQ(following->Cell(counted->rowcount, 0), "");
    }
    DECLenFUNCT::sMainFilter.clear();
    // Rowids below 1 give no bound: the rows are counted first.
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("INSERT INTO Transactions (rowid, StmtIBAN, BookgDt) VALUES "
                               "(-3, 'NL77', '2030-01-01')"));
    }
    auto counted =
        std::static_pointer_cast<LazyDataset>(Fendrix::TransactionList({}, nullptr, true));
    EXPECT_FALSE(counted->Following());
    EXPECT_EQ(counted->rowcount, 5010);
    EXPECT_EQ(rowsOf(*counted).back()[0], "NL77");
    // An empty table: nothing to follow.
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.Execute("DELETE FROM Transactions"));
    }
    auto empty = std::static_pointer_cast<LazyDataset>(Fendrix::TransactionList({}, nullptr, true));
    EXPECT_FALSE(empty->Following());
    EXPECT_EQ(empty->rowcount, 0);
}

} // namespace
