// The cents of a transaction detail's amount read at once against the
// general reading of amounts.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "readers/CamtCents.h"
#include "support/EveryText.h"

TEST(CamtCents, AmountsReadAtOnceGiveTheCentsOfTheGeneralReading)
{
    // Every text of up to six of these characters, then long ones.
    const std::string alphabet = "0159.,+- a";
    std::string text;
    const auto expectSame = [](const std::string &t) {
        ASSERT_EQ(readers::CamtCents(t), readers::CamtCentsPlain(t)) << "\"" << t << "\"";
    };
    testsupport::ForEveryText(alphabet, 6, expectSame);
    std::mt19937 random(13);
    for (int round = 0; round < 200000; ++round) {
        text.assign(size_t(random() % 32), '0');
        for (char &c : text)
            c = random() % 8 == 0 ? '.' : char('0' + random() % 10);
        if (round % 3 == 0)
            text.insert(0, std::string(random() % 20, '0'));
        expectSame(text);
    }
    EXPECT_EQ(readers::CamtCents("1234.565"), 123457);
    EXPECT_EQ(readers::CamtCents("999999999999999.99"), 99999999999999999);
}
