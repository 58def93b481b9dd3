/*
 * Checks the balance of a statement at the start of a day in two ways. BalanceCentsAt is first
 * asked about hand-made rows with known answers, and about files that are absent, no database or
 * incomplete. Then buildMixed fills a database from a seed, RunExport passes it to a
 * BalanceRecorder that keeps what each statement was given, and the test works out the same
 * balances again from stored, rowsBeyond and BalanceCentsAt. Those comparisons are in whole cents,
 * so no rounding can hide a difference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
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

// The values in each row of bookings follow this order. Amt counts for an ordinary row; where
// Details is "true" the amount is AmtDtlsAmt and Amt is passed over.
const std::vector<std::string> kTxColumns = {
    "StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "CdtDbtInd", "Details", "Amt", "AmtDtlsAmt"};
const std::vector<std::string> kBalColumns = {"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt",
                                              "Amt",      "CdtDbtInd"};

TEST_F(Balance, AtTheStartOfADay)
{
    testsupport::StatementDbBuilder db(dataFile());
    // Worked through for NL01/1, which opens with 100.00 on the 10th: the 7.00 of that day makes
    // 107.00 on the 11th, the details of 10.00 and 20.00 make 77.00 on the 12th, and 3.00 and 1.00
    // without an exact CRDT go off to give 73.00. Backwards, undoing the 2.00 debit of the 9th
    // gives 102.00, and undoing the 5.00 credit of the 8th as well gives 97.00. The rows of
    // 1000.00 belong to other statements and would show at once if they leaked in.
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
    // Rows meant to lose stand beside the right ones: the CLBD and OPBD of NL01/1 are earlier than
    // its PRCD, the later PRCD of NL01/2 is stored first, and NLX1 would answer for NL_1 if the
    // account were matched as a pattern. NL08 has an empty and a NULL number, of which only the
    // empty one equals the empty text.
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

// A missing file and a file that is no database both count as no balance, 0. A real database that
// lacks the needed tables and columns is a different matter: there the query fails and the
// exception reaches the caller.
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

// Records the balances the frame gives each statement, and its rows.
class BalanceRecorder : public writers::StatementWriter
{
  public:
    struct Seen
    {
        std::string account, sequence, firstDay, lastDay;
        int64_t opening = 0, closing = 0, movement = 0;
        size_t rows = 0;
    };
    std::vector<Seen> seen;
    writers::ExportColumns Columns() const override { return {}; }
    void Begin(writers::ExportOutput &, const writers::ExportStatement &s,
               const writers::ExportRow &) override
    {
        // ClosingCents is asked here, before Row has been called for the statement, so the frame
        // must know the closing balance in advance. The two zeros are movement and rows, which Row
        // adds up; the row passed to Begin is left out, as it comes again through Row.
        seen.push_back(
            {s.account, s.sequence, s.firstDay, s.lastDay, s.openingCents, s.ClosingCents(), 0, 0});
    }
    void Row(writers::ExportOutput &, const writers::ExportStatement &, const writers::ExportRow &r,
             int64_t) override
    {
        seen.back().movement += r.SignedCents();
        ++seen.back().rows;
    }
    void End(writers::ExportOutput &, const writers::ExportStatement &) override {}
};

// A data set that exercises the stored and the computed balances: numbers
// equal as integers whose texts interleave, opening rows before, on and
// after the first day, several of them, OPBD only, none, closing rows or
// none, and accounts that begin each other.
void buildMixed(const fs::path &file, unsigned seed)
{
    std::mt19937 rng(seed);
    // NL01 begins NL012 and differs from nl01 only in case. "1" and "01", like "2" and "002", are
    // the same integer but different texts, so their rows can alternate in the export and split
    // one text into several statements.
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
        // The digits after the point are not padded, so 12 and 5 give "12.5", which is 12.50 and
        // not 12.05.
        tx.push_back({a, n, day(1 + int(rng() % 20)), std::string(ind[rng() % 4]),
                      detail ? "true" : "false",
                      std::to_string(rng() % 10000) + "." + std::to_string(rng() % 100),
                      std::to_string(rng() % 500) + ".25"});
    }
    // Statements whose number no other text shares: 9 is whole without a
    // date filter, 10 also within the first filter's dates.
    for (int i = 0; i < 60; ++i)
        tx.push_back({"NL2", i % 2 ? "9" : "10", day(i % 2 ? 1 + int(rng() % 20) : 6 + i % 9),
                      std::string(rng() % 2 ? "CRDT" : "DBIT"), "false",
                      std::to_string(rng() % 1000) + ".05", ""});
    for (const std::string &a :
         {accounts[0], accounts[1], accounts[2], accounts[3], std::string("NL2")})
        for (const std::string &n : {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4],
                                     numbers[5], std::string("9"), std::string("10")}) {
            // 0 gives one PRCD row, 1 gives two on independent days, 2 gives an OPBD row and 3 no
            // opening at all.
            const int kind = int(rng() % 4);
            if (kind != 3)
                bal.push_back({a, n, kind == 2 ? "OPBD" : "PRCD", day(1 + int(rng() % 20)),
                               std::to_string(rng() % 3000) + ".10", rng() % 2 ? "CRDT" : "DBIT"});
            if (kind == 1)
                bal.push_back({a, n, "PRCD", day(1 + int(rng() % 20)), "1.00", "CRDT"});
            // About half of the pairs get a closing row. It is dated the 21st, after the last
            // possible booking day, the 20th, and its amount is random, so it will seldom equal
            // opening plus rows and a mix-up of the two shows.
            if (rng() % 2)
                bal.push_back({a, n, "CLBD", day(21), std::to_string(rng() % 3000) + ".40",
                               rng() % 2 ? "CRDT" : "DBIT"});
        }
    testsupport::StatementDbBuilder db(file);
    db.Transactions(kTxColumns, tx).Balances(kBalColumns, bal);
}

// A balance row of the statement as the bank stored it: its signed cents,
// or nothing. The opening is the earliest PRCD, else OPBD; the closing the latest CLBD.
std::optional<int64_t> stored(platform::Database &db, const std::string &account,
                              const std::string &sequence, bool closing)
{
    // ROUND has to come before the cast, which cuts off: 0.29 * 100 is 28.999... in floating point
    // and would become 28. Tp = 'OPBD' is 0 for PRCD and 1 for OPBD, so a PRCD row of the 15th
    // goes before an OPBD row of the 3rd. On equal dates rowid decides, the first stored row for
    // the opening and the last for the closing.
    platform::Statement st = db.Prepare(
        std::string("SELECT (CASE WHEN CdtDbtInd = 'CRDT' THEN 1 ELSE -1 END) * "
                    "CAST(ROUND(Amt * 100) AS INTEGER) FROM Balansen WHERE StmtIBAN = ? AND "
                    "StmtElctrncSeqNb = ? AND ") +
        (closing ? "Tp = 'CLBD' ORDER BY Dt DESC, rowid DESC"
                 : "Tp IN ('PRCD','OPBD') ORDER BY Tp = 'OPBD', Dt, rowid") +
        " LIMIT 1");
    st.Bind(1, std::string_view(account));
    st.Bind(2, std::string_view(sequence));
    if (!st.Step())
        return std::nullopt;
    return st.ColumnInt(0);
}

// How many rows of the statement's account and sequence text lie before
// (or after) a day, the rows a date filter leaves out included.
int64_t rowsBeyond(platform::Database &db, const std::string &account, const std::string &sequence,
                   const std::string &day, bool after)
{
    platform::Statement st =
        db.Prepare(std::string("SELECT COUNT(*) FROM Transactions WHERE StmtIBAN = ? AND "
                               "StmtElctrncSeqNb = ? AND BookgDt ") +
                   (after ? ">" : "<") + " ?");
    st.Bind(1, std::string_view(account));
    st.Bind(2, std::string_view(sequence));
    st.Bind(3, std::string_view(day));
    return st.Step() ? st.ColumnInt(0) : 0;
}

// A statement the export holds from its first row has the bank's opening,
// one it holds to its last row the bank's closing; a statement that a date
// filter, or another statement of the same text, cuts has the computed
// opening, and the opening plus its rows as its closing.
TEST_F(Balance, TheExportsTakeTheBanksBalancesOfWholeStatements)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        buildMixed(dataFile(), seed);
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        // In a filter with a bar, the condition on accounts stands left of it and the one on dates
        // right of it, and either side may be empty. NL2 passes only the first two filters.
        for (const char *filter :
             {"", "|(BookgDt BETWEEN '2024-03-05' AND '2024-03-15')",
              "StmtIBAN IN ('NL01','nl01')|(BookgDt BETWEEN '2024-03-09' AND '2024-03-20')",
              "StmtIBAN IN ('NL012')|"}) {
            DECLenFUNCT::sMainFilter = filter;
            // Summed in hand and from the look-ahead alike.
            BalanceRecorder ahead;
            writers::RunExport(platform::FolderItem(dataFile()), outFolder() / "balances.txt",
                               ahead, writers::StatementTotals::Ahead);
            ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            BalanceRecorder recorder;
            writers::RunExport(platform::FolderItem(dataFile()), outFolder() / "balances.txt",
                               recorder);
            ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
            ASSERT_FALSE(recorder.seen.empty()) << filter;
            size_t rows = 0, whole = 0, cut = 0;
            const auto &seen = recorder.seen;
            for (size_t k = 0; k < seen.size(); ++k) {
                const auto &s = seen[k];
                rows += s.rows;
                // The first and the last statement of its account and sequence text.
                bool first = true, last = true;
                // One account and number text can turn up in several pieces, since rows of "01"
                // may come in between those of "1". An earlier piece means this one is not the
                // first, a later one that it is not the last; of three pieces the middle one is
                // neither and so takes nothing from the bank.
                for (size_t j = 0; j < seen.size(); ++j)
                    if (j != k && seen[j].account == s.account && seen[j].sequence == s.sequence)
                        (j < k ? first : last) = false;
                // Being the first piece is not enough: the filter may have left out earlier rows,
                // and then the bank's opening lies before this point.
                const bool starts =
                    first && rowsBeyond(db, s.account, s.sequence, s.firstDay, false) == 0;
                const bool ends =
                    last && rowsBeyond(db, s.account, s.sequence, s.lastDay, true) == 0;
                const std::optional<int64_t> opening = stored(db, s.account, s.sequence, false),
                                             closing = stored(db, s.account, s.sequence, true);
                // The computed balance is the fallback. A stored opening replaces it when the
                // statement is held from its first row; a whole statement with only a stored
                // closing is worked backwards, so a closing of 50.00 after a movement of +20.00
                // expects an opening of 30.00.
                int64_t expectOpening =
                    BalanceCentsAt(dataFile(), s.account, s.sequence, s.firstDay);
                if (starts && opening)
                    expectOpening = *opening;
                else if (starts && ends && closing)
                    expectOpening = *closing - s.movement;
                // A stored closing is taken as it is, even where opening plus movement gives
                // something else.
                const int64_t expectClosing =
                    ends && closing ? *closing : expectOpening + s.movement;
                (starts && ends ? whole : cut) += 1;
                const std::string where = "seed " + std::to_string(seed) + " filter " + filter +
                                          ": " + s.account + "/" + s.sequence + " " + s.firstDay;
                EXPECT_EQ(s.opening, expectOpening) << where;
                EXPECT_EQ(s.closing, expectClosing) << where;
                ASSERT_LT(k, ahead.seen.size());
                EXPECT_EQ(ahead.seen[k].opening, s.opening) << where;
                EXPECT_EQ(ahead.seen[k].closing, s.closing) << where;
                EXPECT_EQ(ahead.seen[k].rows, s.rows) << where;
            }
            EXPECT_EQ(int64_t(rows), CAMTMT940::iBANKtotal.load()) << filter;
            EXPECT_EQ(ahead.seen.size(), seen.size()) << filter;
            // Guards the test itself: each filter must produce cut statements. Whole ones are
            // asked for only where NL2 passes, whose numbers 9 and 10 no other text interrupts;
            // the bookings of 10 lie from the 6th to the 14th, inside the filter of the 5th to the
            // 15th.
            EXPECT_GT(cut, 0u) << filter;
            if (std::strstr(filter, "IN") == nullptr) {
                EXPECT_GT(whole, 0u) << filter;
            }
        }
    }
}

} // namespace
