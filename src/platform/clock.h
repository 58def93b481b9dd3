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

// Tests fix the clock: while set, "now" is this local time; nullopt gives the
// real clock back.
void SetTestClock(std::optional<std::tm> localTime);

} // namespace platform
