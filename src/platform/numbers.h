#pragma once
// Numbers from and to text with the system's semantics. Nothing here depends
// on the user's locale: the decimal mark is always ".".
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Number value of the leading number of a text: optional blanks, sign, digits,
// "." fraction and exponent; reading stops at the first character that does not
// belong to the number; 0 when there is none. "&h"/"&o"/"&b" prefixes read hex,
// octal and binary.
double Val(std::string_view s);

// Formats a number with a mask of the system's kind: "0" a digit always shown,
// "#" a digit shown when significant, "." the decimal point, "," digit grouping,
// "-" a minus sign shown only when the value is negative, "+" a sign always.
// A mask without "-" or "+" writes the absolute value. The output always uses
// "." for decimals and "," for grouping. A value that rounds to zero has no sign.
std::string Format(double value, std::string_view mask);
// Shortest text that reads back as the same double ("1.5", "-0.25", "3").
std::string NumberText(double value);
// Integer as decimal text.
std::string IntText(int64_t value);

} // namespace platform
