#pragma once
// Sets the program's clock for a test to one local time (month 1..12); with
// stepSeconds, every reading of the clock moves it on by that much.
#include <ctime>

#include "platform/clock.h"

namespace testsupport {

inline void SetTestClockAt(int year, int month, int day, int hour, int minute, int second,
                           int stepSeconds = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    platform::SetTestClock(t, stepSeconds);
}

} // namespace testsupport
