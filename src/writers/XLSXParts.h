#pragma once
// What the two workbook writers share: the names of numbered parts, and how
// a cell text is read as a number or a day.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/date.h"

namespace XLSXParts {

// Sheet limits of a workbook.
inline constexpr int64_t kMaxColumns = 16384;
inline constexpr int64_t kMaxRows = 1048576;

// The name of part n of target: its first ".XLSX" (any letter case) removed,
// "_", n in at least three digits, ".XLSX".
std::string PartName(std::string_view targetName, int64_t n);
// Part n beside target.
std::filesystem::path PartPath(const std::filesystem::path &target, int64_t n);

// The number at the start of a text, "." as decimal point, an exponent
// allowed; 0 when there is none or when it is not finite.
double Number(std::string_view text);

// The whole text (blanks around it allowed) as a finite decimal number, "."
// as decimal point, an exponent allowed; nullopt for any other text, so that
// a cell that is not a number is never written as one.
std::optional<double> WholeNumber(std::string_view text);

// The day of a text yyyy-mm-dd, also when a time follows it ("T" or a blank).
std::optional<platform::Date> Day(std::string_view text);

// A stored date as a workbook cell holds it: a date cell of day, or, where
// day is empty, a text cell of text.
struct DateCell
{
    std::optional<platform::Date> day;
    std::string text;
};
// For XLSX: a text that is no date stays the text as stored; a day before
// 1900-03-01 becomes its text yyyy-mm-dd, as the workbook's day numbers
// cannot hold it (they start in 1900 and count a 29 February 1900).
DateCell XlsxDate(std::string_view text);

} // namespace XLSXParts
