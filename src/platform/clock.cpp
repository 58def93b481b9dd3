#include "platform/clock.h"

#include <ctime>
#include <mutex>

namespace platform {

namespace {
std::mutex testClockMutex;
std::optional<std::tm> testClock;
} // namespace

std::string LocalTimeText(const char *format)
{
    std::tm tm{};
    bool fixed = false;
    {
        std::lock_guard<std::mutex> lock(testClockMutex);
        if (testClock) {
            tm = *testClock;
            fixed = true;
        }
    }
    if (!fixed) {
        std::time_t t = std::time(nullptr);
        localtime_r(&t, &tm);
    }
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

std::string LocalTimeStamp()
{
    return LocalTimeText("%Y%m%d%H%M%S");
}

void SetTestClock(std::optional<std::tm> localTime)
{
    std::lock_guard<std::mutex> lock(testClockMutex);
    testClock = localTime;
}

} // namespace platform
