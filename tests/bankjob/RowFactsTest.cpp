/*
 * Checks that reading the facts of the Transactions table in parts gives the same result as
 * reading them in a single pass. Fill() writes a table from a function that makes one row at a
 * time, and Describe() turns the facts into one text. The first test compares that text for six
 * kinds of table and seven thread counts, with ScanRowFacts as the reference. The second takes a
 * column away and expects the same kind of failure with one thread and with four.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "StatementsTestSupport.h"
#include "bankjob/RowFacts.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "statements/StatementSchema.h"

namespace fs = std::filesystem;

namespace {

// Far above kPartsFrom, so the table stays large enough for parts even after a case deletes rows.
constexpr int kRows = 6000;
// Fewer rows than this are read in one pass.
constexpr int kPartsFrom = 100;

// The pointers own nothing. What they point to must live until Fill has bound the row.
struct Row
{
    const char *amt, *mark, *date, *details, *detailAmt; // nullptr: NULL
};

void Fill(const fs::path &file, const std::function<Row(int, std::mt19937 &, std::string &)> &row)
{
    // The cases share one file name, so the table of the case before must go first.
    platform::RemoveDatabaseFiles(file);
    platform::Database db(file);
    ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage();
    ASSERT_TRUE(db.Execute(StatementSchema::CreateTransactions())) << db.ErrorMessage();
    db.Begin();
    platform::Statement st = db.Prepare("INSERT INTO Transactions (Amt, CdtDbtInd, BookgDt, "
                                        "Details, AmtDtlsAmt) VALUES (?1, ?2, ?3, ?4, ?5)");
    // The seed is fixed, so a failure comes back on the next run.
    std::mt19937 random(7);
    // Declared outside the loop because a row's date may point into it. It is overwritten only
    // when the next row is made.
    std::string date;
    for (int n = 0; n < kRows; ++n) {
        const Row r = row(n, random, date);
        const char *values[] = {r.amt, r.mark, r.date, r.details, r.detailAmt};
        // Parameters count from 1. NULL is bound separately, as an empty text is a different value
        // to SQL.
        for (int c = 0; c < 5; ++c)
            if (values[c])
                st.Bind(c + 1, std::string_view(values[c]));
            else
                st.BindNull(c + 1);
        ASSERT_TRUE(st.Execute()) << st.ErrorMessage();
    }
    ASSERT_TRUE(db.Commit());
}

// Writes the digits by hand, since the sums below go far beyond 64 bits. For -310 the remainders
// are 0, -1 and -3, giving "-310". The sign is dropped per digit and not from the whole value,
// because the lowest value has no positive counterpart. The loop runs at least once, so zero gives
// "0".
std::string CentsText(bankjob::Cents c)
{
    const bool negative = c < 0;
    std::string digits;
    do {
        const int d = int(c % 10);
        digits.insert(digits.begin(), char('0' + (d < 0 ? -d : d)));
        c /= 10;
    } while (c != 0);
    return (negative ? "-" : "") + digits;
}

// With all facts in one text, a single comparison covers them and a failure shows both sides in
// full.
std::string Describe(const bankjob::RowFacts &f)
{
    return std::to_string(f.rows) + " rows, " + std::to_string(f.credits) + " credits, " +
           CentsText(f.sums.CreditCents()) + " / " + CentsText(f.sums.DebitCents()) + " cents, " +
           std::to_string(f.sums.leftOut) + " left out, dates " + (f.dated ? "" : "none ") + "[" +
           f.firstDate + ", " + f.lastDate + "]";
}

class RowFactsTest : public stmttest::DataFolderTest
{
};

} // namespace

// The facts read in parts on several threads are the single pass's, whatever
// the rows hold: marks of every form, no dates and odd ones, detail amounts,
// no amounts, rowids with gaps, and sums that only the row order decides.
TEST_F(RowFactsTest, PartsOnThreadsGiveTheSinglePassFacts)
{
    static const char *marks[] = {"CRDT", "DBIT", "crdt", "", nullptr, "CRDT "};
    // 1e999 is beyond the range of a double, which ends near 1.8e308.
    static const char *amounts[] = {"0.01", "12.50", "99999.99", "-3.10", "0", nullptr, "1e999"};
    struct Case
    {
        const char *name;
        std::function<Row(int, std::mt19937 &, std::string &)> row;
        const char *after = nullptr; // SQL run on the filled table
    };
    const Case cases[] = {
        {"ordinary rows",
         [](int n, std::mt19937 &, std::string &date) {
             // Months below ten get a leading zero: row 0 is 2024-01-10 and row 11 is 2024-12-11.
             date = "2024-" + std::string(n % 12 < 9 ? "0" : "") + std::to_string(n % 12 + 1) +
                    "-1" + std::to_string(n % 10);
             return Row{n % 3 ? "12.34" : "0.05", n % 2 ? "CRDT" : "DBIT", date.c_str(), "false",
                        nullptr};
         }},
        {"every form of mark, date and amount",
         [](int, std::mt19937 &random, std::string &date) {
             // Six picks in nine give a proper date. In byte order the empty text sorts before
             // those, and Z and the accented text after them, so the odd ones can decide the first
             // and last date.
             const int pick = int(random() % 9);
             date = pick < 6 ? "20" + std::to_string(10 + random() % 20) + "-0" +
                                   std::to_string(1 + random() % 9) + "-1" +
                                   std::to_string(random() % 10)
                    : pick == 6 ? ""
                    : pick == 7 ? "Z"
                                : "\xC3\xA9t\xC3\xA9";
             const bool details = random() % 4 == 0;
             return Row{amounts[random() % 7], marks[random() % 6],
                        random() % 11 == 0 ? nullptr : date.c_str(), details ? "true" : "false",
                        details ? amounts[random() % 7] : nullptr};
         }},
        {"rows deleted here and there, the first and the last among them",
         [](int n, std::mt19937 &, std::string &date) {
             // Of the 6000 rowids, those from 500 to 5200 stay, less every seventh. 500 % 7 is 3,
             // so 500 goes too and the first row left is 501.
             date = "2023-05-" + std::to_string(10 + n % 20);
             return Row{"1.00", n % 5 ? "DBIT" : "CRDT", date.c_str(), "false", nullptr};
         },
         "DELETE FROM Transactions WHERE rowid % 7 = 3 OR rowid < 500 OR rowid > 5200"},
        {"no row with a date",
         [](int n, std::mt19937 &, std::string &) {
             return Row{"2.00", n % 2 ? "CRDT" : "DBIT", nullptr, "false", nullptr};
         }},
        // Sums so large that a running sum overflows: which amounts are left
        // out depends on where they stand.
        {"sums beyond 128 bits",
         [](int n, std::mt19937 &, std::string &) {
             // One amount is 9e35 cents and a signed 128-bit number ends near 1.7e38, so a sum
             // from zero holds 189 of them and the 190th overflows. A part that starts elsewhere
             // would overflow at another row.
             const int k = n % 1000;
             return Row{k < 300   ? "9e33"
                        : k < 600 ? "-9e33"
                                  : "5.00",
                        "CRDT", "2024-01-01", "false", nullptr};
         }},
        {"sums near 128 bits without overflow",
         [](int n, std::mt19937 &, std::string &) {
             // Seven large amounts near the start and seven negative ones near the end cancel out.
             // The running sum peaks near 6.3e36 cents, within range, but parts at either end hold
             // huge sums of opposite sign.
             const bool up = n >= 10 && n < 17, down = n >= kRows - 17 && n < kRows - 10;
             return Row{up     ? "9e33"
                        : down ? "-9e33"
                               : "5.00",
                        "DBIT", "2024-01-01", "false", nullptr};
         }},
    };
    const fs::path file = dataFolder() / "facts.sqlite";
    for (const Case &c : cases) {
        Fill(file, c.row);
        platform::Database db(file);
        ASSERT_TRUE(db.Connect());
        if (c.after) {
            ASSERT_TRUE(db.Execute(c.after)) << db.ErrorMessage();
        }
        const std::string single = Describe(bankjob::ScanRowFacts(db));
        // One thread, uneven splits and many threads must all agree, so the borders between parts
        // fall at different rows.
        for (unsigned threads : {1u, 2u, 3u, 4u, 7u, 8u, 16u})
            EXPECT_EQ(Describe(bankjob::ScanRowFactsInParts(db, threads, kPartsFrom)), single)
                << c.name << ", " << threads << " threads";
    }
}

// A table the facts cannot be read from fails with the query's own message,
// in parts as in one pass.
TEST_F(RowFactsTest, AFailingQueryFailsAlikeInParts)
{
    const fs::path file = dataFolder() / "facts.sqlite";
    Fill(file, [](int, std::mt19937 &, std::string &) {
        return Row{"1.00", "CRDT", "2024-01-01", "false", nullptr};
    });
    {
        platform::Database db(file);
        ASSERT_TRUE(db.Connect());
        // The rows stay and only the column goes, so the table is still big enough to be read in
        // parts.
        ASSERT_TRUE(db.Execute("ALTER TABLE Transactions DROP COLUMN BookgDt"));
    }
    platform::Database db(file);
    ASSERT_TRUE(db.Connect());
    for (unsigned threads : {1u, 4u}) {
        try {
            // Reaching the next line means that nothing was thrown. An exception of another type
            // is not caught here and fails the test.
            bankjob::ScanRowFactsInParts(db, threads, kPartsFrom);
            ADD_FAILURE() << threads << " threads: no failure";
        } catch (const platform::DatabaseException &e) {
            // The message must name the missing column, also when the query failed in a part.
            EXPECT_NE(std::string(e.what()).find("BookgDt"), std::string::npos) << e.what();
        }
    }
}
