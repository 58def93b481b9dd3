#pragma once
// Texts of the readers' failures that mend a fault and have no number in the
// UI text table; Dutch, like the readers' own messages. The texts with a
// number follow the interface language.
#include <string>
#include <string_view>

#include "shared/DECLenFUNCT.h"

namespace ReaderMessages {

// An amount or a date of the file that cannot be stored: the value, in
// quotes, and its line follow the first part, the second ends the sentence.
inline constexpr const char *kAmount = "het bedrag";
inline constexpr const char *kAmountUnreadable = "is niet te lezen";
inline constexpr const char *kDate = "de datum";
inline constexpr const char *kDateUnknown = "is geen bestaande datum";
inline constexpr const char *kOnLine = "op regel";
// An amount past the 15 digits that the amount column holds exactly, or so
// small that the column gives it back in another form.
inline constexpr const char *kAmountTooLong =
    "heeft meer dan 15 cijfers en kan niet exact worden bewaard";
// An amount past the largest one that is held exactly to the cent; the
// largest and a closing bracket follow.
inline constexpr const char *kAmountTooLarge =
    "is groter dan het grootste bedrag dat tot op de cent exact wordt bewaard (ten hoogste";
inline constexpr const char *kAmountTooSmall =
    "is kleiner dan 0.0001 en kan niet exact worden bewaard";
// Where an OFX opening balance comes from, for the message of one too large.
inline constexpr const char *kComputedOpening =
    "het beginsaldo: het saldo van LEDGERBAL min de boekingen van het afschrift";
// A currency that is not a code of three letters ("EUR").
inline constexpr const char *kCurrency = "de valuta";
inline constexpr const char *kCurrencyUnknown = "is geen valutacode van drie letters";
// A credit or debit mark that is none of the format's own; the marks it knows follow.
inline constexpr const char *kMark = "de aanduiding credit of debet";
inline constexpr const char *kMarkUnknown = "is niet";
inline constexpr const char *kOr = "of";
// An entry or a balance without a credit or debit mark at all: the mark's
// name, these words and the element's line.
inline constexpr const char *kMarkMissing = "ontbreekt";
inline constexpr const char *kAtEntry = "bij de boeking";
inline constexpr const char *kAtBalance = "bij het saldo";

// An MT940 entry outside the statement it belongs to: the walk cannot tell
// which account or balance it counts for. The line number and the line follow.
inline constexpr const char *kEntryOutsideStatement =
    "de opbouw van het bestand is niet te volgen: er staat een boeking buiten een afschrift, "
    "op regel ";

// A text in the interface language: its number in the language table and
// the Dutch text where the table has none. "%1" and "%2" stand for values.
using Numbered = DECLenFUNCT::NumberedText;
// The text of the interface language, the values put in. The language table
// does not change while a job runs (its window is modal), so a reader on the
// job's worker may read it.
std::string Text(const Numbered &text, std::string_view first = {}, std::string_view second = {});

// A camt document that was not read: the first sentence names the file and
// says why (one of the reasons below), the second that nothing of it was
// kept, and a last line gives the phrase of the parser (or the database).
inline constexpr Numbered kNotRead{105, "Bestand %1 is niet ingelezen: %2"};
inline constexpr Numbered kCutOff{106, "de XML is afgebroken op regel %1."};
inline constexpr Numbered kNotWellFormed{107, "de XML is niet goed gevormd op regel %1, kolom %2."};
inline constexpr Numbered kCharacterNotAllowed{
    108, "er staat een teken dat daar niet is toegestaan op regel %1, kolom %2."};
inline constexpr Numbered kTagMismatch{
    109, "een eindtag past niet bij zijn begintag op regel %1, kolom %2."};
inline constexpr Numbered kUnknownEntity{110,
                                         "er staat een onbekende entiteit op regel %1, kolom %2."};
inline constexpr Numbered kEntityDeclared{
    111, "de XML declareert entiteiten, wat niet wordt aanvaard (regel %1)."};
inline constexpr Numbered kUnreadable{112, "de XML kan niet worden gelezen op regel %1, kolom %2."};
inline constexpr Numbered kNotWritten{113, "de boekingen konden niet worden opgeslagen."};
inline constexpr Numbered kNothingKept{114, "Er is niets uit dit bestand opgeslagen."};
inline constexpr Numbered kTechnical{116, "Technische melding:"};

} // namespace ReaderMessages
