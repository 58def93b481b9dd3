#pragma once
// What every statement export checks before it writes a value: a currency
// code, an amount the formats can hold exactly, a text cut to its element.
#include <cstdint>
#include <string>
#include <string_view>

namespace writers {

// The largest amount in cents an export writes: fifteen digits, what the
// readers accept and what the amount column holds exactly.
inline constexpr int64_t kLargestCents = 999999999999999;
// The same as the two ends of an SQL BETWEEN over amounts.
inline constexpr std::string_view kLargestAmountSql = "-9999999999999.99 AND 9999999999999.99";
// Over a Transactions row: empty when its chosen amount is a number the
// exports can hold, else that amount as stored ("Inf", "1.0e+300", "NaN").
// A missing amount (NULL) counts as 0, as it always has.
std::string AmountProblemSql();

// Three capital letters, as every format's currency code.
bool IsCurrencyCode(std::string_view code);
// The day before a date "yyyy-mm-dd"; 0001-01-01 stays itself, as no
// format holds a year 0. Throws std::invalid_argument on a text that is not a date.
std::string DayBeforeOrSame(std::string_view date);
// UTF-8 text (bytes that are not UTF-8 read as Windows-1252) of at most
// limit characters, cut at a whole character.
std::string CutToCharacters(std::string_view text, size_t limit);
// The year of a date "yyyy-mm-dd"; -1 for a text that is not a date.
int YearOf(std::string_view date);

} // namespace writers
