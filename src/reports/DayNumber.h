#pragma once
// Calendar days as consecutive numbers, so a walk over a date range steps one
// integer per day: no clock, no time zone, no daylight-saving hour.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DayNumber {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t FromCivil(int64_t year, int64_t month, int64_t day);
// The day of "yyyy-mm-dd" (or "yyyy-mm-dd hh:mm:ss"), or nothing when the
// text is not such a date of the calendar.
std::optional<int64_t> Parse(std::string_view text);
// "yyyy-mm-dd" of a day (years 0 to 9999).
std::string Text(int64_t day);

} // namespace DayNumber
