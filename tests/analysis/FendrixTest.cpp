/*
 * Checks the lists, totals and drill-downs that Fendrix reads from the statement database. Most
 * tests set DECLenFUNCT::sMainFilter, call one data set method and compare heads, column types and
 * cells with tables worked out from the fixture rows. The modes of DSanalyse share that filter,
 * and mode 1 also accepts an extra condition built by the drill-down helpers. Balances and the
 * information list are checked to ignore the filter. The last tests separate three situations: no
 * database file, a database without its tables, and tables without rows.
 */
#include "analysis/Fendrix.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/AnalysisFixture.h"
#include "platform/db.h"

using namespace analysistest;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class FendrixTest : public AnalysisTest
{
};

// What mode 1 should return for the nine fixture rows, in the order in which they were written.
// Debits are negative, batch rows carry their detail amount, a NULL account reads as an empty
// string, and whole amounts end in ".0".
const Table kAllTransactions = {
    {kA, "2024-01-01", "2024-01-02", "12.5", "huur", "Jansen", kParty, "i1"},
    {kA, "2024-01-02", "2024-01-02", "-1234.5", "auto", "JANSEN", kParty, "i2"},
    {kA, "2024-01-03", "2024-01-04", "0.0", "nul", "Nul", "", "i3"},
    {kA, "2024-01-04", "2024-01-04", "-0.005", "klein", "Klein", "", "i4"},
    {kB, "2024-01-05", "2024-01-05", "1000000.0", "erfenis", "O'Brien", kQuoted, "i5"},
    {kB, "2024-01-06", "2024-01-08", "-12.5", "deel 1", "Batch", kBatch, "i6"},
    {kB, "2024-01-06", "2024-01-08", "-17.5", "deel 2", "batch", kBatch, "i7"},
    {kB, "2024-01-07", "2024-01-07", "-12.5", "huur", "Jansen BV", kParty, "i8"},
    {kA, "2024-02-10", "2024-02-12", "45.67", "rente", "Bank", "NL30PARTY0000000030", "i9"},
};

// Numbers count from 1 and match the last column, so pick({5}) is the row marked i5.
Table pick(std::initializer_list<int> rows)
{
    Table t;
    for (int r : rows)
        t.push_back(kAllTransactions[size_t(r - 1)]);
    return t;
}

Table sortedRows(const Dataset &ds)
{
    // Sorting both sides leaves the order of rows out of the comparison but still notices a
    // missing or doubled row. Rows i6 and i7 share a booking date, so date order alone does not
    // settle which comes first.
    Table t = rowsOf(ds);
    std::sort(t.begin(), t.end());
    return t;
}

// Only the given columns (1-based) of each row.
Table columns(const Dataset &ds, std::initializer_list<int64_t> cols)
{
    Table t;
    for (int64_t r = 1; r <= ds.rowcount; ++r) {
        std::vector<std::string> row;
        for (int64_t c : cols)
            row.push_back(ds.GetCell(r, c));
        t.push_back(row);
    }
    return t;
}

struct FilterCase
{
    const char *name;
    std::string filter;
};
// The expected arrays in the tests are indexed in step with this one. A filter added here needs an
// entry at the same position in each of them, or the loops read past their end.
const FilterCase kFilters[] = {
    {"no filter", ""}, {"accounts", kFilterA}, {"accounts and dates", kFilterAB}};

TEST_F(FendrixTest, TransactionListHeadsTypesAndRowsUnderEachFilter)
{
    // The account filter keeps i1 to i4 and i9. Adding the dates, with both ends included, drops
    // i9 but lets in i5 of the second account, booked on the last day.
    const Table expected[] = {kAllTransactions, pick({1, 2, 3, 4, 9}), pick({1, 2, 3, 4, 5})};
    for (size_t i = 0; i < std::size(kFilters); ++i) {
        SCOPED_TRACE(kFilters[i].name);
        DECLenFUNCT::sMainFilter = kFilters[i].filter;
        DatasetRef ds = Fendrix::DSanalyse(1);
        ASSERT_EQ(ds->colcount, 8);
        EXPECT_EQ(ds->sHead,
                  (std::vector<std::string>{"StmtIBAN", "BookgDt", "ValDt", "Amount", "Ustrd",
                                            "PartyNm", "PartyIBAN", "AddtlNtryInf"}));
        EXPECT_EQ(ds->stype, (std::vector<int64_t>{1, 3, 3, 2, 1, 1, 1, 1}));
        EXPECT_EQ(sortedRows(*ds), [&] {
            Table t = expected[i];
            std::sort(t.begin(), t.end());
            return t;
        }());
        EXPECT_EQ(ds->rowcount, int64_t(expected[i].size()));
        // Booking-date order.
        const auto dates = column(*ds, 2);
        // Dates are written year first, so text order is date order.
        EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    }
}

