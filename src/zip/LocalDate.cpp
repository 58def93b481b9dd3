/*
 * Converts between time_t and local calendar fields through the C library's time zone rules.
 */
#include "zip/LocalDate.h"

namespace zip {

LocalDate LocalDate::FromTime(std::time_t t)
{
    struct tm tm
    {
    };
    localtime_r(&t, &tm);
    LocalDate d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}

std::time_t LocalDate::ToTime() const
{
    struct tm tm
    {
    };
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative flag makes mktime work out daylight saving; the zero left by initialisation would
    // assert standard time and shift summer times.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

long LocalDate::GMTOffset(std::time_t t)
{
    struct tm tm
    {
    };
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

std::time_t LocalDate::Now()
{
    return std::time(nullptr);
}

} // namespace zip
