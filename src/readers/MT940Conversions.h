#pragma once
// Date and amount conversions of MT940 text into the database's value forms.
#include <string>
#include <string_view>

namespace MT940Conversions {

// YYMMDD gives "20YY-MM-DD"; any other length is taken as MMDD and gets its
// year from the reference date "yyyy-mm-dd", moved by one year when the
// reference and the date lie on either side of a year end. Never fails.
std::string sConvDatumMT940(std::string_view date, std::string_view reference);

// An amount with a decimal comma ("1234,5") gives the amount text "1234.50":
// the leading number only, rounded half up to cents, without sign. Never fails.
std::string sConvAmntMT940(std::string_view amount);

// The text is an amount as MT940 writes it: digits with one decimal comma (or
// point), at most 15 before it; no sign, no blanks, nothing after it.
bool IsMT940Amount(std::string_view number);

} // namespace MT940Conversions
