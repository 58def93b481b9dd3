// Calendar days as numbers: which texts are dates, and that stepping by one
// gives every calendar day once, across month, year and leap-day ends.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "reports/DayNumber.h"

namespace {

TEST(DayNumberTest, OnlyRealCalendarDaysParse)
{
    const struct
    {
        const char *text;
        bool date;
    } cases[] = {
        {"2024-02-29", true},           {"2023-02-29", false},
        {"1900-02-29", false},          {"2000-02-29", true},
        {"2023-04-31", false},          {"2023-12-31", true},
        {"2023-13-01", false},          {"2023-00-10", false},
        {"2023-01-00", false},          {"2023-1-01", false},
        {"2023/01/01", false},          {"", false},
        {"2023-01-01 12:30:00", true},  {"2023-01-01 25:00:00", false},
        {"2023-01-01T12:30:00", false}, {"20230101", false},
        {" 2023-01-01", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DayNumber::Parse(c.text).has_value(), c.date) << c.text;
}

TEST(DayNumberTest, SteppingByOneWalksTheCalendar)
{
    using namespace std::chrono;
    // Against the standard calendar, over four centuries and the DST changes between.
    const int64_t first = *DayNumber::Parse("1899-12-25");
    sys_days expected = year_month_day{year(1899), month(12), day(25)};
    EXPECT_EQ(first, expected.time_since_epoch().count());
    for (int64_t d = first; d < first + 146097 + 400; ++d, expected += days(1)) {
        const year_month_day ymd(expected);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                      unsigned(ymd.day()));
        ASSERT_EQ(DayNumber::Text(d), text);
        ASSERT_EQ(DayNumber::Parse(text), std::optional<int64_t>(d));
    }
}

} // namespace
