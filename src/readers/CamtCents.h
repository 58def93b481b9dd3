#pragma once
// Whole cents of an amount without its sign, as the camt reader adds up the
// amounts of an entry's transaction details.
#include <cstdint>
#include <string_view>

namespace readers {

// The cents Money::ParseCents reads from the text when they are more than 0,
// else 0. An amount as the reader keeps it (digits with at most one point)
// is read at once; any other text by Money::ParseCents.
int64_t CamtCents(std::string_view amount);
// The same always by Money::ParseCents, as a reference.
int64_t CamtCentsPlain(std::string_view amount);

} // namespace readers
