// The cents of OFX amounts read at once against the reader's general
// reading: the amount check, the cents and the amount column's limits.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "readers/OfxAmounts.h"
#include "readers/ValueForms.h"
#include "statements/Money.h"
#include "support/EveryText.h"

namespace {

// What the general reading makes of a value it takes: its cents, or
// nullopt where it refuses the value.
std::optional<int64_t> plainCents(const std::string &v)
{
    int64_t cents = 0;
    if (!readers::IsOfxAmount(v) || !Money::ParseCents(v, cents))
        return std::nullopt;
    const std::string stored = Money::AbsoluteText(cents);
    if (readers::ExceedsLargestAmount(stored) || !readers::FitsAmountColumn(stored))
        return std::nullopt;
    return cents;
}

void expectSame(const std::string &v)
{
    const std::optional<int64_t> quick = readers::QuickOfxCents(v);
    if (quick) {
        ASSERT_EQ(quick, plainCents(v)) << "\"" << v << "\"";
    }
}

} // namespace

TEST(OfxAmounts, AmountsReadAtOnceGiveTheCentsOfTheGeneralReading)
{
    // Every text of up to six of these characters, then long ones.
    const std::string alphabet = "0159.,+- a";
    testsupport::ForEveryText(alphabet, 6, expectSame);
    std::string text;
    std::mt19937 random(17);
    const std::string marks = ".,-+";
    for (int round = 0; round < 300000; ++round) {
        text.assign(size_t(random() % 20), '0');
        for (char &c : text)
            c = random() % 7 == 0 ? marks[random() % marks.size()] : char('0' + random() % 10);
        expectSame(text);
    }
    // Every count of digits around the largest amount, with every fraction.
    for (size_t digits = 1; digits <= 17; ++digits)
        for (const char *fraction : {"", ".", ".9", ".99", ".999", ",5", ",55"})
            for (const char *sign : {"", "-", "+"}) {
                expectSame(sign + std::string(digits, '9') + fraction);
                expectSame(sign + std::string(digits, '0') + "1" + fraction);
            }
}

TEST(OfxAmounts, TheFormsBanksWriteAreReadAtOnce)
{
    struct Case
    {
        const char *text;
        int64_t cents;
    };
    for (const Case &c : {Case{"-88.61", -8861}, Case{"1427.84", 142784}, Case{"5", 500},
                          Case{"+0,5", 50}, Case{"-0.00", 0},
                          Case{"9999999999999.99", 999999999999999}, Case{"0000000000001", 100}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readers::QuickOfxCents(c.text), std::optional<int64_t>(c.cents));
    }
    // These take the general reading.
    for (const char *text : {"", "-", "1.234,50", "1,234", ".5", "1.", "1.005", "12a",
                             "99999999999999", "1 000", " 5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readers::QuickOfxCents(text), std::nullopt);
    }
}
