/*
 * Fixes how amounts are read, signed and written as whole cents, with sums in 128 bits. The C++
 * functions are tried on literal values first; the last test then stores rows in a scratch
 * database and requires the SQL expressions to give the same sign and cents as the C++ ones. A
 * change to the sign rule therefore has to be made on both sides.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/db.h"
#include "statements/Money.h"
#include "statements/StatementSchema.h"
#include "support/TestEnv.h"

TEST(Money, ParseCentsTakesEitherDecimalMark)
{
    // When both marks occur, the last one is the decimal mark; a mark that repeats only groups
    // digits, so "1.234.567" is 123456700 cents. A half cent rounds up: "0,005" gives 1. Leading
    // spaces and text after the number are ignored.
    struct Case
    {
        const char *text;
        bool ok;
        int64_t cents;
    } cases[] = {{"12,50", true, 1250},
                 {"-12.5", true, -1250},
                 {"1.234,56", true, 123456},
                 {"1,234.56", true, 123456},
                 {"1.234.567", true, 123456700},
                 {"0,005", true, 1},
                 {"  -0,1</TRNAMT>", true, -10},
                 {"abc", false, 0},
                 {"", false, 0}};
    for (const Case &c : cases) {
        int64_t cents = 0;
        EXPECT_EQ(Money::ParseCents(c.text, cents), c.ok) << c.text;
        // After a failure only the return value counts; what cents then holds is left open.
        if (c.ok) {
            EXPECT_EQ(cents, c.cents) << c.text;
        }
    }
}

// The signed and the absolute form differ only in the sign of a negative amount.
TEST(Money, SignedAndAbsoluteTexts)
{
    // The smallest int64_t has no positive counterpart in 64 bits, so plain negation would
    // overflow. The absolute text still has to show its full size.
    struct Case
    {
        int64_t cents;
        const char *signedText;
        const char *absoluteText;
    } cases[] = {
        {123450, "1234.50", "1234.50"},
        {5, "0.05", "0.05"},
        {0, "0.00", "0.00"},
        {-123, "-1.23", "1.23"},
        {-123456, "-1234.56", "1234.56"},
        {std::numeric_limits<int64_t>::min(), "-92233720368547758.08", "92233720368547758.08"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Money::SignedText(c.cents), c.signedText) << c.cents;
        EXPECT_EQ(Money::AbsoluteText(c.cents), c.absoluteText) << c.cents;
    }
}

TEST(Money, SignedCentsOfARow)
{
    struct Case
    {
        // The initialisers follow the member order Amt, CdtDbtInd, Details, AmtDtlsAmt. In the
        // last case a detail row without its own amount counts as 0 and does not fall back to the
        // 12.5.
        Money::AmountColumns row;
        int64_t cents;
    } cases[] = {
        {{"12.5", "CRDT", "false", "99"}, 1250},
        {{"12.5", "DBIT", "false", "99"}, -1250},
        // A detail row counts its own amount; only "true" makes it one.
        {{"100", "CRDT", "true", "40.25"}, 4025},
        {{"100", "DBIT", "true", "40.25"}, -4025},
        {{"100", "CRDT", "TRUE", "40.25"}, 10000},
        {{"100", "CRDT", "", "40.25"}, 10000},
        // Anything but "CRDT" is a debit, a missing indicator too.
        {{"7", "crdt", "false", ""}, -700},
        {{"7", "", "false", ""}, -700},
        // A stored sign does not override the indicator.
        {{"-7", "CRDT", "false", ""}, 700},
        {{"0.005", "CRDT", "false", ""}, 1},
        {{"", "CRDT", "false", ""}, 0},
        {{"12.5", "CRDT", "true", ""}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Money::SignedCents(c.row), c.cents) << c.row.Amt << " " << c.row.CdtDbtInd << " "
                                                      << c.row.Details << " " << c.row.AmtDtlsAmt;
}

// Sums of many rows need more than 64 bits of cents.
TEST(Money, WideSignedTextWritesSumsPast64Bits)
{
    EXPECT_EQ(Money::WideSignedText(0), "0.00");
    EXPECT_EQ(Money::WideSignedText(-5), "-0.05");
    // Ten times INT64_MAX plus 3 is 92233720368547758073 cents, more than 64 bits can hold; the
    // last two digits become the decimals.
    EXPECT_EQ(Money::WideSignedText(__int128(INT64_MAX) * 10 + 3), "922337203685477580.73");
    EXPECT_EQ(Money::WideSignedText(-(__int128(1) << 100)), "-12676506002282294014967032053.76");
}

// The sign rule in SQL gives what it gives in C++, for every indicator a
// stored row may hold, so sums in the database and over streamed rows agree.
TEST(Money, TheSqlSignRuleIsTheSameRule)
{
    const std::filesystem::path file = testsupport::home() / "money-rule.sqlite";
    // A file left by an earlier run would bring its rows along and upset the count at the end.
    std::filesystem::remove(file);
    platform::Database db(file);
    ASSERT_TRUE(db.CreateDatabaseFile());
    ASSERT_TRUE(db.Execute(StatementSchema::CreateTransactions()));
    const char *indicators[] = {"CRDT", "DBIT", "", "crdt", "Crdt", "CRDT ", "X"};
    const char *details[] = {"true", "false", "TRUE", ""};
    // Seven indicators times four details give 28 rows. The two amounts differ, so the result
    // shows which column was used: CRDT with "true" is 567, X with "false" is -1234.
    for (const char *ind : indicators)
        for (const char *det : details)
            ASSERT_TRUE(db.Execute(
                "INSERT INTO Transactions (CdtDbtInd, Details, Amt, AmtDtlsAmt) "
                "VALUES (?, ?, 12.34, 5.67)",
                {platform::SqlValue(std::string(ind)), platform::SqlValue(std::string(det))}));
    // In SQL a comparison with NULL is neither true nor false, so the expression must handle a
    // missing indicator expressly to reach the -100 that C++ gives.
    ASSERT_TRUE(db.Execute("INSERT INTO Transactions (Amt) VALUES (1.00)")); // no indicator
    platform::Statement st =
        db.Prepare("SELECT CdtDbtInd, Details, " + std::string(Money::kSignedCentsSql) + ", " +
                   std::string(Money::kIsCreditSql) + ", Amt, AmtDtlsAmt FROM Transactions");
    int rows = 0;
    while (st.Step()) {
        ++rows;
        const std::string ind = st.ColumnText(0), det = st.ColumnText(1);
        const bool credit = Money::IsCredit(ind);
        EXPECT_EQ(st.ColumnInt(3) != 0, credit) << "'" << ind << "'";
        EXPECT_EQ(st.ColumnInt(2),
                  Money::SignedCents({st.ColumnText(4), ind, det, st.ColumnText(5)}))
            << "'" << ind << "' '" << det << "'";
        EXPECT_EQ(Money::IndicatorText(credit), credit ? "CRDT" : "DBIT");
    }
    // The 28 combinations and the row without an indicator; a loop that ended early would
    // otherwise pass unnoticed.
    EXPECT_EQ(rows, 29);
}
