// The main filter as words: what the count says when the filter's accounts
// are not all in the loaded data set, how names give way to "and so many
// more" and then to none, and that the dates are never what gives way.
#include "analysis/MainFilterText.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "statements/MainFilter.h"

namespace {

using MainFilterText::State;

State state(std::vector<std::string> accounts, std::vector<std::string> dataSet, bool dates)
{
    State s;
    s.accounts = std::move(accounts);
    s.dataSet = std::move(dataSet);
    s.hasDates = dates;
    s.startDate = "2024-01-01";
    s.endDate = "2024-12-31";
    return s;
}

const auto kAlways = [](const std::string &) { return true; };

TEST(MainFilterText, TheWordsForEachKindOfFilter)
{
    DECLenFUNCT::ResetToInitialValues(); // the Dutch texts of the layouts
    const std::vector<std::string> set = {"NL01", "NL02", "NL03"};
    struct Case
    {
        const char *name;
        State state;
        std::string text;
    };
    const Case cases[] = {
        {"nothing restricted", state({}, set, false), ""},
        {"dates only", state({}, set, true),
         "Filter: 2024-01-01 t/m 2024-12-31 \u00b7 alle rekeningen"},
        {"accounts only", state({"NL02"}, set, false),
         "Filter: alle datums \u00b7 1 van 3 rekeningen (NL02)"},
        // A filter kept from an earlier data set counts its accounts only.
        {"one not loaded", state({"BE99"}, set, true),
         "Filter: 2024-01-01 t/m 2024-12-31 \u00b7 1 rekening (BE99)"},
        {"two not loaded", state({"NL01", "BE99"}, set, false),
         "Filter: alle datums \u00b7 2 rekeningen (NL01, BE99)"},
        {"no data set", state({"NL01"}, {}, false), "Filter: alle datums \u00b7 1 rekening (NL01)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainFilterText::Describe(c.state, kAlways), c.text) << c.name;
}

TEST(MainFilterText, NamesGiveWayBeforeTheCountAndTheDates)
{
    DECLenFUNCT::ResetToInitialValues();
    std::vector<std::string> set;
    for (int i = 10; i < 47; ++i)
        set.push_back("NL" + std::to_string(i) + "BANK0123456789");
    const State many = state(std::vector<std::string>(set.begin(), set.end() - 1), set, true);
    const std::string dates = "Filter: 2024-01-01 t/m 2024-12-31 \u00b7 ";

    EXPECT_EQ(MainFilterText::Short(many, 109),
              dates + "36 van 37 rekeningen (NL10BANK0123456789 en 35 andere)");
    const std::string wider = MainFilterText::Short(many, 110);
    EXPECT_LE(platform::Len(wider), 110);
    EXPECT_NE(wider.find("NL11BANK0123456789 en 34 andere)"), std::string::npos) << wider;
    // Too narrow for any name: the count and the dates stand whole.
    EXPECT_EQ(MainFilterText::Short(many, 10), dates + "36 van 37 rekeningen");
    // An account text from a file is cut.
    const State odd = state({std::string(80, 'X')}, {}, false);
    EXPECT_EQ(MainFilterText::Describe(odd, kAlways),
              "Filter: alle datums \u00b7 1 rekening (" + std::string(34, 'X') + "\u2026)");
}

TEST(MainFilterText, TheStateInForceComesFromTheFilterAndTheLoadedAccounts)
{
    DECLenFUNCT::ResetToInitialValues();
    DECLenFUNCT::sFILTERoptionsIBAN = {"1|NL01 ", "0| IE29'X "};
    MainFilter f;
    f.accounts = {"IE29'X"};
    f.hasDates = true;
    f.startDate = "2024-02-01";
    f.endDate = "2024-02-29";
    DECLenFUNCT::sMainFilter = f.ToText();
    const State s = State::Current();
    EXPECT_EQ(s.accounts, std::vector<std::string>{"IE29'X"});
    EXPECT_EQ(s.dataSet, (std::vector<std::string>{"NL01", "IE29'X"}));
    EXPECT_TRUE(s.Restricts());
    EXPECT_EQ(MainFilterText::Describe(s, kAlways),
              "Filter: 2024-02-01 t/m 2024-02-29 \u00b7 1 van 2 rekeningen (IE29'X)");
    DECLenFUNCT::ResetToInitialValues();
}

} // namespace
