#pragma once
// Local calendar dates and the time zone of this machine.
#include <ctime>

namespace zip {

struct LocalDate
{
    int year = 1980;
    int month = 1; // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The local date and time of a moment.
    static LocalDate FromTime(std::time_t t);
    // The moment of this local date and time (daylight saving time decided by
    // the time zone); -1 when it cannot be represented.
    std::time_t ToTime() const;
    // Seconds east of UTC at the moment t in the local time zone.
    static long GMTOffset(std::time_t t);
    // The current moment.
    static std::time_t Now();

    bool operator==(const LocalDate &) const = default;
};

} // namespace zip
