#include "platform/clock.h"

#include <ctime>

namespace platform {

std::string LocalTimeText(const char *format)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

std::string LocalTimeStamp()
{
    return LocalTimeText("%Y%m%d%H%M%S");
}

} // namespace platform
