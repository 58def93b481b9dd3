#pragma once
// The local wall-clock time as text.
#include <ctime>
#include <optional>
#include <string>

namespace platform {

// The local time now in a strftime format.
std::string LocalTimeText(const char *format);
// The local time now as 14 digits: year, month, day, hour, minute, second.
std::string LocalTimeStamp();
// The local time now, read once, for texts that must all show one moment.
std::tm LocalTime();
// A local time in a strftime format.
std::string TimeText(const std::tm &time, const char *format);

// Tests fix the clock: while set, "now" is this local time, moved on by
// stepSeconds after every reading; nullopt gives the real clock back.
void SetTestClock(std::optional<std::tm> localTime, int stepSeconds = 0);

} // namespace platform
