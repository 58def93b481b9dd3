#pragma once
// What a reader may store as an amount or a date. A value of the file that is
// neither makes the reader refuse the whole file with a ValueError that names
// the value and its line: stored, "12,5x" would count as 12 in every sum and
// "2014-AB-25" would break every date range.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace readers {

// A value of the file that cannot be stored; the message names it and its
// place, in the wording of the readers' other failures.
class ValueError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Digits with at most one decimal mark and digits after it ("12", "12.5",
// "100.", ".5"): at least one digit, at most 15 before the mark (what a sum in
// cents holds) and 10 after it. No sign, no blanks, no exponent.
bool IsDecimalText(std::string_view text, char mark = '.');

// "yyyy-mm-dd" of a day that exists (years 0001 to 9999).
bool IsDateText(std::string_view text);

// The failure of an amount or a date on a line (1-based) of the file; the
// context, when given, shows where on the line, in brackets after the message.
ValueError BadAmount(std::string_view value, int64_t line, std::string_view context = {});
ValueError BadDate(std::string_view value, int64_t line, std::string_view context = {});

// The text without the white space around it: blanks, tabs and line ends (a
// value of an XML element may stand on a line of its own).
std::string_view TrimWhiteSpace(std::string_view text);

// The text as it stands when it is an amount (IsDecimalText after trimming
// its white space); throws BadAmount otherwise.
std::string CheckedAmount(std::string_view text, int64_t line, std::string_view context = {});
// The date text when it is a day that exists; throws BadDate with the file's
// own value otherwise.
const std::string &CheckedDate(const std::string &date, std::string_view asWritten, int64_t line,
                               std::string_view context = {});

} // namespace readers
