// The daily balance's reading without a window: the opening balances of all
// accounts read together give what one look-up per account gives (the first
// statement by a LIKE query, its balance by the writers' BalanceCentsAt), on
// data sets made to trip it; the walk's one pass over the rows gives the
// points of the daily sums in SQL and the first statements' pass of their
// own; and a stop is seen at the next row.
#include "reports/DailyBalanceWalk.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "reports/DayNumber.h"
#include "reports/ReportFixture.h"
#include "support/StatementDbBuilder.h"
#include "writers/StatementBalance.h"

using namespace reportstest;

namespace {

namespace fs = std::filesystem;

// Accounts that begin one another or differ in case only, LIKE's own marks,
// sequence numbers that are one as integers, empty and none, opening rows of
// both kinds dated before, on and after the days asked for, or none: picked
// by steps of their own from the seed.
void buildMixed(const fs::path &file, int seed)
{
    const std::string accounts = R"(["NL01", "NL012", "NL1", "nl01", "N%1", "N_1"])";
    const std::string numbers = R"(["1", "01", "2", "002", "x", ""])";
    testsupport::StatementDbBuilder db(file);
    auto pick = [](const char *list, int step, int n) {
        return "json_extract(" + std::string(list) + ", '$[' || ((x * " + std::to_string(step) +
               " + ?3) % " + std::to_string(n) + ") || ']')";
    };
    ASSERT_TRUE(db.Db().Execute(
        "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 500) "
        "INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, BookgDt, CdtDbtInd, Details, Amt, "
        "AmtDtlsAmt) SELECT " +
            pick("?1", 7, 6) + ", CASE WHEN (x * 11 + ?3) % 25 = 0 THEN NULL ELSE " +
            pick("?2", 13, 6) +
            " END, date('2024-03-01', '+' || ((x * 17 + ?3) % 20) || ' days'), " +
            pick("'[\"CRDT\", \"DBIT\", \"\", \"DBIT\"]'", 19, 4) +
            ", CASE WHEN (x * 23 + ?3) % 5 = 0 THEN 'true' ELSE 'false' END, "
            "((x * 7919 + ?3) % 1000000) / 100.0, ((x * 31 + ?3) % 50000) / 100.0 + 0.25 FROM k",
        {accounts, numbers, int64_t(seed)}));
    // Per statement no opening row, one of either kind, or two PRCD rows.
    ASSERT_TRUE(db.Db().Execute(
        "WITH a(i, v) AS (SELECT key, value FROM json_each(?1)), "
        "n(j, w) AS (SELECT key, value FROM json_each(?2)), "
        "s(i, v, w, kind) AS (SELECT i, v, w, (i * 5 + j * 3 + ?3) % 4 FROM a, n) "
        "INSERT INTO Balansen (StmtIBAN, StmtElctrncSeqNb, Tp, Dt, Amt, CdtDbtInd) "
        "SELECT v, w, CASE kind WHEN 2 THEN 'OPBD' ELSE 'PRCD' END, "
        "date('2024-03-01', '+' || ((i * 7 + ?3) % 20) || ' days'), (i * 977 % 3000) + 0.10, "
        "CASE (i + ?3) % 2 WHEN 0 THEN 'CRDT' ELSE 'DBIT' END FROM s WHERE kind < 3 "
        "UNION ALL SELECT v, w, 'PRCD', date('2024-03-01', '+' || ((i * 3 + ?3) % 20) || ' days'), "
        "1.00, 'CRDT' FROM s WHERE kind = 1",
        {accounts, numbers, int64_t(seed)}));
}

class DailyBalanceWalkTest : public ReportTest
{
};

TEST_F(DailyBalanceWalkTest, AllBalancesAtOnceAreTheLookUpsOneByOne)
{
    const std::vector<std::string> accounts = {"NL01", "NL012", "NL1", "nl01",
                                               "N%1",  "N_1",   "NL9", ""};
    const std::vector<std::string> numbers = {"1", "01", "2", "002", "x", "", "9"};
    for (int seed : {1, 2, 3, 4}) {
        buildMixed(dataFile(), seed);
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        std::vector<DailyBalanceWalk::StatementKey> keys;
        for (const std::string &a : accounts)
            for (const std::string &n : numbers)
                keys.push_back({a, n});
        keys.push_back(keys[3]); // one named twice counts twice
        for (const char *day : {"2024-03-01", "2024-03-09", "2024-03-20", "2024-04-01"}) {
            const std::vector<int64_t> all = DailyBalanceWalk::BalancesCentsAt(db, keys, day);
            ASSERT_EQ(all.size(), keys.size());
            for (size_t i = 0; i < keys.size(); ++i)
                EXPECT_EQ(all[i], writers::BalanceCentsAt(dataFile(), keys[i].account,
                                                          keys[i].sequence, day))
                    << "seed " << seed << " " << keys[i].account << "/" << keys[i].sequence << " "
                    << day;
        }
    }
}

TEST_F(DailyBalanceWalkTest, TheFirstStatementsInOnePassAreTheLikeQueryOfEachAccount)
{
    const std::vector<std::string> accounts = {"NL01", "nl0", "NL012", "N",  "n%",
                                               "N_",   "NL9", "NL1",   "N%1"};
    for (int seed : {5, 6, 7}) {
        buildMixed(dataFile(), seed);
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        for (bool dates : {false, true}) {
            MainFilter f;
            f.hasDates = dates;
            f.startDate = "2024-03-05";
            f.endDate = "2024-03-12";
            const SqlFragment range = f.DateCondition();
            const auto firsts = DailyBalanceWalk::FirstStatements(db, accounts, range);
            ASSERT_EQ(firsts.size(), accounts.size());
            // The query each account had of its own, and the rows that tie with its row.
            platform::Statement one = db.Prepare(
                "SELECT StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER), BookgDt FROM Transactions "
                "WHERE StmtIBAN LIKE ? ESCAPE '\\'" +
                range.sql +
                " ORDER BY StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER), BookgDt LIMIT 1");
            platform::Statement ties = db.Prepare(
                "SELECT DISTINCT IFNULL(StmtElctrncSeqNb, '') FROM Transactions WHERE StmtIBAN = ? "
                "AND CAST(StmtElctrncSeqNb AS INTEGER) IS ? AND BookgDt IS ?" +
                range.sql);
            for (size_t i = 0; i < accounts.size(); ++i) {
                SCOPED_TRACE(accounts[i]);
                std::string pattern;
                for (char c : accounts[i])
                    pattern += (c == '%' || c == '_' || c == '\\') ? std::string("\\") + c
                                                                   : std::string(1, c);
                one.Reset();
                one.Bind(1, std::string_view(pattern + "%"));
                for (size_t v = 0; v < range.values.size(); ++v)
                    one.Bind(int(v + 2), range.values[v]);
                if (!one.Step()) {
                    EXPECT_FALSE(firsts[i]);
                    continue;
                }
                ASSERT_TRUE(firsts[i]);
                EXPECT_EQ(firsts[i]->number, one.ColumnInt(1));
                // Rows of one account and day whose numbers are one integer
                // ("1", "01") may stand in either order.
                ties.Reset();
                ties.Bind(1, std::string_view(one.ColumnText(0)));
                if (one.ColumnIsNull(1))
                    ties.BindNull(2);
                else
                    ties.Bind(2, one.ColumnInt(1));
                ties.Bind(3, std::string_view(one.ColumnText(2)));
                for (size_t v = 0; v < range.values.size(); ++v)
                    ties.Bind(int(v + 4), range.values[v]);
                std::vector<std::string> texts;
                while (ties.Step())
                    texts.push_back(ties.ColumnText(0));
                EXPECT_NE(std::find(texts.begin(), texts.end(), firsts[i]->sequence), texts.end())
                    << firsts[i]->sequence;
            }
        }
    }
}

// The walk as it read its rows before: the day sums in SQL, then the first
// statements in a pass of their own.
DailyBalanceWalk::Points plainWalk(platform::Database &db, const MainFilter &filter,
                                   const std::vector<std::string> &accounts,
                                   const std::string &start, const std::string &end)
{
    std::vector<DailyBalanceWalk::DaySum> days;
    const SqlFragment where = filter.Where();
    platform::Statement sums = db.Prepare(DailyBalanceWalk::DailySumsSql(where));
    for (size_t i = 0; i < where.values.size(); ++i)
        sums.Bind(int(i + 1), where.values[i]);
    while (sums.Step()) {
        const std::optional<int64_t> day = DayNumber::Parse(sums.ColumnView(0));
        if (!day)
            throw DailyBalanceWalk::WalkError("booking date is no date: " + sums.ColumnText(0));
        days.push_back({*day, sums.ColumnDouble(1)});
    }
    if (days.empty() && start.empty())
        return {};
    if (!DayNumber::Parse(start))
        throw DailyBalanceWalk::WalkError("start date is no date: " + start);
    const double opening =
        DailyBalanceWalk::OpeningBalance(db, accounts, filter.DateCondition(), start);
    return DailyBalanceWalk::Steps(days, opening, start, end);
}

// The points of a walk, or nothing when it fails.
template <class F> std::optional<DailyBalanceWalk::Points> outcome(F &&walk)
{
    try {
        return walk();
    } catch (const DailyBalanceWalk::WalkError &) {
        return std::nullopt;
    }
}

void expectSamePoints(const std::optional<DailyBalanceWalk::Points> &walked,
                      const std::optional<DailyBalanceWalk::Points> &plain)
{
    ASSERT_EQ(walked.has_value(), plain.has_value()) << "one of them failed";
    if (!plain)
        return;
    EXPECT_EQ(walked->labels, plain->labels);
    ASSERT_EQ(walked->values.size(), plain->values.size());
    for (size_t i = 0; i < plain->values.size(); ++i) {
        ASSERT_EQ(walked->values[i], plain->values[i])
            << "point " << i << ": " << walked->values[i].ToDouble() << " against "
            << plain->values[i].ToDouble();
    }
}

// Rows over a year of days in table order unlike date order, amounts of
// every size with up to four decimals, whole, as text, as text that is no
// number, or none, accounts that begin one another or differ in case, no
// account at all, and many rows a day.
void buildWide(const fs::path &file, int seed, int rows)
{
    testsupport::StatementDbBuilder db(file);
    const std::string accounts =
        R"(["NL01", "NL012", "NL1", "nl01", "N%1", "N_1", "NL01BANK0000000001", "IE29AIBK'9311"])";
    // Each account's sequence numbers start at a number of its own.
    ASSERT_TRUE(db.Db().Execute(
        "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < ?3) "
        "INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, BookgDt, CdtDbtInd, Details, Amt, "
        "AmtDtlsAmt) SELECT CASE WHEN (x * 29 + ?2) % 97 = 0 THEN NULL ELSE json_extract(?1, "
        "'$[' || ((x * 7 + ?2) % 8) || ']') END, "
        "CAST((x * 3 + ?2) % 40 + 5 * ((x * 7 + ?2) % 8) AS TEXT), "
        "date('2023-06-01', '+' || ((x * 7919 + ?2) % 400) || ' days'), "
        "CASE (x + ?2) % 3 WHEN 0 THEN 'DBIT' ELSE 'CRDT' END, "
        "CASE WHEN (x * 13 + ?2) % 6 = 0 THEN 'true' ELSE 'false' END, "
        "CASE (x * 11 + ?2) % 9 WHEN 0 THEN ((x * 104729 + ?2) % 100000000) / 10000.0 "
        "WHEN 1 THEN ((x * 31 + ?2) % 1000) * 1000000.37 WHEN 2 THEN (x % 50) "
        "WHEN 3 THEN CAST(((x * 17 + ?2) % 99999) / 100.0 AS TEXT) WHEN 4 THEN 'n/a' "
        "WHEN 5 THEN NULL WHEN 6 THEN ((x * 7 + ?2) % 1000) / 1000.0 "
        "ELSE ((x * 7919 + ?2) % 10000000) / 100.0 END, "
        "((x * 37 + ?2) % 300000) / 100.0 FROM k",
        {accounts, int64_t(seed), int64_t(rows)}));
    // An opening row of every statement, of an amount and a day of its own.
    ASSERT_TRUE(db.Db().Execute(
        "INSERT INTO Balansen (StmtIBAN, StmtElctrncSeqNb, Tp, Dt, Amt, CdtDbtInd) "
        "SELECT StmtIBAN, StmtElctrncSeqNb, 'PRCD', MIN(BookgDt), "
        "(length(StmtIBAN) * 1000 + CAST(StmtElctrncSeqNb AS INTEGER) * 37 + ?1) / 100.0, "
        "CASE WHEN unicode(StmtIBAN) % 2 = 0 THEN 'CRDT' ELSE 'DBIT' END FROM Transactions "
        "WHERE StmtIBAN IS NOT NULL GROUP BY StmtIBAN, StmtElctrncSeqNb",
        {int64_t(seed)}));
}

TEST_F(DailyBalanceWalkTest, TheOnePassGivesThePointsOfTheSqlSumsAndTheFirstStatementsPass)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> ticked; // the filter's accounts; none: all
        bool dates;
        std::vector<std::string> accounts; // whose opening balances add
    };
    const std::vector<Case> cases = {
        {"no filter", {}, false, {"NL01", "nl0", "NL012", "N", "n%", "N_", "NL9", "NL1", "N%1"}},
        {"dates only", {}, true, {"NL01", "NL1", "IE29AIBK'9311", "NL01BANK0000000001"}},
        {"ticked accounts",
         {"NL01", "nl01", "IE29AIBK'9311"},
         false,
         {"NL01", "nl01", "IE29AIBK'9311"}},
        {"ticked accounts and dates",
         {"NL012", "N%1", "NL01BANK0000000001"},
         true,
         {"NL012", "N%1", "NL01BANK0000000001"}},
        {"a ticked account without rows", {"XX00"}, true, {"XX00"}},
        // Their first statement is of an account the filter does not sum.
        {"a ticked account in other letters", {"nl01"}, false, {"nl01"}},
        {"a ticked beginning of accounts", {"NL0"}, true, {"NL0"}},
    };
    for (int seed : {11, 12, 13}) {
        buildWide(dataFile(), seed, 6000);
        for (bool indexed : {false, true}) {
            platform::Database db(dataFile());
            ASSERT_TRUE(db.Connect());
            // The transaction list's index may lead the SQL through the days
            // in another order of rows.
            if (indexed) {
                ASSERT_TRUE(db.Execute(
                    "CREATE INDEX IF NOT EXISTS ByDay ON Transactions (BookgDt, StmtIBAN)"));
            }
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed) +
                             (indexed ? " indexed" : ""));
                MainFilter f;
                f.accounts = c.ticked;
                f.hasDates = c.dates;
                f.startDate = "2023-09-10";
                f.endDate = "2024-04-20";
                for (const auto &[start, end] : std::vector<std::pair<std::string, std::string>>{
                         {"2023-09-10", "2024-04-20"}, {"2023-05-01", "2024-08-01"}, {"", ""}}) {
                    SCOPED_TRACE("from " + start);
                    expectSamePoints(
                        outcome(
                            [&] { return DailyBalanceWalk::Walk(db, f, c.accounts, start, end); }),
                        outcome([&] { return plainWalk(db, f, c.accounts, start, end); }));
                }
            }
        }
    }
}

