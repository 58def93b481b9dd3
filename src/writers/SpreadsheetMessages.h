#pragma once
// Texts of the spreadsheet writers, in the interface language: each its number
// in the language table and its Dutch text, "%1" and on for the values.
#include <string>
#include <string_view>

#include "shared/DECLenFUNCT.h"
#include "writers/ExportChecks.h"
#include "writers/WriterMessages.h"

namespace SpreadsheetMessages {

using Numbered = DECLenFUNCT::NumberedText;
// A workbook or package that could not be written; %1 the file and the reason.
inline constexpr Numbered kNotSaved{195, "Het bestand kon niet worden opgeslagen: %1"};
// A result wider than a sheet.
inline constexpr Numbered kTooManyColumns{
    196, "Het resultaat heeft meer kolommen dan een werkblad kan bevatten (16384)."};
// The statement export could not read the statement database; %1 its message.
inline constexpr Numbered kQueryFailed{
    197, "De mutaties konden niet worden gelezen voor de export naar Excel: %1"};
// The export job was started without a target file.
inline constexpr Numbered kNoTarget{198, "Er is geen doelbestand voor de export naar Excel."};
// The statement database is missing.
inline constexpr Numbered kNoDatabase{
    199, "Er is geen bankmutatie-database om naar Excel te exporteren."};
// A stored amount that the workbook cannot hold exactly: %1 and %2 the
// statement, %3 the column, %4 the value.
inline constexpr Numbered kNotAnAmount{
    287, "Afschrift %1 van rekening %2 heeft in %3 de waarde \"%4\", die geen bedrag is dat het "
         "werkblad exact kan bevatten: de export naar Excel is niet geschreven."};
// As kNotAnAmount, %5 the largest amount.
inline constexpr Numbered kTooLargeAmount{
    300, "Afschrift %1 van rekening %2 heeft in %3 de waarde \"%4\", die te groot is voor het "
         "werkblad (ten hoogste %5): de export naar Excel is niet geschreven."};
inline constexpr Numbered kBelowZeroAmount{
    251, "Afschrift %1 van rekening %2 heeft in %3 de waarde \"%4\", die onder nul is, maar "
         "bedragen worden zonder teken bewaard: de export naar Excel is niet geschreven."};

// A message of these writers in the interface language.
inline std::string Text(const Numbered &text)
{
    return DECLenFUNCT::TextOf(text);
}
inline std::string QueryFailed(std::string_view reason)
{
    return DECLenFUNCT::TextOf(kQueryFailed, {reason});
}

// The texts of the statement workbook's info sheet.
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
    return DECLenFUNCT::TextOf(kNotSaved, {detail});
}

// Why a stored value is no amount the statement workbook writes.
enum class AmountFault { None, NoNumber, TooLarge, BelowZero };

// A stored amount (or rate) that is no number, an amount below zero (amounts
// are stored without sign) or one past the largest amount the exports hold
// exactly to the cent: the statement workbook is not written.
inline std::string NotAnAmount(std::string_view column, std::string_view account,
                               std::string_view statement, std::string_view value,
                               AmountFault fault = AmountFault::NoNumber)
{
    switch (fault) {
    case AmountFault::TooLarge:
        return DECLenFUNCT::TextOf(kTooLargeAmount,
                                   {writers::messages::Quoted(statement),
                                    writers::messages::Quoted(account), column,
                                    writers::messages::Quoted(value), writers::kLargestAmountText});
    case AmountFault::BelowZero:
        return DECLenFUNCT::TextOf(kBelowZeroAmount, {writers::messages::Quoted(statement),
                                                      writers::messages::Quoted(account), column,
                                                      writers::messages::Quoted(value)});
    default:
        return DECLenFUNCT::TextOf(kNotAnAmount, {writers::messages::Quoted(statement),
                                                  writers::messages::Quoted(account), column,
                                                  writers::messages::Quoted(value)});
    }
}

} // namespace SpreadsheetMessages