TEST_F(FendrixTest, SumsPerCounterPartyUnderEachFilter)
{
    // Sums are signed: kParty has 12.5 - 1234.5 - 12.5 = -1234.5 without a filter, and -1222.0
    // once i8 of the second account is left out. The NULL account and the empty one form a single
    // group of two lines, 0 and -0.005. Rows come in order of account.
    const Table expected[] = {
        {{"", "2", "-0.005"},
         {kQuoted, "1", "1000000.0"},
         {kParty, "3", "-1234.5"},
         {kBatch, "2", "-30.0"},
         {"NL30PARTY0000000030", "1", "45.67"}},
        {{"", "2", "-0.005"}, {kParty, "2", "-1222.0"}, {"NL30PARTY0000000030", "1", "45.67"}},
        {{"", "2", "-0.005"}, {kQuoted, "1", "1000000.0"}, {kParty, "2", "-1222.0"}},
    };
    for (size_t i = 0; i < std::size(kFilters); ++i) {
        SCOPED_TRACE(kFilters[i].name);
        DECLenFUNCT::sMainFilter = kFilters[i].filter;
        DatasetRef ds = Fendrix::DSanalyse(2);
        EXPECT_EQ(ds->sHead,
                  (std::vector<std::string>{"PartyIBAN", "PartyNm", "LineCount", "Saldo"}));
        EXPECT_EQ(ds->stype, (std::vector<int64_t>{1, 1, 5, 2}));
        // Column 2 is left out, because a group can hold several names, such as Jansen and JANSEN,
        // and the test does not fix which one is shown.
        EXPECT_EQ(columns(*ds, {1, 3, 4}), expected[i]);
        // An extra condition is not for this mode.
        EXPECT_EQ(rowsOf(*Fendrix::DSanalyse(2, Fendrix::IBANCondition(kParty))), rowsOf(*ds));
    }
}

// An account is listed from two different names on, with case ignored. kParty has Jansen, JANSEN
// and Jansen BV, which makes 2. Inside either filter Jansen BV is gone, one name remains and the
// account disappears. Batch and batch are one name, so kBatch is never listed.
TEST_F(FendrixTest, AccountsUnderSeveralNamesIgnoreCase)
{
    // The rows without a counter-party account, NULL or "", are one: Nul and Klein.
    const Table expected[] = {{{"", "2"}, {kParty, "2"}}, {{"", "2"}}, {{"", "2"}}};
    for (size_t i = 0; i < std::size(kFilters); ++i) {
        SCOPED_TRACE(kFilters[i].name);
        DECLenFUNCT::sMainFilter = kFilters[i].filter;
        DatasetRef ds = Fendrix::DSanalyse(4);
        EXPECT_EQ(ds->sHead, (std::vector<std::string>{"PartyIBAN", "countPartyNM"}));
        EXPECT_EQ(ds->stype, (std::vector<int64_t>{1, 5}));
        EXPECT_EQ(rowsOf(*ds), expected[i]);
    }
}

