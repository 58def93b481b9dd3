#pragma once
// A civil date and time without time zone. Setting a field outside its range
// carries over into the next larger one (day 0 is the last day of the month
// before, month 13 is January of the next year), as the chart's date
// arithmetic expects.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Date
{
  public:
    // 1 January 1904, 00:00:00: the epoch of TotalSeconds.
    Date() = default;
    Date(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0,
         int64_t second = 0);
    // The local wall-clock time now.
    static Date Now();
    static Date FromTotalSeconds(double seconds);

    int64_t Year() const { return year_; }
    int64_t Month() const { return month_; }
    int64_t Day() const { return day_; }
    int64_t Hour() const { return hour_; }
    int64_t Minute() const { return minute_; }
    int64_t Second() const { return second_; }
    void SetYear(int64_t v);
    void SetMonth(int64_t v);
    void SetDay(int64_t v);
    void SetHour(int64_t v);
    void SetMinute(int64_t v);
    void SetSecond(int64_t v);

    // 1 = Sunday up to 7 = Saturday.
    int64_t DayOfWeek() const;
    // 1 for 1 January.
    int64_t DayOfYear() const;
    // ISO 8601 week number (weeks start on Monday; week 1 holds 4 January).
    int64_t WeekOfYear() const;
    // Number of days of this date's month.
    int64_t DaysInMonth() const;

    // Seconds since 1 January 1904, 00:00:00.
    double TotalSeconds() const;
    // Saturates beyond about 3e6 years; NaN sets the epoch.
    void SetTotalSeconds(double seconds);

    // "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss".
    std::string SQLDate() const;
    std::string SQLDateTime() const;
    // Strict readers: exactly those forms, with a real calendar day and time.
    static std::optional<Date> FromSQLDate(std::string_view text);
    static std::optional<Date> FromSQLDateTime(std::string_view text);

    bool operator==(const Date &o) const = default;

  private:
    void set(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s);
    // Kept small: chart values hold dates by value.
    int32_t year_ = 1904;
    int8_t month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0;
};

} // namespace platform
