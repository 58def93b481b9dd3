// The look-up of the element names the camt reader knows against a
// comparison with every one of them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "readers/CamtTags.h"

TEST(CamtTags, NamesAreFoundAsAComparisonWithEveryNameFindsThem)
{
    std::vector<std::string> names;
    for (uint8_t t = 1; t < camt::tTagCount; ++t)
        names.emplace_back(camt::NameOf(t));
    ASSERT_EQ(names.size(), size_t(camt::tTagCount) - 1);
    const auto expectSame = [](const std::string &name) {
        ASSERT_EQ(int(camt::TagOf(name)), int(camt::TagOfPlain(name))) << "\"" << name << "\"";
    };
    for (const std::string &name : names) {
        // The name in every case, each byte changed to every other value,
        // every beginning and end of it, and more bytes after it.
        std::string upper = name, lower = name;
        for (char &c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        for (char &c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string &n : {name, upper, lower})
            expectSame(n);
        EXPECT_NE(camt::TagOf(upper), camt::tOther) << upper;
        for (size_t i = 0; i < name.size(); ++i)
            for (int b = 0; b < 256; ++b) {
                std::string changed = name;
                changed[i] = char(b);
                expectSame(changed);
            }
        for (size_t k = 0; k <= name.size(); ++k) {
            expectSame(name.substr(0, k));
            expectSame(name.substr(k));
            expectSame(name + std::string(k, name[k % name.size()]));
        }
    }
    // Names of every length up to past the longest, of every byte value and
    // of the letters the names are made of.
    std::mt19937 random(9);
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int round = 0; round < 200000; ++round) {
        std::string n(random() % 30, '\0');
        for (char &c : n)
            c = round % 2 ? char(random()) : letters[random() % letters.size()];
        expectSame(n);
    }
    expectSame({});
    expectSame(std::string(1, '\0'));
}
