/*
 * Pins two text conversions with tables of input and expected output: a statement date, completed
 * from a reference date, and a comma amount. Each case is a direct call without file or database,
 * and a failed case prints its input while the loop goes on.
 */
#include <gtest/gtest.h>

#include "readers/MT940Conversions.h"

using MT940Conversions::sConvAmntMT940;
using MT940Conversions::sConvDatumMT940;

TEST(Mt940Conversions, DatesTakeTheYearFromTheReferenceAcrossTheYearEnd)
{
    struct Case
    {
        const char *date, *reference, *expected;
    };
    // Four digits borrow the year and move it at the turn: 1231 beside January 2024 gives 2023,
    // 0102 beside December 2023 gives 2024. Without a reference the year stays empty, as in
    // "-12-31".
    const Case cases[] = {
        {"230131", "", "2023-01-31"},
        {"230131", "1999-12-31", "2023-01-31"}, // six digits ignore the reference
        {"1231", "2024-01-02", "2023-12-31"},
        {"0102", "2023-12-30", "2024-01-02"},
        {"0215", "2023-02-14", "2023-02-15"},
        {"1231", "", "-12-31"},
        {"2301", "", "-23-01"},
        {"0101", "0000-12-31", "0001-01-01"},
        {"1231", "2024", "2024-12-31"},
        {"5", "", "-5-5"},
        // Positions count characters, not bytes.
        {"12é1", "2024-01-02", "2023-12-é1"},
        {"2301é1", "", "2023-01-é1"},
        {"1231", "2024-01-02é", "2023-12-31"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sConvDatumMT940(c.date, c.reference), c.expected)
            << c.date << " / " << c.reference;
}

TEST(Mt940Conversions, AmountsBecomeUnsignedTextWithTwoDecimals)
{
    // Halves round up and the sign is dropped. The 17-digit amount would lose its cents in a
    // double.
    const std::pair<const char *, const char *> cases[] = {
        {"1234,56", "1234.56"},
        {"100,", "100.00"},
        {"0,5", "0.50"},
        {"", "0.00"},
        {"12,3456", "12.35"},
        {"7,5 EUR", "7.50"},
        {"12,345", "12.35"},
        {"0,005", "0.01"},
        {"99,995", "100.00"},
        {"1000000", "1000000.00"},
        {"-12,3", "12.30"},
        {"1,00S103REF", "1.00"},
        {"12345678901234567,89", "12345678901234567.89"},
        {"abc", "0.00"},
        {"1.234,5", "1.23"}, // a point before the comma is the decimal point
        {" +3,1", "3.10"},
        {"\t-0,004", "0.00"},
        {"9,999", "10.00"},
        {"007,10", "7.10"},
        {"5,x", "5.00"},
        {",5", "0.50"},
        {"12,5,6", "12.50"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(sConvAmntMT940(in), out) << in;
}
