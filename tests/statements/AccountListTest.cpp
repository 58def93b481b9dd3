#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "statements/AccountList.h"

namespace {

TEST(AccountList, HoldsEachAccountOnceInTheOrderFirstMet)
{
    AccountList l;
    EXPECT_TRUE(l.Add("NL02"));
    EXPECT_TRUE(l.Add("NL01"));
    EXPECT_FALSE(l.Add("NL02"));
    EXPECT_TRUE(l.Add("nl01")); // accounts are compared exactly
    EXPECT_TRUE(l.Add(""));
    EXPECT_FALSE(l.Add(""));
    EXPECT_EQ(l, (std::vector<std::string>{"NL02", "NL01", "nl01", ""}));
}

// A file that is rolled back takes its new accounts along; they can be met
// again afterwards, and the older ones still count as held.
TEST(AccountList, TruncateForgetsTheDroppedAccountsOnly)
{
    AccountList l;
    for (int i = 0; i < 1000; ++i)
        l.Add("NL" + std::to_string(i));
    l.Truncate(10);
    EXPECT_EQ(l.size(), 10u);
    EXPECT_FALSE(l.Contains("NL10"));
    EXPECT_TRUE(l.Contains("NL9"));
    EXPECT_TRUE(l.Add("NL500"));
    EXPECT_FALSE(l.Add("NL3"));
    EXPECT_EQ(l[10], "NL500");
    l.Truncate(20); // beyond the end: nothing changes
    EXPECT_EQ(l.size(), 11u);
    l.clear();
    EXPECT_TRUE(l.empty());
    EXPECT_TRUE(l.Add("NL3"));
}

} // namespace
