/*
 * Runs the main filter text, an account part and a date part with a bar between them, through the
 * code that turns it into SQL. The text sits in the static DECLenFUNCT::sMainFilter; tests set it
 * first and then ask sGetFilter or MainFilter::Current for fragments. Where there are rows, the
 * fragment with bound values is run against a real database and checked by the amounts it selects.
 * The fixture resets the static state and gives each test its own data folder, while the last test
 * works on the statics alone and resets them itself.
 */
#include "statements/MainFilter.h"

#include <gtest/gtest.h>

#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"

namespace {

// The two halves of a filter text, without the bar. kTwo + "|" + kDates has to become " WHERE " +
// kTwo + " AND " + kDates.
const std::string kDates = "(BookgDt BETWEEN '2024-01-01' AND '2024-03-31')";
const std::string kTwo = "StmtIBAN IN ('NL01','NL02')";

// kind1 to kind3 are the results of sGetFilter(1) to sGetFilter(3): a whole WHERE clause, the list
// of accounts, and a date condition to append to a WHERE that is already there.
struct Case
{
    const char *name;
    std::string filter;
    std::string kind1, kind2, kind3;
};

class MainFilterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The counter outlives the fixture objects, so the folders are filter1, filter2 and so on,
        // and no test finds the data of another. The settings connection is reset before the
        // folder changes, so it cannot carry over from the previous one.
        static int run = 0;
        CAMTMT940::ResetToInitialValues();
        DECLenFUNCT::ResetToInitialValues();
        SettingsStore::ResetConnection();
        data_ = testsupport::UseFreshDataFolder("filter" + std::to_string(++run));
    }
    void TearDown() override { SettingsStore::ResetConnection(); }
    std::filesystem::path dataFile() const { return data_ / "data.sqlite"; }

  private:
    std::filesystem::path data_;
};

TEST_F(MainFilterTest, FragmentsOfEveryFilterForm)
{
    // This stored list is what kind 2 falls back to when the filter has no account part.
    testsupport::StatementDbBuilder(dataFile()).Fact("IBAN", "NL01 | NL02 | NL03");
    const Case cases[] = {
        {"empty", "", "", "NL01 | NL02 | NL03", ""},
        {"bar only", "|", "", "NL01 | NL02 | NL03", ""},
        {"dates only", "|" + kDates, " WHERE " + kDates, "NL01 | NL02 | NL03", " AND " + kDates},
        {"one account", "StmtIBAN IN ('NL01')|", " WHERE StmtIBAN IN ('NL01')", "NL01", ""},
        {"both", kTwo + "|" + kDates, " WHERE " + kTwo + " AND " + kDates, "NL01 | NL02",
         " AND " + kDates},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DECLenFUNCT::sMainFilter = c.filter;
        EXPECT_EQ(DECLenFUNCT::sGetFilter(1), c.kind1);
        EXPECT_EQ(DECLenFUNCT::sGetFilter(2), c.kind2);
        EXPECT_EQ(DECLenFUNCT::sGetFilter(3), c.kind3);
        EXPECT_EQ(DECLenFUNCT::sGetFilter(0), "");
        EXPECT_EQ(DECLenFUNCT::sGetFilter(4), "");
        // The window writes the text back from its parts unchanged.
        if (!c.filter.empty()) {
            // The round trip must be exact, down to the lone bar. The empty text is not held to
            // it.
            EXPECT_EQ(MainFilter::FromText(c.filter).ToText(), c.filter);
        }
    }
}

TEST_F(MainFilterTest, NoDataSetGivesNoAccounts)
{
    // No database was made in this folder, so there is no stored list to fall back to; the answer
    // is empty text, not an error.
    DECLenFUNCT::sMainFilter.clear();
    EXPECT_EQ(DECLenFUNCT::sGetFilter(2), "");
}

