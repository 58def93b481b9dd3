/*
 * Checks how ParseMT940StatementLine splits a ":61:" line into dates, mark and amount, and how the
 * mark is then turned into a credit or debit indicator and the role of the other party. The layout
 * has optional parts (a second date, a funds code, a blank after the tag), so the tables vary
 * these one at a time. A separate table covers amounts that must be refused.
 */
#include <gtest/gtest.h>

#include "readers/MT940StatementLine.h"

TEST(Mt940StatementLine, FieldsByLayout)
{
    struct Case
    {
        const char *line, *booking, *value, *mark, *amount;
    };
    // The first date has a year, the second only month and day, so its year is derived: 0102 after
    // 231229 becomes 2024, and 1229 after 240102 becomes 2023. Without a second date both are
    // equal. An R before C or D belongs to the mark, but an R after it does not: "CR1,00" gives
    // mark C. A line that is too short still returns fields, without throwing.
    const Case cases[] = {
        {":61:2301310131C100,00NTRFNONREF//X1", "2023-01-31", "2023-01-31", "C", "100.00"},
        {":61:2312290102D12,5NMSCREF", "2023-12-29", "2024-01-02", "D", "12.50"},
        {":61:2401021229C1,00NTRF", "2024-01-02", "2023-12-29", "C", "1.00"},
        {":61:230131D5,00NTRF", "2023-01-31", "2023-01-31", "D", "5.00"},
        {":61: 2301310131C1,00NTRF", "2023-01-31", "2023-01-31", "C", "1.00"},
        {":61: 230131C2,00NTRF", "2023-01-31", "2023-01-31", "C", "2.00"},
        {":61:2301310131CR1,00NTRF", "2023-01-31", "2023-01-31", "C", "1.00"},
        {":61:2301310131RD1,00NTRF", "2023-01-31", "2023-01-31", "RD", "1.00"},
        {":61:2301310131RCR3,25NTRF", "2023-01-31", "2023-01-31", "RC", "3.25"},
        {":61:2301310131C1,00S103REF", "2023-01-31", "2023-01-31", "C", "1.00"},
        {":61:2301310131c7,5ftrf", "2023-01-31", "2023-01-31", "c", "7.50"},
        // The amount runs to the end of the line: its last digit counts.
        {":61:2301310131D1234", "2023-01-31", "2023-01-31", "D", "1234.00"},
        {":61:2301310131D12,34", "2023-01-31", "2023-01-31", "D", "12.34"},
        {":61:23", "-23-23", "-23-23", "", "0.00"},
        // Characters beyond ASCII count as one position each.
        {":61:2301310131C12,50NTRFREF café", "2023-01-31", "2023-01-31", "C", "12.50"},
        {":61:2301310131C3,5€", "2023-01-31", "2023-01-31", "C", "3.50"},
        {":61:2301310131é1,00N", "2023-01-31", "2023-01-31", "é", "1.00"},
        {":61:2301310131Ré2,00N", "2023-01-31", "2023-01-31", "Ré", "2.00"},
    };
    for (const Case &c : cases) {
        MT940StatementLine f = ParseMT940StatementLine(c.line);
        EXPECT_EQ(f.bookingDate, c.booking) << c.line;
        EXPECT_EQ(f.valueDate, c.value) << c.line;
        EXPECT_EQ(f.mark, c.mark) << c.line;
        EXPECT_EQ(f.amount, c.amount) << c.line;
    }
}

TEST(Mt940StatementLine, ReversalOfADebitIsMoneyIn)
{
    struct Case
    {
        const char *mark, *indicator, *role;
    };
    // Only C and RD, in either case, are money in. Everything else counts as a debit, including an
    // empty mark, "CC" and the full-width letter.
    const Case cases[] = {{"C", "CRDT", "Dbtr"},  {"c", "CRDT", "Dbtr"},  {"D", "DBIT", "Cdtr"},
                          {"RD", "CRDT", "Dbtr"}, {"RC", "DBIT", "Cdtr"}, {"", "DBIT", "Cdtr"},
                          {"rd", "CRDT", "Dbtr"}, {"CC", "DBIT", "Cdtr"}, {"Ｃ", "DBIT", "Cdtr"}};
    for (const Case &c : cases) {
        EXPECT_EQ(MT940CdtDbtInd(c.mark), c.indicator) << c.mark;
        EXPECT_EQ(MT940PartyRole(c.mark), c.role) << c.mark;
    }
}

// Only a number is an amount: digits with one decimal comma or point, then
// the transaction type or the end of the line. Its leading digits alone
// would pass for a booking of another amount.
TEST(Mt940StatementLine, AnAmountThatIsNoNumberIsNotRead)
{
    struct Case
    {
        const char *line, *amountText;
        bool read;
    };
    // Leading zeros are accepted, but twenty digits before the comma are refused although they
    // form a number. The amountText of a row with read set to true is for the reader; the check
    // below expects an empty text there.
    const Case cases[] = {
        {":61:2401020102C1,00NTRF", "1,00", true},
        {":61:2401020102CR1,00NTRF", "R1,00", true}, // a funds code before the amount
        {":61:2401020102C100,NTRF", "100,", true},
        {":61:2401020102C0,5NTRF", "0,5", true},
        {":61:2401020102C12.50NTRF", "12.50", true},
        {":61:2401020102C1,00S202NONREF", "1,00S202", true},
        {":61:2401020102C1,00 NTRF", "1,00 ", true},
        {":61:2401020102C000000000100,00NTRF", "000000000100,00", true},
        {":61:2301310131C3,5\u20ac", "3,5\u20ac", false},
        {":61:2401020102CXX,YYNTRFEREF//2", "XX,YY", false},
        {":61:2401020102C,50NTRF", ",50", false},
        {":61:2401020102C", "", false},
        {":61:23", "", false},
        {":61:2401020102C12,5xNTRF", "12,5x", false},
        {":61:2401020102D19x2,36NTRF", "19x2,36", false},
        {":61:2401020102C1e3NTRF", "1e3", false},
        {":61:2401020102C--5NTRF", "--5", false},
        {":61:2401020102C1,2,3NTRF", "1,2,3", false},
        {":61:2401020102C12345678901234567890,00NTRF", "12345678901234567890,00", false},
    };
    for (const Case &c : cases) {
        const MT940StatementLine f = ParseMT940StatementLine(c.line);
        // The text is what a message names, so it is kept only when not read.
        EXPECT_EQ(f.amountText, c.read ? "" : c.amountText) << c.line;
        // The flag is what tells a refused amount from a real one, since the text is empty after a
        // good read.
        EXPECT_EQ(f.amountRead, c.read) << c.line;
    }
}
