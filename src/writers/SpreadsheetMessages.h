#pragma once
// Texts the spreadsheet writers add of their own (no UI text number exists for them).
#include <string>
#include <string_view>

namespace SpreadsheetMessages {

// A workbook or package that could not be written; followed by the file and the reason.
inline constexpr std::string_view kNotSaved = "Het bestand kon niet worden opgeslagen: ";
// A result wider than a sheet.
inline constexpr std::string_view kTooManyColumns =
    "Het resultaat heeft meer kolommen dan een werkblad kan bevatten (16384).";
// The statement export could not read the statement database; followed by its message.
inline constexpr std::string_view kQueryFailed =
    "De mutaties konden niet worden gelezen voor de export naar Excel: ";
// The export job was started without a target file.
inline constexpr std::string_view kNoTarget = "Er is geen doelbestand voor de export naar Excel.";
// The statement database is missing.
inline constexpr std::string_view kNoDatabase =
    "Er is geen bankmutatie-database om naar Excel te exporteren.";

inline std::string NotSaved(const std::string &detail)
{
    return std::string(kNotSaved) + detail;
}

} // namespace SpreadsheetMessages