TEST_F(FendrixTest, AmountsOfOneLeadingDigitUnderEachFilter)
{
    // The amounts are in text order, to match sortedRows: "12.5" precedes "1234.5" because a point
    // sorts before a digit. Without a filter 12.5 occurs three times: as a credit, a debit and a
    // batch detail.
    const Table expected[] = {
        {{"1000000.0", "1"}, {"12.5", "3"}, {"1234.5", "1"}, {"17.5", "1"}},
        {{"12.5", "1"}, {"1234.5", "1"}},
        {{"1000000.0", "1"}, {"12.5", "1"}, {"1234.5", "1"}},
    };
    CAMTMT940::getal = 1;
    for (size_t i = 0; i < std::size(kFilters); ++i) {
        SCOPED_TRACE(kFilters[i].name);
        DECLenFUNCT::sMainFilter = kFilters[i].filter;
        DatasetRef ds = Fendrix::DSanalyse(8);
        EXPECT_EQ(ds->sHead, (std::vector<std::string>{"amnt", "LinesCount"}));
        EXPECT_EQ(ds->stype, (std::vector<int64_t>{1, 5}));
        EXPECT_EQ(sortedRows(*ds), expected[i]);
        ASSERT_GT(ds->rowcount, 0);
        // This looks at the unsorted result. Only the first filter case has a repeated amount, so
        // only there does the order by frequency show.
        EXPECT_EQ(ds->GetCell(1, 2), i == 0 ? "3" : "1"); // most frequent first
    }
    // Zero and sub-cent amounts begin with "0": no digit lists them.
    DECLenFUNCT::sMainFilter.clear();
    for (int64_t d = 1; d <= 9; ++d) {
        CAMTMT940::getal = d;
        for (const std::string &a : column(*Fendrix::DSanalyse(8), 1))
            EXPECT_TRUE(a != "0.0" && a != "0.005") << a;
    }
    CAMTMT940::getal = 4;
    EXPECT_EQ(rowsOf(*Fendrix::DSanalyse(8)), (Table{{"45.67", "1"}}));
    // The batch total 30 begins with 3 but is not listed, as its details stand in for it. An empty
    // result still has its two columns.
    CAMTMT940::getal = 3;
    DatasetRef none = Fendrix::DSanalyse(8);
    EXPECT_EQ(none->colcount, 2);
    EXPECT_EQ(none->rowcount, 0);
}

TEST_F(FendrixTest, WeekdayCountsUnderEachFilter)
{
    const std::vector<std::string> labels = {"0 Zondag",    "1 Maandag", "2 Dinsdag", "3 Woensdag",
                                             "4 Donderdag", "5 Vrijdag", "6 Zaterdag"};
    // Days run from Sunday to Saturday, and a day without rows reads "0". Saturday counts 3
    // without a filter: the two batch rows of 6 January and the booking of 10 February.
    const std::vector<std::string> booked[] = {{"1", "1", "1", "1", "1", "1", "3"},
                                               {"0", "1", "1", "1", "1", "0", "1"},
                                               {"0", "1", "1", "1", "1", "1", "0"}};
    // Value dates are counted apart from booking dates. Monday gets 3 from the two batch rows on 8
    // January and the row on 12 February, although just one row was booked on a Monday.
    const std::vector<std::string> valued[] = {{"1", "3", "2", "0", "2", "1", "0"},
                                               {"0", "1", "2", "0", "2", "0", "0"},
                                               {"0", "0", "2", "0", "2", "1", "0"}};
    for (size_t i = 0; i < std::size(kFilters); ++i) {
        SCOPED_TRACE(kFilters[i].name);
        DECLenFUNCT::sMainFilter = kFilters[i].filter;
        DatasetRef ds = Fendrix::DSdayoftheweek();
        EXPECT_EQ(ds->sHead, (std::vector<std::string>{"Weekdag", "BookgDt", "ValDt"}));
        EXPECT_EQ(ds->stype, (std::vector<int64_t>{4, 5, 5}));
        ASSERT_EQ(ds->rowcount, 7);
        EXPECT_EQ(column(*ds, 1), labels);
        EXPECT_EQ(column(*ds, 2), booked[i]);
        EXPECT_EQ(column(*ds, 3), valued[i]);
    }
}