TEST_F(DailyBalanceWalkTest, TheOnePassFailsWhereTheSqlSumsFail)
{
    struct Case
    {
        const char *name;
        const char *date; // a booking date that is none
    };
    for (const Case &c : {Case{"no date", nullptr}, Case{"not a date", "2023-13-45"},
                          Case{"empty", ""}, Case{"a word", "gisteren"}}) {
        SCOPED_TRACE(c.name);
        buildWide(dataFile(), 21, 500);
        {
            platform::Database db(dataFile());
            ASSERT_TRUE(db.Connect());
            ASSERT_TRUE(db.Execute(
                "INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, BookgDt, CdtDbtInd, Amt) "
                "VALUES ('NL01', '3', ?, 'CRDT', 1.5)",
                {c.date ? platform::SqlValue(std::string(c.date)) : platform::SqlValue()}));
        }
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        MainFilter none;
        EXPECT_THROW(plainWalk(db, none, {"NL01"}, "2023-09-10", "2024-04-20"),
                     DailyBalanceWalk::WalkError);
        EXPECT_THROW(DailyBalanceWalk::Walk(db, none, {"NL01"}, "2023-09-10", "2024-04-20"),
                     DailyBalanceWalk::WalkError);
        // Under a filter's dates that row is read only where its text is
        // between them.
        MainFilter dated;
        dated.hasDates = true;
        dated.startDate = "2023-09-10";
        dated.endDate = "2024-04-20";
        expectSamePoints(
            outcome([&] {
                return DailyBalanceWalk::Walk(db, dated, {"NL01"}, "2023-09-10", "2024-04-20");
            }),
            outcome([&] { return plainWalk(db, dated, {"NL01"}, "2023-09-10", "2024-04-20"); }));
    }
    // A start that is no date fails once there are rows.
    platform::Database db(dataFile());
    ASSERT_TRUE(db.Connect());
    EXPECT_THROW(DailyBalanceWalk::Walk(db, MainFilter{}, {"NL01"}, "1 april", "2024-04-20"),
                 DailyBalanceWalk::WalkError);
}

