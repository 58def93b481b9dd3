#pragma once
// Texts of the readers' failures that mend a fault and have no number in the
// UI text table; Dutch, like the readers' own messages.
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
inline constexpr const char *kAmountTooSmall =
    "is kleiner dan 0.0001 en kan niet exact worden bewaard";
// A currency that is not a code of three letters ("EUR").
inline constexpr const char *kCurrency = "de valuta";
inline constexpr const char *kCurrencyUnknown = "is geen valutacode van drie letters";
// A credit or debit mark that is none of the format's own; the marks it knows follow.
inline constexpr const char *kMark = "de aanduiding credit of debet";
inline constexpr const char *kMarkUnknown = "is niet";
inline constexpr const char *kOr = "of";

// An MT940 entry outside the statement it belongs to: the walk cannot tell
// which account or balance it counts for. The line number and the line follow.
inline constexpr const char *kEntryOutsideStatement =
    "de opbouw van het bestand is niet te volgen: er staat een boeking buiten een afschrift, "
    "op regel ";

// A camt document that is cut off or not well-formed, after the first
// sentence: where the parse stopped, and on a line of its own the phrase of
// the parser (or of the database) that stopped it.
inline constexpr const char *kCamtWhere = "Bestand";
inline constexpr const char *kCamtLine = "regel";
inline constexpr const char *kCamtColumn = "kolom";
inline constexpr const char *kNothingStored = "Er is niets uit dit bestand opgeslagen.";
inline constexpr const char *kParserSays = "Technische melding:";

} // namespace ReaderMessages
