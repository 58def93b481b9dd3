/*
 * Keeps a date and time within calendar ranges by turning each change into a count of days and
 * seconds and back into fields. The field constructor, the setters and SetTotalSeconds go through
 * set, which relies on daysFromCivil and its inverse civilFromDays; weekday, day of year and total
 * seconds are worked out from the same day count. The SQL readers check their text before they
 * build a Date, because set would carry a bad day into the next month instead of refusing it.
 */
#include "platform/date.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    // Division truncates toward zero, so a negative quotient with a remainder is lowered by one:
    // -1 / 12 gives 0 and becomes -1, which puts month 0 into the year before.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years run from March here, so a leap day comes last and does not shift the months before it;
    // January and February count to the year before.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // March is month 0: 1 March gives 2 / 5 + 1 - 1 = 0 and 1 April gives 155 / 5 + 1 - 1 = 31,
    // the length of March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Each 400-year era has 146097 days; 719468 days lie between 1 March of year 0 and 1 January
    // 1970.
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t &y, int64_t &m, int64_t &d)
{
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the era's final
    // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

const int64_t kEpochDays = daysFromCivil(1904, 1, 1);

// Does no bounds check of its own: the caller must have made sure that s holds from + count
// characters.
bool digits(std::string_view s, size_t from, size_t count, int64_t &out)
{
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

bool isLeap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int64_t monthLength(int64_t y, int64_t m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

} // namespace

Date::Date(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    set(year, month, day, hour, minute, second);
}

void Date::set(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s)
{
    // Months carry into years, then everything below into a count of seconds.
    int64_t m0 = mo - 1;
    y += floorDiv(m0, 12);
    m0 -= floorDiv(m0, 12) * 12;
    // The day is added to the first of the month, so a day past the month's end runs on:
    // SetMonth(2) on 31 January 2023 gives 3 March.
    int64_t days = daysFromCivil(y, m0 + 1, 1) + (d - 1);
    int64_t secs = h * 3600 + mi * 60 + s;
    days += floorDiv(secs, 86400);
    secs -= floorDiv(secs, 86400) * 86400;
    int64_t cy, cm, cd;
    civilFromDays(days, cy, cm, cd);
    year_ = int32_t(cy);
    month_ = int8_t(cm);
    day_ = int8_t(cd);
    hour_ = int8_t(secs / 3600);
    minute_ = int8_t((secs / 60) % 60);
    second_ = int8_t(secs % 60);
}

Date Date::Now()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

Date Date::FromTotalSeconds(double seconds)
{
    Date d;
    d.SetTotalSeconds(seconds);
    return d;
}

void Date::SetYear(int64_t v)
{
    set(v, month_, day_, hour_, minute_, second_);
}
void Date::SetMonth(int64_t v)
{
    set(year_, v, day_, hour_, minute_, second_);
}
void Date::SetDay(int64_t v)
{
    set(year_, month_, v, hour_, minute_, second_);
}
void Date::SetHour(int64_t v)
{
    set(year_, month_, day_, v, minute_, second_);
}
void Date::SetMinute(int64_t v)
{
    set(year_, month_, day_, hour_, v, second_);
}
void Date::SetSecond(int64_t v)
{
    set(year_, month_, day_, hour_, minute_, v);
}

int64_t Date::DayOfWeek() const
{
    // 1970-01-01 was a Thursday (5 when Sunday is 1).
    int64_t days = daysFromCivil(year_, month_, day_);
    // The floor keeps days before 1970 in range: 27 December 1969 is day -5, so -1 + 7 + 1 = 7, a
    // Saturday.
    return (days + 4) - floorDiv(days + 4, 7) * 7 + 1;
}

int64_t Date::DayOfYear() const
{
    return daysFromCivil(year_, month_, day_) - daysFromCivil(year_, 1, 1) + 1;
}

int64_t Date::WeekOfYear() const
{
    // ISO weekday 1 = Monday .. 7 = Sunday.
    int64_t isoDow = (DayOfWeek() + 5) % 7 + 1;
    // A 1 January on a Friday gives (1 - 5 + 10) / 7 = 0, so it belongs to the last week of the
    // year before.
    int64_t week = (DayOfYear() - isoDow + 10) / 7;
    if (week < 1) {
        Date lastOfPrev(year_ - 1, 12, 31);
        return lastOfPrev.WeekOfYear();
    }
    if (week == 53) {
        Date jan1Next(year_ + 1, 1, 1);
        int64_t nextIsoDow = (jan1Next.DayOfWeek() + 5) % 7 + 1;
        // A week whose Thursday falls in the next year is that year's week 1: 31 December 2024, a
        // Tuesday, counts as (366 - 2 + 10) / 7 = 53, but 1 January 2025 is a Wednesday, so the
        // answer is 1.
        if (nextIsoDow <= 4)
            return 1;
    }
    return week;
}

int64_t Date::DaysInMonth() const
{
    return monthLength(year_, month_);
}

double Date::TotalSeconds() const
{
    int64_t days = daysFromCivil(year_, month_, day_) - kEpochDays;
    return double(days * 86400 + int64_t(hour_) * 3600 + int64_t(minute_) * 60 + second_);
}

void Date::SetTotalSeconds(double seconds)
{
    // Clamped to about three million years either side of 1904, so the
    // conversion to whole seconds and the year field always hold the result;
    // a value that is no number counts as the epoch.
    constexpr double kLimit = 1e14;
    if (std::isnan(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, -kLimit, kLimit);
    // Rounds down also before the epoch: -0.5 becomes -1, which is 31 December 1903, 23:59:59.
    int64_t s = int64_t(std::floor(seconds));
    set(1904, 1, 1, 0, 0, s);
}

std::string Date::SQLDate() const
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", (long long)year_, (long long)month_,
                  (long long)day_);
    return buf;
}

std::string Date::SQLDateTime() const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %02lld:%02lld:%02lld", SQLDate().c_str(), (long long)hour_,
                  (long long)minute_, (long long)second_);
    return buf;
}

std::optional<Date> Date::FromSQLDate(std::string_view t)
{
    int64_t y, m, d;
    if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digits(t, 0, 4, y) ||
        !digits(t, 5, 2, m) || !digits(t, 8, 2, d))
        return std::nullopt;
    // The month is tested first, because monthLength indexes its table with m - 1.
    if (m < 1 || m > 12 || d < 1 || d > monthLength(y, m))
        return std::nullopt;
    return Date(y, m, d);
}

std::optional<Date> Date::FromSQLDateTime(std::string_view t)
{
    int64_t h, mi, s;
    if (t.size() != 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':' || !digits(t, 11, 2, h) ||
        !digits(t, 14, 2, mi) || !digits(t, 17, 2, s))
        return std::nullopt;
    if (h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    auto d = FromSQLDate(t.substr(0, 10));
    if (!d)
        return std::nullopt;
    return Date(d->Year(), d->Month(), d->Day(), h, mi, s);
}

} // namespace platform
