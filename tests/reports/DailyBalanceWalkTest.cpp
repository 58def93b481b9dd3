// The daily balance's reading without a window: the opening balances of all
// accounts read together give what one look-up per account gives (the first
// statement by a LIKE query, its balance by the writers' BalanceCentsAt), on
// data sets made to trip it; and a stop is seen at the next row.
#include "reports/DailyBalanceWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "reports/ReportFixture.h"
#include "support/StatementDbBuilder.h"
#include "writers/StatementBalance.h"

using namespace reportstest;

namespace {

namespace fs = std::filesystem;

// Accounts that begin one another or differ in case only, LIKE's own marks,
// sequence numbers that are one as integers, empty and none, opening rows of
// both kinds dated before, on and after the days asked for, or none.
void buildMixed(const fs::path &file, unsigned seed)
{
    std::mt19937 rng(seed);
    const std::vector<std::string> accounts = {"NL01", "NL012", "NL1", "nl01", "N%1", "N_1"};
    const std::vector<std::string> numbers = {"1", "01", "2", "002", "x", ""};
    testsupport::Rows tx, bal;
    auto day = [&](int d) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "2024-03-%02d", d);
        return std::string(buf);
    };
    const testsupport::Cell null;
    for (int i = 0; i < 500; ++i) {
        const std::string &a = accounts[rng() % accounts.size()];
        const bool noNumber = rng() % 25 == 0;
        const std::string &n = numbers[rng() % numbers.size()];
        const bool detail = rng() % 5 == 0;
        const char *ind[] = {"CRDT", "DBIT", "", "DBIT"};
        tx.push_back({a, noNumber ? null : testsupport::Cell(n), day(1 + int(rng() % 20)),
                      std::string(ind[rng() % 4]), detail ? "true" : "false",
                      std::to_string(rng() % 10000) + "." + std::to_string(rng() % 100),
                      std::to_string(rng() % 500) + ".25"});
    }
    for (const std::string &a : accounts)
        for (const std::string &n : numbers) {
            const int kind = int(rng() % 4);
            if (kind == 3)
                continue; // no opening row
            bal.push_back({a, n, kind == 2 ? "OPBD" : "PRCD", day(1 + int(rng() % 20)),
                           std::to_string(rng() % 3000) + ".10", rng() % 2 ? "CRDT" : "DBIT"});
            if (kind == 1)
                bal.push_back({a, n, "PRCD", day(1 + int(rng() % 20)), "1.00", "CRDT"});
        }
    testsupport::StatementDbBuilder db(file);
    db.Transactions(
          {"StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "CdtDbtInd", "Details", "Amt", "AmtDtlsAmt"},
          tx)
        .Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd"}, bal);
}

class DailyBalanceWalkTest : public ReportTest
{
};

TEST_F(DailyBalanceWalkTest, AllBalancesAtOnceAreTheLookUpsOneByOne)
{
    const std::vector<std::string> accounts = {"NL01", "NL012", "NL1", "nl01",
                                               "N%1",  "N_1",   "NL9", ""};
    const std::vector<std::string> numbers = {"1", "01", "2", "002", "x", "", "9"};
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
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
    for (unsigned seed : {5u, 6u, 7u}) {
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
