#pragma once
// The local wall-clock time as text.
#include <string>

namespace platform {

// The local time now in a strftime format.
std::string LocalTimeText(const char *format);
// The local time now as 14 digits: year, month, day, hour, minute, second.
std::string LocalTimeStamp();

} // namespace platform
