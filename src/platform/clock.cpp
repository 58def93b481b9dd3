/*
 * Reads the local time, or the test clock while one is set, and turns it into text with strftime;
 * the test clock and its step are shared between threads under one mutex.
 */
#include "platform/clock.h"

#include <ctime>
#include <mutex>

namespace platform {

namespace {
std::mutex testClockMutex;
std::optional<std::tm> testClock;
int testClockStep = 0;
} // namespace

std::tm LocalTime()
{
    {
        std::lock_guard<std::mutex> lock(testClockMutex);
        if (testClock) {
            // Copied before the step, so the first reading after SetTestClock is exactly the time
            // that was set.
            const std::tm now = *testClock;
            if (testClockStep != 0) {
                // Stepped as a calendar without a zone, so no summer time shifts it.
                std::tm next = *testClock;
                const std::time_t t = timegm(&next) + testClockStep;
                gmtime_r(&t, &*testClock);
            }
            return now;
        }
    }
    std::tm tm{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &tm);
    return tm;
}

std::string TimeText(const std::tm &time, const char *format)
{
    char buf[64];
    // strftime returns 0 when text and NUL do not fit in the 64 bytes, so a longer result comes
    // back as an empty string.
    const size_t n = std::strftime(buf, sizeof buf, format, &time);
    return std::string(buf, n);
}

std::string LocalTimeText(const char *format)
{
    return TimeText(LocalTime(), format);
}

std::string LocalTimeStamp()
{
    return LocalTimeText("%Y%m%d%H%M%S");
}

void SetTestClock(std::optional<std::tm> localTime, int stepSeconds)
{
    std::lock_guard<std::mutex> lock(testClockMutex);
    testClock = localTime;
    testClockStep = stepSeconds;
}

} // namespace platform
