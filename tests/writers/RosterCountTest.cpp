// The count of statements with balances, made without a sort, against the
// GROUP BY it stands for, over keys of every kind a statement file can hold.
#include "platform/db.h"
#include "support/TestEnv.h"
#include "writers/StatementRoster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int64_t groupedCount(platform::Database &db, const std::string &accountCondition)
{
    platform::Statement st = db.Prepare(
        "SELECT COUNT(*) FROM (SELECT 1 FROM Balansen WHERE Tp IN ('PRCD','OPBD','CLBD') "
        "AND StmtIBAN IS NOT NULL AND StmtElctrncSeqNb IS NOT NULL" +
        accountCondition + " GROUP BY StmtIBAN, StmtElctrncSeqNb)");
    return st.Step() ? st.ColumnInt(0) : -1;
}

struct Table
{
    const char *name;
    const char *create; // Balansen as the program makes it, or with untyped keys
};

TEST(RosterCount, CountsTheStatementsAsGroupByTellsThemApart)
{
    const Table tables[] = {
        {"typed", "CREATE TABLE Balansen (StmtIBAN TEXT, Tp TEXT, Amt REAL, Ccy TEXT, CdtDbtInd "
                  "TEXT, Dt TEXT, StmtId TEXT, StmtElctrncSeqNb TEXT, FileName TEXT)"},
        // A file from outside may declare its key columns without a type.
        {"untyped", "CREATE TABLE Balansen (StmtIBAN, Tp TEXT, Amt REAL, Ccy TEXT, CdtDbtInd TEXT, "
                    "Dt TEXT, StmtId TEXT, StmtElctrncSeqNb, FileName TEXT)"},
    };
    // Keys that are equal or apart only by their kind, case, blanks or bytes.
    const char *keys[] = {"'A', '1'",
                          "'A', 1",
                          "'A', 1.0",
                          "'A', '1.0'",
                          "'A', x'31'",
                          "'A', '1 '",
                          "'a', '1'",
                          "'A', '01'",
                          "1, 1",
                          "1.0, 1",
                          "x'41', '1'",
                          "'A', -0.0",
                          "'A', 0",
                          "'A', 0.5",
                          "'A', 1e300",
                          "'A', 9223372036854775807",
                          "'A', 9.223372036854775807e18",
                          "'A', ''",
                          "'', ''",
                          "'A', x''",
                          "'A', 'é'",
                          "'A', 'e\xCC\x81'",
                          "NULL, '1'",
                          "'A', NULL",
                          "'B', '1'",
                          "'B', '2'"};
    for (const Table &t : tables) {
        const fs::path dir = testsupport::home() / "roster-count";
        fs::create_directories(dir);
        const fs::path file = dir / (std::string(t.name) + ".sqlite");
        fs::remove(file);
        platform::Database db(file);
        ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage();
        ASSERT_TRUE(db.Execute(t.create));
        db.Begin();
        for (const char *key : keys)
            for (const char *tp : {"PRCD", "CLBD", "OPBD", "ITBD"}) {
                const std::string comma = std::string(key).substr(std::string(key).rfind(','));
                const std::string account = std::string(key).substr(0, std::string(key).rfind(','));
                ASSERT_TRUE(
                    db.Execute("INSERT INTO Balansen (StmtIBAN, Tp, StmtElctrncSeqNb) VALUES (" +
                               account + ", '" + tp + "'" + comma + ")"))
                    << key;
            }
        // A key with nothing but a kind of balance no statement counts.
        ASSERT_TRUE(db.Execute("INSERT INTO Balansen (StmtIBAN, Tp, StmtElctrncSeqNb) VALUES "
                               "('C', 'ITBD', '1')"));
        // Many statements, each with a few balances, in no order.
        std::mt19937 random(1228);
        for (int k = 0; k < 3000; ++k)
            ASSERT_TRUE(
                db.Execute("INSERT INTO Balansen (StmtIBAN, Tp, StmtElctrncSeqNb) VALUES ('NL" +
                           std::to_string(random() % 7) + "', 'PRCD', '" +
                           std::to_string(random() % 900) + "')"));
        db.Commit();
        EXPECT_EQ(writers::CountStatementsWithBalances(db, {}), groupedCount(db, "")) << t.name;
        EXPECT_EQ(writers::CountStatementsWithBalances(db, {"A", "NL3"}),
                  groupedCount(db, " AND StmtIBAN IN ('A','NL3')"))
            << t.name;
        EXPECT_EQ(writers::CountStatementsWithBalances(db, {"nobody"}), 0) << t.name;
    }
}

} // namespace
