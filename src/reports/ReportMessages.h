#pragma once
// Texts the report charts add of their own (no UI text number exists for them).
#include <string_view>

namespace ReportMessages {

// A query, a date or an opening balance of a chart's fill that failed.
inline constexpr std::string_view kFailed = "Fout opgetreden.";
// A chart picture that could not be made or written; followed by the reason.
inline constexpr std::string_view kSaveFailed = "De afbeelding kon niet worden opgeslagen: ";

} // namespace ReportMessages