// The opening rows the walk reads beside its pass give the balances of the
// rows it reads itself, on opening rows of every kind and day; and while its
// connection has changes not yet committed, it reads what that connection
// sees, not what the file holds.
TEST_F(DailyBalanceWalkTest, TheOpeningRowsReadBesideThePassAreThoseTheConnectionSees)
{
    const std::vector<std::string> accounts = {"NL01", "NL012", "NL1", "nl01",
                                               "N%1",  "N_1",   "NL9", "nl0"};
    for (int seed : {1, 2, 3, 4}) {
        SCOPED_TRACE(seed);
        buildMixed(dataFile(), seed);
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        MainFilter none;
        for (const char *start : {"2024-03-01", "2024-03-09", "2024-03-20"}) {
            SCOPED_TRACE(start);
            expectSamePoints(
                outcome([&] {
                    return DailyBalanceWalk::Walk(db, none, accounts, start, "2024-03-25");
                }),
                outcome([&] { return plainWalk(db, none, accounts, start, "2024-03-25"); }));
        }
        const DailyBalanceWalk::Points committed =
            DailyBalanceWalk::Walk(db, none, accounts, "2024-03-09", "2024-03-25");
        ASSERT_TRUE(db.Begin());
        ASSERT_TRUE(db.Execute("UPDATE Balansen SET Amt = Amt + 1000"));
        const DailyBalanceWalk::Points changed =
            DailyBalanceWalk::Walk(db, none, accounts, "2024-03-09", "2024-03-25");
        expectSamePoints(changed, plainWalk(db, none, accounts, "2024-03-09", "2024-03-25"));
        EXPECT_NE(changed.values.front(), committed.values.front());
        ASSERT_TRUE(db.Rollback());
    }
}

