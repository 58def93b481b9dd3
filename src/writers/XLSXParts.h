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

// The day of a text yyyy-mm-dd, also when a time follows it ("T" or a blank).
std::optional<platform::Date> Day(std::string_view text);

} // namespace XLSXParts
