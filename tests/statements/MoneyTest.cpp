#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "statements/Money.h"

TEST(Money, ParseCentsTakesEitherDecimalMark)
{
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
        if (c.ok) {
            EXPECT_EQ(cents, c.cents) << c.text;
        }
    }
}

// The signed and the absolute form differ only in the sign of a negative amount.
TEST(Money, SignedAndAbsoluteTexts)
{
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
