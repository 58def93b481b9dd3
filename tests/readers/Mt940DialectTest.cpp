/*
 * Checks which bank dialect code the opening lines of a statement give. The detector answers an
 * optional: a code, with 0 when no test holds, or no value when the lines do not suffice.
 */
#include <gtest/gtest.h>

#include "readers/MT940Dialect.h"

TEST(Mt940Dialect, FirstTwoLinesGiveTheCodeAndTheLastTrueTestWins)
{
    struct Case
    {
        const char *first, *second;
        int code;
    };
    // "ABNANL2A FVLBNL22AXXX" meets the tests for 1 and for 8 and must give 8, so reordering the
    // tests changes results.
    const Case cases[] = {
        {"ABNANL2A", ":20:ABN AMRO BANK NV", 1},
        {"abnanl2a 940", "x", 1},
        {"{1:F01CENANL2AXXX0000000000}", "x", 3},
        {"AB:F01CENA", "x", 0}, // not longer than 15 characters
        {":940:", ":20:940S230131", 4},
        {":941:", ":20:940S230131", 0},
        {":940:", "x:20:940S230131", 0}, // must begin the second line
        {"{1:F01INGBNL2ABXXX0000000000}", "x", 2},
        {"{1:F01INGBNL2ABXXX0000000000}{2:O9401}", "x", 2},
        {"x", "{1:F01INGBNL2ABXXX0000000000}", 0},
        {"0000 01INGBNL2AXXXX00001", "x", 5},
        {"{1:F01KNABNL2HAXXX0000000000}{2:}", "x", 6},
        {":20:940A231231", ":25:ABNA0123456789", 7},
        {":20:940A231231", ":25:0123456789", 0},
        {"{1:F01FVLBNL22AXXX0000000000}", "x", 8},
        {"{1:F01ASNBNL21XXXX0000000000}", "x", 9},
        {"F01ASNBNL21XXXX", "x", 0}, // at the very start it does not count
        {"x", ":25:TRIODOSBANK/0123456789", 10},
        // Several tests hold: the later one decides.
        {"{1:F01FVLBNL22AXXX0000000000}", ":25:TRIODOSBANK/0123", 10},
        {"ABNANL2A FVLBNL22AXXX", "x", 8},
        {"{1:F01INGBNL2ABXXX0000000000}F01ASNBNL", "x", 9},
        {"ABNANL2A", ":25:TRIODOSBANK/1", 10},
        {"", "", 0},
    };
    for (const Case &c : cases) {
        auto d = DetectMT940Dialect({c.first, c.second, ":28C:1"});
        // An assertion, because the next line reads the optional and may not do so when it is
        // empty.
        ASSERT_TRUE(d.has_value()) << c.first;
        EXPECT_EQ(static_cast<int>(*d), c.code) << c.first << " / " << c.second;
    }
}

TEST(Mt940Dialect, OneLineCannotBeClassified)
{
    // One line gives no value, while no lines at all give the value Unknown; callers have to tell
    // these apart.
    EXPECT_FALSE(DetectMT940Dialect({"ABNANL2A"}).has_value());
    EXPECT_EQ(DetectMT940Dialect({}), MT940Dialect::Unknown);
}
