/*
 * Checks the local-time functions twice: against the real clock, where only shape and order can be
 * asserted, and against a test clock set to a known second, where the texts must match exactly.
 * The second test ends by removing its clock, so later readings see the real time again.
 */
#include "platform/clock.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

TEST(Clock, StampAndDateAreTheLocalTime)
{
    std::string before = platform::LocalTimeStamp();
    std::string day = platform::LocalTimeText("%Y-%m-%d");
    std::string after = platform::LocalTimeStamp();
    ASSERT_TRUE(std::regex_match(before, std::regex("[0-9]{14}"))) << before;
    ASSERT_TRUE(std::regex_match(day, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"))) << day;
    EXPECT_LE(before, after);
    // The day lies between the two stamps (a run across midnight allows either).
    std::string digits = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
    EXPECT_TRUE(digits == before.substr(0, 8) || digits == after.substr(0, 8)) << day;

    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The year is read after the stamp, so a run across New Year may find it one higher.
    EXPECT_GE(tm.tm_year + 1900, std::stoi(before.substr(0, 4)));
    // A format longer than the buffer gives empty text, never garbage.
    EXPECT_EQ(platform::LocalTimeText(std::string(200, 'x').c_str()), "");
}

TEST(Clock, ATestClockStepsOnWithEveryReading)
{
    // The last argument is the step in seconds; without it, as further down, the clock stands
    // still.
    testsupport::SetTestClockAt(2024, 12, 31, 23, 59, 59, 1);
    EXPECT_EQ(platform::LocalTimeStamp(), "20241231235959");
    const std::tm next = platform::LocalTime();
    EXPECT_EQ(platform::TimeText(next, "%Y-%m-%d %H:%M:%S"), "2025-01-01 00:00:00");
    EXPECT_EQ(platform::LocalTimeText("%H:%M:%S"), "00:00:01");
    testsupport::SetTestClockAt(2024, 12, 31, 23, 59, 59);
    EXPECT_EQ(platform::LocalTimeStamp(), "20241231235959");
    EXPECT_EQ(platform::LocalTimeStamp(), "20241231235959");
    platform::SetTestClock(std::nullopt);
}
