#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bankjob/CAMTMT940class.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "support/StatementDbBuilder.h"
#include "support/WriterTestSupport.h"
#include "writers/ExportFrame.h"
#include "writers/StatementBalance.h"

namespace fs = std::filesystem;
using testsupport::Rows;
using writers::BalanceCentsAt;

namespace {

class Balance : public writertest::WriterTest
{
};

const std::vector<std::string> kTxColumns = {
    "StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "CdtDbtInd", "Details", "Amt", "AmtDtlsAmt"};
const std::vector<std::string> kBalColumns = {"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt",
                                              "Amt",      "CdtDbtInd"};

TEST_F(Balance, AtTheStartOfADay)
{
    testsupport::StatementDbBuilder db(dataFile());
    db.Transactions(kTxColumns, Rows{
                                    {"NL01", "1", "2024-01-08", "CRDT", "false", "5.00", ""},
                                    {"NL01", "1", "2024-01-09", "DBIT", "false", "2.00", ""},
                                    {"NL01", "1", "2024-01-10", "CRDT", "false", "7.00", ""},
                                    {"NL01", "1", "2024-01-11", "DBIT", "true", "60.00", "10.00"},
                                    {"NL01", "1", "2024-01-11", "DBIT", "true", "60.00", "20.00"},
                                    {"NL01", "1", "2024-01-12", "", "false", "3.00", ""},
                                    {"NL01", "1", "2024-01-12", "crdt", "false", "1.00", ""},
                                    {"NL01", "1", "2024-01-13", "CRDT", "false", "0.10", ""},
                                    {"NL01", "1", "2024-01-13", "CRDT", "false", "0.20", ""},
                                    {"NL01", "2", "2024-01-10", "CRDT", "false", "1000.00", ""},
                                    {"NL012", "1", "2024-01-10", "CRDT", "false", "1000.00", ""},
                                    {"NL012", "3", "2024-01-10", "CRDT", "false", "1000.00", ""},
                                });
    db.Balances(kBalColumns, Rows{
                                 {"NL01", "1", "PRCD", "2024-01-10", "100.00", "CRDT"},
                                 {"NL01", "1", "CLBD", "2024-01-01", "555.00", "CRDT"},
                                 {"NL01", "1", "OPBD", "2024-01-01", "777.00", "CRDT"},
                                 {"NL01", "2", "PRCD", "2024-02-01", "50.00", "DBIT"},
                                 {"NL01", "2", "PRCD", "2024-01-15", "70.00", "CRDT"},
                                 {"NL012", "3", "PRCD", "2024-01-01", "999.00", "CRDT"},
                                 {"NLX1", "1", "PRCD", "2024-01-01", "12.00", "CRDT"},
                                 {"NL05", "1", "OPBD", "2024-03-01", "40.00", "CRDT"},
                                 {"NL06", "1", "PRCD", "2024-03-01", "15.00", ""},
                                 {"NL06", "2", "PRCD", "2024-03-01", "15.00", "DBIT"},
                                 {"NL07", "1", "PRCD", "", "8.00", "CRDT"},
                                 {"NL07", "2", "PRCD", std::nullopt, "9.00", "CRDT"},
                                 {"NL08", "", "PRCD", "2024-01-01", "1.00", "CRDT"},
                                 {"NL08", std::nullopt, "PRCD", "2024-01-01", "2.00", "CRDT"},
                             });
    const struct
    {
        const char *account, *sequence, *day;
        int64_t cents;
        const char *why;
    } cases[] = {
        {"NL01", "1", "2024-01-10", 10000, "the day of the opening row"},
        {"NL01", "1", "2024-01-11", 10700, "the bookings of the opening day are added"},
        {"NL01", "1", "2024-01-12", 7700, "detail rows count with their own amounts"},
        {"NL01", "1", "2024-01-13", 7300, "an empty or lower-case indicator is a debit"},
        {"NL01", "1", "2024-01-14", 7330, "cents add up without a remainder"},
        {"NL01", "1", "2024-01-09", 10200, "before the opening day, from the day up to it"},
        {"NL01", "1", "2024-01-08", 9700, "both bookings before the opening day"},
        {"NL01", "1", "", 9700, "an empty day lies before every date"},
        {"NL01", "2", "2024-01-15", 7000, "the earliest of two PRCD rows"},
        {"NL01", "3", "2024-01-10", 0, "an account that begins another does not take its balance"},
        {"NL_1", "1", "2024-01-01", 0, "an underscore is no wildcard"},
        {"NL%", "1", "2024-01-01", 0, "a percent sign is no wildcard"},
        {"nl01", "1", "2024-01-10", 0, "the account matches exactly"},
        {"NL05", "1", "2024-03-01", 4000, "without PRCD the OPBD row counts"},
        {"NL06", "1", "2024-03-01", -1500, "only CRDT is a credit, also on the opening row"},
        {"NL06", "2", "2024-03-01", -1500, "a debit opening"},
        {"NL07", "1", "2030-01-01", 800, "an empty opening date: the amount as it is"},
        {"NL07", "2", "2030-01-01", 900, "a NULL opening date: the same"},
        {"NL08", "", "2024-01-01", 100, "an empty number matches only the empty text"},
        {"NL09", "1", "2024-01-01", 0, "no opening row"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BalanceCentsAt(dataFile(), c.account, c.sequence, c.day), c.cents)
            << c.account << "/" << c.sequence << " " << c.day << ": " << c.why;

    // The member is the same routine on data.sqlite of the data folder, as an amount.
    CAMTMT940class statement;
    EXPECT_DOUBLE_EQ(statement.dGetSaldo("NL01", "1", "2024-01-14"), 73.30);
}

TEST_F(Balance, NoDatabaseOrOneThatFails)
{
    EXPECT_EQ(BalanceCentsAt(dataFile(), "NL01", "1", "2024-01-01"), 0);
    platform::WriteFileBytes(dataFile(),
                             "dit is geen database, maar wel een bestand van enige lengte");
    EXPECT_EQ(BalanceCentsAt(dataFile(), "NL01", "1", "2024-01-01"), 0);
    fs::remove(dataFile());
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.CreateDatabaseFile());
        ASSERT_TRUE(db.Execute("CREATE TABLE Transactions (StmtIBAN TEXT)"));
    }
    EXPECT_THROW(BalanceCentsAt(dataFile(), "NL01", "1", "2024-01-01"),
                 platform::DatabaseException);
}

// Records the opening balance the frame gives each statement.
class OpeningRecorder : public writers::StatementWriter
{
  public:
    struct Seen
    {
        std::string account, sequence, day;
        int64_t opening;
        size_t rows;
    };
    std::vector<Seen> seen;
    writers::ExportColumns Columns() const override { return {}; }
    void Statement(writers::ExportOutput &, const writers::ExportStatement &s) override
    {
        seen.push_back({std::string(s.First().account), std::string(s.First().sequence), s.firstDay,
                        s.openingCents, s.count});
        CAMTMT940::iBANKcurrent += int64_t(s.count);
    }
};

// A data set that exercises the streamed and the grouped balances: numbers
// equal as integers, opening rows before, on and after the first day,
// several of them, OPBD only, none, and accounts that begin each other.
void buildMixed(const fs::path &file, unsigned seed)
{
    std::mt19937 rng(seed);
    const std::vector<std::string> accounts = {"NL01", "NL012", "NL1", "nl01"};
    const std::vector<std::string> numbers = {"1", "01", "2", "002", "x", ""};
    Rows tx, bal;
    auto day = [&](int d) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "2024-03-%02d", d);
        return std::string(buf);
    };
    for (int i = 0; i < 400; ++i) {
        const std::string &a = accounts[rng() % accounts.size()];
        const std::string &n = numbers[rng() % numbers.size()];
        const bool detail = rng() % 5 == 0;
        const char *ind[] = {"CRDT", "DBIT", "", "DBIT"};
        tx.push_back({a, n, day(1 + int(rng() % 20)), std::string(ind[rng() % 4]),
                      detail ? "true" : "false",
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
    db.Transactions(kTxColumns, tx).Balances(kBalColumns, bal);
}

TEST_F(Balance, TheExportsBalancesEqualTheLookUp)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        buildMixed(dataFile(), seed);
        for (const char *filter :
             {"", "|(BookgDt BETWEEN '2024-03-05' AND '2024-03-15')",
              "StmtIBAN IN ('NL01','nl01')|(BookgDt BETWEEN '2024-03-09' AND '2024-03-20')",
              "StmtIBAN IN ('NL012')|"}) {
            DECLenFUNCT::sMainFilter = filter;
            OpeningRecorder recorder;
            writers::RunExport(platform::FolderItem(dataFile()), outFolder() / "balances.txt",
                               recorder);
            ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            ASSERT_FALSE(recorder.seen.empty()) << filter;
            size_t rows = 0;
            for (const auto &s : recorder.seen) {
                rows += s.rows;
                EXPECT_EQ(s.opening, BalanceCentsAt(dataFile(), s.account, s.sequence, s.day))
                    << "seed " << seed << " filter " << filter << ": " << s.account << "/"
                    << s.sequence << " " << s.day;
            }
            EXPECT_EQ(int64_t(rows), CAMTMT940::iBANKtotal.load()) << filter;
        }
    }
}

} // namespace