TEST_F(FendrixTest, BalancesPairOnlyWithinOneStatement)
{
    for (const FilterCase &f : kFilters) {
        SCOPED_TRACE(f.name); // the main filter does not apply
        DECLenFUNCT::sMainFilter = f.filter;
        DatasetRef ds = Fendrix::DSSaldoOverzicht();
        EXPECT_EQ(ds->sHead, (std::vector<std::string>{"StmtIBAN", "StmtId", "Ccy", "OpeningDt",
                                                       "OpeningAmt", "ClosingDt", "ClosingAmt"}));
        EXPECT_EQ(ds->stype, (std::vector<int64_t>{1, 1, 4, 3, 2, 3, 2}));
        // Debit balances come out negative. The two statements with id 7 pair in the order
        // written, 10 with 20 and then 20 with -5, not each opening with each closing. A closing
        // balance without an opening keeps its date and amount, while the account, statement and
        // currency cells stay empty.
        EXPECT_EQ(rowsOf(*ds), (Table{
                                   {kA, "1", "EUR", "2024-01-01", "100.0", "2024-01-31", "-50.5"},
                                   {"", "", "", "", "", "2024-02-29", "70.0"},
                                   {kB, "7", "EUR", "2024-01-05", "10.0", "2024-01-06", "20.0"},
                                   {kB, "7", "EUR", "2024-01-06", "20.0", "2024-01-07", "-5.0"},
                                   {kB, "8", "EUR", "2024-01-08", "-5.0", "", ""},
                               }));
    }
}

TEST_F(FendrixTest, BalancesSecondOpeningStartsItsOwnRowAndClosingFirstStillPairs)
{
    // These rows replace the fixture's balances, so the result below holds nothing of the original
    // statements.
    testsupport::StatementDbBuilder db(dataFile());
    db.Balances({"StmtIBAN", "Tp", "Amt", "CdtDbtInd", "Dt", "StmtId", "FileName", "Ccy"},
                {
                    {kA, "PRCD", "1", "CRDT", "2024-03-01", "9", "x", "EUR"},
                    {kA, "PRCD", "2", "CRDT", "2024-03-02", "9", "x", "EUR"},
                    {kA, "CLBD", "3", "CRDT", "2024-03-03", "9", "x", "EUR"},
                    {kA, "OPBD", "4", "CRDT", "2024-03-03", "9", "x", "EUR"},
                    // A reader that writes the closing balance first (OFX).
                    {kB, "CLBD", "6", "DBIT", "2024-04-30", "1", "y", "USD"},
                    {kB, "PRCD", "5", "CRDT", "2024-04-01", "1", "y", "USD"},
                    // The same file read twice.
                    {kB, "PRCD", "5", "CRDT", "2024-04-01", "1", "y", "USD"},
                    {kB, "CLBD", "6", "DBIT", "2024-04-30", "1", "y", "USD"},
                });
    // The opening of 1 stays alone, because a second opening arrives before a closing does; the
    // closing of 3 goes to that second one. The OPBD balance gives no row. For kB both orders,
    // closing first and opening first, give the same pair, and reading the file twice keeps two
    // equal rows instead of merging them.
    EXPECT_EQ(rowsOf(*Fendrix::DSSaldoOverzicht()),
              (Table{
                  {kA, "9", "EUR", "2024-03-01", "1.0", "", ""},
                  {kA, "9", "EUR", "2024-03-02", "2.0", "2024-03-03", "3.0"},
                  {kB, "1", "USD", "2024-04-01", "5.0", "2024-04-30", "-6.0"},
                  {kB, "1", "USD", "2024-04-01", "5.0", "2024-04-30", "-6.0"},
              }));
}

