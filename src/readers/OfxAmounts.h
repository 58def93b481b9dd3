#pragma once
// Amounts as OFX writes them, for the OFX reader.
#include <cstdint>
#include <optional>
#include <string_view>

namespace readers {

// A sign, digits and a decimal point or comma, the digits before it maybe
// grouped by threes with the other mark ("-1.234,50"). A mark that stands
// once is the decimal one, as Money reads it.
bool IsOfxAmount(std::string_view value);

// The cents of an amount in the form banks nearly always write: an optional
// sign, one to thirteen digits and maybe a point or comma with one or two
// more. Any other text gives nullopt and takes the general reading.
std::optional<int64_t> QuickOfxCents(std::string_view value);

} // namespace readers