TEST_F(DailyBalanceWalkTest, AStopIsSeenAtTheNextRow)
{
    buildMixed(dataFile(), 8);
    platform::Database db(dataFile());
    ASSERT_TRUE(db.Connect());
    MainFilter none;
    const std::vector<std::string> accounts = {"NL01", "NL1", "N%1"};
    int64_t rows = 0;
    const DailyBalanceWalk::Points all = DailyBalanceWalk::Walk(
        db, none, accounts, "2024-03-01", "2024-03-25", {{}, [&rows] { ++rows; }});
    ASSERT_FALSE(all.labels.empty());
    ASSERT_GT(rows, 50);
    // A stop asked after k rows: the walk reads no further row.
    for (int64_t k : {int64_t(0), int64_t(1), rows / 3, rows / 2, rows - 1}) {
        SCOPED_TRACE(k);
        int64_t read = 0;
        const DailyBalanceWalk::Progress stopAtK{[&] { return read >= k; }, [&read] { ++read; }};
        EXPECT_THROW(
            DailyBalanceWalk::Walk(db, none, accounts, "2024-03-01", "2024-03-25", stopAtK),
            DailyBalanceWalk::WalkStopped);
        EXPECT_EQ(read, k);
    }
    // The connection is free of the stop afterwards.
    EXPECT_EQ(DailyBalanceWalk::Walk(db, none, accounts, "2024-03-01", "2024-03-25").values,
              all.values);
}

} // namespace