TEST_F(FendrixTest, DrillDownConditionsAreBoundAndJoinTheFilter)
{
    struct Case
    {
        const char *name;
        std::string filter;
        SqlFragment condition;
        Table expected;
    };
    // Each condition narrows what the main filter leaves. Amount conditions ignore direction, so
    // 12.5 finds the credit i1, the batch detail i6 and the debit i8. Column names match without
    // regard to case, as "valdt" shows. Text that is no weekday is compared as a value, so it
    // finds nothing instead of changing the statement.
    const Case cases[] = {
        {"account", "", Fendrix::IBANCondition(kParty), pick({1, 2, 8})},
        {"account with a quote", "", Fendrix::IBANCondition(kQuoted), pick({5})},
        {"account inside the filter", kFilterA, Fendrix::IBANCondition(kParty), pick({1, 2})},
        {"account under accounts and dates", kFilterAB, Fendrix::IBANCondition(kQuoted), pick({5})},
        {"booking on Saturday", "", *Fendrix::WeekdayCondition("6", "BookgDt"), pick({6, 7, 9})},
        {"value date on Monday", "", *Fendrix::WeekdayCondition("1", "valdt"), pick({6, 7, 9})},
        {"value date on Monday in account A", kFilterA, *Fendrix::WeekdayCondition("1", "ValDt"),
         pick({9})},
        {"a digit that is no weekday",
         "",
         *Fendrix::WeekdayCondition("' OR 1=1 --", "BookgDt"),
         {}},
        {"amount 12.5 by its detail amount", "", Fendrix::AmountCondition(12.5), pick({1, 6, 8})},
        {"amount 12.5 under accounts and dates", kFilterAB, Fendrix::AmountCondition(12.5),
         pick({1})},
        {"amount 1234.5 of a debit", "", Fendrix::AmountCondition(1234.5), pick({2})},
        {"amount 0.005", "", Fendrix::AmountCondition(0.005), pick({4})},
        {"amount that nothing has", "", Fendrix::AmountCondition(3), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DECLenFUNCT::sMainFilter = c.filter;
        DatasetRef ds = Fendrix::DSanalyse(1, c.condition);
        EXPECT_EQ(ds->colcount, 8);
        Table expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sortedRows(*ds), expected);
    }
    // A column name cannot be bound as a parameter, so an unknown one yields no condition at all.
    // This is why the cases above may dereference the result: they name known columns.
    EXPECT_FALSE(Fendrix::WeekdayCondition("1", "Amt; DROP TABLE Transactions"));
}

TEST_F(FendrixTest, DrillDownTexts)
{
    // Text that is not a number reads as 0 and gives Sunday, while numbers outside 0 to 6 give an
    // empty name.
    const std::pair<const char *, const char *> names[] = {{"0", "Zondag"},   {"3", "Woensdag"},
                                                           {"6", "Zaterdag"}, {"7", ""},
                                                           {"x", "Zondag"},   {"-1", ""}};
    for (const auto &[digit, name] : names)
        EXPECT_EQ(Fendrix::WeekdayName(digit), name) << digit;
    // When a comma is present the points are thousands separators: "1.234,50" loses its point and
    // its comma becomes one. Without a comma the point is already the decimal sign and stays.
    EXPECT_EQ(Fendrix::AmountFromDisplay("1.234,50"), "1234.50");
    EXPECT_EQ(Fendrix::AmountFromDisplay("1234.5"), "1234.5");
    EXPECT_EQ(Fendrix::AmountFromDisplay("-12,5"), "-12.5");
}

TEST_F(FendrixTest, InformationRowsAndFiles)
{
    DECLenFUNCT::sMainFilter = kFilterA; // plays no role
    DatasetRef ds = Fendrix::InfoDataset();
    // Without a language loaded the Dutch texts stand.
    EXPECT_EQ(ds->sHead, (std::vector<std::string>{"Gegeven", "Info"}));
    // The zero amount counts as a credit, which makes four credits totalling 12.5 + 0 + 1000000 +
    // 45.67 = 1000058.17. The five debits add up to 1277.005, shown as 1277.01. Nine fixed rows
    // come first, then one per file, where fact FILE000 becomes number 001.
    EXPECT_EQ(rowsOf(*ds), (Table{{"IBAN(s)", kA + " | " + kB},
                                  {"Aantal transacties", "9"},
                                  {"Aantal bijschrijvingen", "4"},
                                  {"Aantal afschrijvingen", "5"},
                                  {"Totaal bijgeschreven", "1000058.17"},
                                  {"Totaal afgeschreven", "1277.01"},
                                  {"Eerste boekdatum", "2024-01-01"},
                                  {"Laatste boekdatum", "2024-02-10"},
                                  {"Aantal bestanden", "3"},
                                  {"Bestand 001", "a.xml"},
                                  {"Bestand 002", "b.sta"},
                                  {"Bestand 003", "c.cod"}}));

    // No data set: nine rows with empty values; a count beyond the stored facts.
    std::filesystem::remove(dataFile());
    DatasetRef none = Fendrix::InfoDataset();
    ASSERT_EQ(none->rowcount, 9);
    for (const std::string &v : column(*none, 2))
        EXPECT_EQ(v, "");
    // The stated number of files is far larger than what is stored. The list must be bounded by
    // the stored facts, or building it would run practically without end.
    testsupport::StatementDbBuilder(dataFile())
        .Fact("FileCount", "1e12")
        .Fact("FILE000", "only.xml|CAMT|1");
    DatasetRef huge = Fendrix::InfoDataset();
    EXPECT_LE(huge->rowcount, 9 + 2);
    // Row 10 is the first after the nine fixed ones; it shows the part of the fact before the
    // first bar.
    EXPECT_EQ(huge->GetCell(10, 2), "only.xml");
}

