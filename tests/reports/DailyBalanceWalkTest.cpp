// The daily balance's reading without a window: the opening balances of all
// accounts read together give what one look-up per account gives (the first
// statement by a LIKE query, its balance by the writers' BalanceCentsAt), on
// data sets made to trip it; and a stop is seen at the next row.
#include "reports/DailyBalanceWalk.h"

#include <gtest/gtest.h>

#include <algorithm>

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
