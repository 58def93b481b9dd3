#pragma once
// Texts the spreadsheet writers add of their own (no UI text number exists for them).
#include <string>
#include <string_view>

#include "shared/DECLenFUNCT.h"
#include "writers/WriterMessages.h"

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

// The texts of the statement workbook's info sheet.
using Numbered = DECLenFUNCT::NumberedText;
inline constexpr Numbered kBankInfo{135, "Bankgegevens"};
inline constexpr Numbered kField{136, "Gegeven"};
inline constexpr Numbered kInfo{137, "Info"};
inline constexpr Numbered kIbans{138, "IBAN(s)"};
inline constexpr Numbered kTransactions{139, "Aantal transacties"};
inline constexpr Numbered kCredits{140, "Aantal bijschrijvingen"};
inline constexpr Numbered kDebits{141, "Aantal afschrijvingen"};
inline constexpr Numbered kCreditTotal{142, "Totaal bijgeschreven"};
inline constexpr Numbered kDebitTotal{143, "Totaal afgeschreven"};
inline constexpr Numbered kStartDate{144, "Eerste boekdatum"};
inline constexpr Numbered kEndDate{145, "Laatste boekdatum"};
inline constexpr Numbered kFileCount{146, "Aantal bestanden"};
inline constexpr Numbered kFileNumber{147, "Bestand nr."};
inline constexpr Numbered kFileName{148, "Bestandsnaam"};
inline constexpr Numbered kFileRows{149, "Transacties"};

inline std::string NotSaved(const std::string &detail)
{
    return std::string(kNotSaved) + detail;
}

// A stored amount (or rate) that is no finite number, or an amount larger
// than cents of 15 digits hold exactly: the statement workbook is not written.
inline std::string NotAnAmount(std::string_view column, std::string_view account,
                               std::string_view statement, std::string_view value)
{
    return writers::messages::StatementName(std::string(account), std::string(statement)) +
           " heeft in " + std::string(column) + " de waarde \"" + writers::messages::Quoted(value) +
           "\", die geen bedrag is dat het werkblad exact kan bevatten: de export naar Excel is "
           "niet geschreven.";
}

} // namespace SpreadsheetMessages