TEST_F(FendrixTest, MissingDatabaseIsAnEmptyResultAndAFailingStatementIsReported)
{
    std::filesystem::remove(dataFile());
    std::string error;
    // Without a file a call returns a data set without columns and leaves the error text empty, as
    // having no data yet is not a failure.
    for (int64_t mode : {1, 2, 4, 8}) {
        DatasetRef ds = Fendrix::DSanalyse(mode, {}, &error);
        EXPECT_EQ(ds->colcount, 0);
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(Fendrix::DSdayoftheweek(&error)->colcount, 0);
    EXPECT_EQ(Fendrix::DSSaldoOverzicht(&error)->colcount, 0);
    DECLenFUNCT::sExtraInfo = "keep";
    EXPECT_EQ(Fendrix::DSbenfordLaw(false, false, &error)->colcount, 0);
    // The earlier text must survive, since there was no outcome to replace it with.
    EXPECT_EQ(DECLenFUNCT::sExtraInfo, "keep");
    EXPECT_EQ(error, "");
    // A data.sqlite is not created by reading it.
    EXPECT_FALSE(std::filesystem::exists(dataFile()));

    // The builder creates the file and its tables again; dropping two of them leaves a database
    // that opens but on which the queries fail.
    testsupport::StatementDbBuilder db(dataFile());
    ASSERT_TRUE(db.Db().Execute("DROP TABLE Transactions; DROP TABLE Balansen"));
    for (int64_t mode : {1, 2, 4, 8}) {
        // Clearing before each call keeps a message from an earlier round from satisfying the
        // check.
        error.clear();
        DatasetRef ds = Fendrix::DSanalyse(mode, {}, &error);
        EXPECT_EQ(ds->colcount, 0);
        EXPECT_NE(error.find("no such table: Transactions"), std::string::npos) << error;
    }
    error.clear();
    // Unlike the DSanalyse modes, the weekday and Benford data sets keep their 3 and 5 columns
    // when the query fails, so a caller has to look at the error text and not at the column count.
    EXPECT_EQ(Fendrix::DSdayoftheweek(&error)->colcount, 3);
    EXPECT_NE(error.find("no such table"), std::string::npos);
    error.clear();
    EXPECT_EQ(Fendrix::DSSaldoOverzicht(&error)->rowcount, 0);
    EXPECT_NE(error.find("no such table: Balansen"), std::string::npos);
    error.clear();
    EXPECT_EQ(Fendrix::DSbenfordLaw(false, false, &error)->colcount, 5);
    EXPECT_EQ(DECLenFUNCT::sExtraInfo, "keep");
    EXPECT_NE(error.find("no such table"), std::string::npos);
}

TEST_F(FendrixTest, EmptyTransactionTable)
{
    // A builder without rows replaces the fixture data and leaves the tables empty.
    testsupport::StatementDbBuilder db(dataFile());
    DatasetRef list = Fendrix::DSanalyse(1);
    EXPECT_EQ(list->colcount, 8);
    EXPECT_EQ(list->rowcount, 0);
    DatasetRef days = Fendrix::DSdayoftheweek();
    ASSERT_EQ(days->rowcount, 7);
    // With no transactions at all a weekday count is an empty cell, not the "0" that a day without
    // rows gets when other days have some.
    EXPECT_EQ(days->GetCell(1, 2), "");
}

} // namespace