// The bound fragment must select exactly the rows of the text fragment, also
// for an account number with a quote in it.
TEST_F(MainFilterTest, BoundFragmentSelectsTheSameRows)
{
    testsupport::StatementDbBuilder db(dataFile());
    // The amounts are all different, so the joined amounts tell which rows were selected. The
    // dates stand on and just outside the limits: 2024-01-01 and 2024-03-31 count as inside,
    // 2023-12-31 and 2024-04-01 do not.
    db.Transactions({"StmtIBAN", "BookgDt", "Amt", "CdtDbtInd"},
                    {{"NL01", "2023-12-31", "1.00", "CRDT"},
                     {"NL01", "2024-01-01", "2.00", "CRDT"},
                     {"O'Brien", "2024-02-10", "3.00", "DBIT"},
                     {"NL02", "2024-03-31", "4.00", "CRDT"},
                     {"NL03", "2024-02-01", "5.00", "DBIT"},
                     {"NL02", "2024-04-01", "6.00", "DBIT"}});
    MainFilter accountsOnly;
    accountsOnly.accounts = {"NL01", "O'Brien"};
    MainFilter both = accountsOnly;
    both.hasDates = true;
    both.startDate = "2024-01-01";
    both.endDate = "2024-03-31";
    MainFilter datesOnly = both;
    datesOnly.accounts.clear();
    // All four combinations: no restriction, accounts, accounts with dates, dates. Setting
    // sMainFilter once serves both sides, since sGetFilter and Current both work from it.
    for (const MainFilter &f : {MainFilter(), accountsOnly, both, datesOnly}) {
        DECLenFUNCT::sMainFilter = f.ToText();
        SCOPED_TRACE(DECLenFUNCT::sMainFilter);
        const auto byText = db.Db().ScalarText("SELECT group_concat(Amt) FROM Transactions" +
                                               DECLenFUNCT::sGetFilter(1));
        const SqlFragment where = MainFilter::Current().Where();
        const auto bound = db.Db().ScalarText(
            "SELECT group_concat(Amt) FROM Transactions" + where.sql, where.values);
        // group_concat over no rows is NULL, so this also requires each filter to select
        // something.
        ASSERT_TRUE(byText && bound);
        EXPECT_EQ(*bound, *byText);
    }
    DECLenFUNCT::sMainFilter = both.ToText();
    EXPECT_EQ(DECLenFUNCT::sMainFilter,
              "StmtIBAN IN ('NL01','O''Brien')|(BookgDt BETWEEN '2024-01-01' AND '2024-03-31')");
    EXPECT_EQ(*db.Db().ScalarText("SELECT group_concat(Amt) FROM Transactions" +
                                  DECLenFUNCT::sGetFilter(1)),
              "2.0,3.0");
    // The account list names the accounts as stored.
    EXPECT_EQ(DECLenFUNCT::sGetFilter(2), "NL01 | O'Brien");
    // This is kind 3 with placeholders: it starts with " AND" and needs a condition before it. The
    // two dates travel in values, in the order of the question marks.
    const SqlFragment dates = MainFilter::Current().DateCondition();
    EXPECT_EQ(dates.sql, " AND (BookgDt BETWEEN ? AND ?)");
    EXPECT_EQ(dates.values.size(), 2u);
}

TEST_F(MainFilterTest, AnyNumberOfAccountsSelectsItsRows)
{
    // Texts that a JSON array must carry exactly: quotes, backslashes,
    // control characters, letters beyond ASCII.
    const std::vector<std::string> awkward = {
        "NL01", "O'Brien", "say \"x\"", "a\\b", "tab\there", "nl\x01x", "Caf\xC3\xA9 \xE2\x82\xAC",
        ""};
    testsupport::StatementDbBuilder db(dataFile());
    testsupport::Rows rows;
    // The amount is the position plus one, so the eight texts own the amounts 1 to 8, the empty
    // text being 8. NL99 with 100 is in no filter and must stay out.
    for (size_t i = 0; i < awkward.size(); ++i)
        rows.push_back({awkward[i], std::to_string(i + 1)});
    rows.push_back({"NL99", "100"});
    db.Transactions({"StmtIBAN", "Amt"}, rows);
    // The extra accounts go on top of the eight, so the second size already lies past
    // kMaxBoundValues.
    for (size_t extra : {size_t(0), kMaxBoundValues, size_t(40000)}) {
        SCOPED_TRACE(extra);
        MainFilter f;
        f.accounts = awkward;
        for (size_t i = 0; i < extra; ++i)
            f.accounts.push_back("XX" + std::to_string(i));
        const SqlFragment where = f.Where();
        // Past the limit the whole list is bound as one value; up to it, the number of values must
        // not be one.
        EXPECT_EQ(where.values.size() == 1, f.accounts.size() > kMaxBoundValues);
        // Amt is REAL and would read as "1.0"; the cast gives "1". The XX accounts own no rows, so
        // the result is the same for each size.
        const auto bound = db.Db().ScalarText(
            "SELECT group_concat(CAST(Amt AS INTEGER)) FROM Transactions" + where.sql,
            where.values);
        ASSERT_TRUE(bound) << db.Db().ErrorMessage();
        EXPECT_EQ(*bound, "1,2,3,4,5,6,7,8");
        // The text the window writes holds them all, and reads back to them.
        EXPECT_EQ(MainFilter::FromText(f.ToText()).accounts.size(), f.accounts.size());
    }
}

