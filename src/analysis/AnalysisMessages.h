#pragma once
// Texts the analyses add of their own (no UI text number exists for them).
#include <string_view>

namespace AnalysisMessages {

// Verdict of the leading-digit test when the filter leaves no amount to count.
inline constexpr std::string_view kNoAmounts =
    "Er zijn geen bedragen om te toetsen: de selectie bevat geen bedrag dat niet 0 is.";
// The status window's task while a command waits for the transaction list's
// index that an import left building.
inline constexpr std::string_view kPreparingList = "Bezig met het ordenen van de transactielijst";
// A query that failed on an open statement database; followed by the database's message.
inline constexpr std::string_view kQueryFailed = "De analyse kon niet worden uitgevoerd: ";
// Rows of a list that could not be read from the statement database when
// shown; followed by the database's message.
inline constexpr std::string_view kRowsUnreadable = "De regels konden niet worden gelezen: ";

} // namespace AnalysisMessages