TEST_F(MainFilterTest, BuilderSummaryMatchesTheRows)
{
    testsupport::StatementDbBuilder db(dataFile());
    db.Transactions(
          {"StmtIBAN", "BookgDt", "Amt", "CdtDbtInd", "Details", "AmtDtlsAmt", "FileName"},
          {{"NL02", "2024-01-05", "10.10", "CRDT", std::nullopt, std::nullopt, "a.xml"},
           {"NL01", "2024-01-02", "99.00", "DBIT", "true", "0.20", "a.xml"},
           {"NL02", "2024-02-01", "0.05", "DBIT", std::nullopt, std::nullopt, "b.xml"}})
        .Summarize();
    // Accounts stand in the order of their first row, not sorted. The debit total is 0.25: the
    // detail row counts its own 0.20 instead of 99.00, plus 0.05. StartDate is the earliest date,
    // though it is in the second row.
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("IBAN"), "NL02 | NL01");
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("transactions"), "3");
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("TOTamtCdt"), "10.10");
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("TOTamtDbt"), "0.25");
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("StartDate"), "2024-01-02");
    EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("FileCount"), "2");
    // A row with fewer values than there are columns is rejected.
    EXPECT_THROW(db.Transactions({"StmtIBAN", "Amt"}, {{"NL01"}}), std::invalid_argument);
}

} // namespace

// After a reload the filter keeps the accounts the entries hold, compared as
// the query compares them (the trimmed text, letter for letter, a quote
// doubled in the literal only); none or all left is no account restriction.
TEST(MainFilterKeep, TheFilterKeepsTheAccountsTheEntriesHold)
{
    // An entry is a flag, a bar and the account text, which may have spaces around it. kept and
    // flags are the filter and the entries expected after the call.
    struct Case
    {
        const char *name;
        std::string filter;
        std::vector<std::string> entries;
        std::string kept;
        std::vector<std::string> flags;
    };
    // In "one held", NL01 has no entry and leaves the filter, NL02 stays, and NL03 gets flag 0.
    // With none or all held the account part goes and every flag is 1.
    const Case cases[] = {
        {"no account part", "|" + kDates, {"1|NL01", "1|NL02"}, "|" + kDates, {"1|NL01", "1|NL02"}},
        {"none held", kTwo + "|", {"1|NL03", "1| NL04"}, "|", {"1|NL03", "1| NL04"}},
        {"none held, the dates stay", kTwo + "|" + kDates, {"1|NL03"}, "|" + kDates, {"1|NL03"}},
        {"one held",
         kTwo + "|",
         {"1|NL02 ", "1| NL03"},
         "StmtIBAN IN ('NL02')|",
         {"1|NL02 ", "0| NL03"}},
        {"all held", kTwo + "|", {"1|NL02 ", "1| NL01"}, "|", {"1|NL02 ", "1| NL01"}},
        {"the same set",
         kTwo + "|",
         {"1|NL01 ", "1| NL02", "1| NL03"},
         kTwo + "|",
         {"1|NL01 ", "1| NL02", "0| NL03"}},
        {"letter case differs",
         "StmtIBAN IN ('nl01')|",
         {"1|NL01", "1|NL02"},
         "|",
         {"1|NL01", "1|NL02"}},
        {"a quote",
         "StmtIBAN IN ('IE29''X','NL01')|",
         {"1|IE29'X", "1|NL02"},
         "StmtIBAN IN ('IE29''X')|",
         {"1|IE29'X", "0|NL02"}},
        {"no entries", kTwo + "|" + kDates, {}, "|" + kDates, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DECLenFUNCT::sMainFilter = c.filter;
        DECLenFUNCT::sFILTERoptionsIBAN = c.entries;
        // The result tells only whether the filter text changed. "the same set" returns false and
        // still sets the flag of NL03 to 0.
        EXPECT_EQ(DECLenFUNCT::KeepMainFilterToAccounts(), c.kept != c.filter);
        EXPECT_EQ(DECLenFUNCT::sMainFilter, c.kept);
        EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN, c.flags);
    }
    // There is no fixture here to clear the statics for whatever test runs next.
    DECLenFUNCT::ResetToInitialValues();
}
