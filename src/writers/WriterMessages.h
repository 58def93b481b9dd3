#pragma once
// The messages of the statement writers, in the interface language: each its
// number in the language table and its Dutch text, "%1" and on for the values.
// The table does not change while a job runs (its window is modal), so a
// writer on the job's worker may read it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

#include "shared/DECLenFUNCT.h"

namespace writers::messages {

using Numbered = DECLenFUNCT::NumberedText;
inline constexpr Numbered kNoDatabase{
    126, "Er zijn geen bankgegevens geladen: er is niets geëxporteerd."};
inline constexpr Numbered kDatabaseDoesNotOpen{
    127, "De database met bankgegevens kon niet worden geopend (%1): er is niets geëxporteerd."};
// %1 the statement's sequence number, %2 its account.
inline constexpr Numbered kStatementName{128, "Afschrift %1 van rekening %2"};
inline constexpr Numbered kNotADate{
    129, "Afschrift %1 van rekening %2 heeft de boekdatum \"%3\", die geen datum is."};
inline constexpr Numbered kNoCurrency{130, "Afschrift %1 van rekening %2 heeft geen valuta, ook "
                                           "niet bij zijn boekingen of saldi: er is niets "
                                           "geëxporteerd."};
inline constexpr Numbered kBadCurrency{131, "Afschrift %1 van rekening %2 heeft geen geldige "
                                            "valuta (\"%3\" is geen code van drie hoofdletters): "
                                            "er is niets geëxporteerd."};
inline constexpr Numbered kBadAmount{132, "Afschrift %1 van rekening %2 heeft een bedrag dat geen "
                                          "geldig getal is (\"%3\"): er is niets geëxporteerd."};
inline constexpr Numbered kBadBalance{133, "Afschrift %1 van rekening %2 heeft een saldo dat geen "
                                           "geldig getal is (\"%3\"): er is niets geëxporteerd."};
// %1 what (below), %2 the value, %3 and %4 the statement, %5 the format, %6 the limit.
inline constexpr Numbered kDoesNotFit{134, "%1 \"%2\" van Afschrift %3 van rekening %4 past niet "
                                           "in %5 (ten hoogste %6 tekens): er is niets "
                                           "geëxporteerd."};
inline constexpr Numbered kTheAccountNumber{190, "Het rekeningnummer"};
inline constexpr Numbered kTheAmount{191, "Het bedrag"};
inline constexpr Numbered kThePartyAccount{192, "Het rekeningnummer van de tegenpartij"};
inline constexpr Numbered kTheStatementId{62, "Het kenmerk van het afschrift"};
// %1 the date, %2 and %3 the statement, %4 the format, %5 and %6 its years.
inline constexpr Numbered kDateOutOfRange{
    193, "De datum %1 van Afschrift %2 van rekening %3 kan niet in %4 worden geschreven (alleen "
         "de jaren %5 tot en met %6): er is niets geëxporteerd."};
// %1 and %2 the statement, %3 the value as stored, %4 the largest amount.
inline constexpr Numbered kBalanceTooLarge{
    294, "Afschrift %1 van rekening %2 heeft een saldo dat te groot is voor de export (\"%3\"; "
         "ten hoogste %4): er is niets geëxporteerd."};
inline constexpr Numbered kAmountTooLarge{
    295, "Afschrift %1 van rekening %2 heeft een bedrag dat te groot is voor de export (\"%3\"; "
         "ten hoogste %4): er is niets geëxporteerd."};
// %1 and %2 the statement, %3 the value as stored.
inline constexpr Numbered kBalanceBelowZero{
    296, "Afschrift %1 van rekening %2 heeft een saldo onder nul (\"%3\"), maar bedragen worden "
         "zonder teken bewaard: er is niets geëxporteerd."};
inline constexpr Numbered kAmountBelowZero{
    297, "Afschrift %1 van rekening %2 heeft een bedrag onder nul (\"%3\"), maar bedragen worden "
         "zonder teken bewaard: er is niets geëxporteerd."};
// %1 and %2 the statement, %3 the computed balance, %4 the largest amount.
inline constexpr Numbered kComputedClosingTooLarge{
    298, "Afschrift %1 van rekening %2 heeft een berekend eindsaldo dat te groot is voor de export "
         "(\"%3\"; ten hoogste %4): er is niets geëxporteerd."};
inline constexpr Numbered kComputedOpeningTooLarge{
    299, "Afschrift %1 van rekening %2 heeft een berekend beginsaldo dat te groot is voor de "
         "export (\"%3\"; ten hoogste %4): er is niets geëxporteerd."};
// %1 and %2 the statement, %3 the balance's currency, %4 the entries', %5 the format.
inline constexpr Numbered kBalanceInOtherCurrency{
    257, "Afschrift %1 van rekening %2 heeft een eindsaldo in %3 en boekingen in %4; %5 kent één "
         "valuta per afschrift: er is niets geëxporteerd."};
// %1 and %2 the statement, %3 the stored currency.
inline constexpr Numbered kBadOpeningCurrency{
    258, "Afschrift %1 van rekening %2 heeft een beginsaldo zonder geldige valuta (\"%3\" is geen "
         "code van drie hoofdletters): er is niets geëxporteerd."};
inline constexpr Numbered kBadClosingCurrency{
    259, "Afschrift %1 van rekening %2 heeft een eindsaldo zonder geldige valuta (\"%3\" is geen "
         "code van drie hoofdletters): er is niets geëxporteerd."};
// %1 and %2 the statement, %3 the computed day, %4 the first booking, %5 the
// format, %6 and %7 its years.
inline constexpr Numbered kOpeningDateOutOfRange{
    61, "De datum van het beginsaldo van Afschrift %1 van rekening %2, %3 (de dag voor de eerste "
        "boeking op %4), kan niet in %5 worden geschreven (alleen de jaren %6 tot en met %7): er "
        "is niets geëxporteerd."};

inline std::string NoDatabase()
{
    return DECLenFUNCT::TextOf(kNoDatabase) + "\n";
}
inline std::string DatabaseDoesNotOpen(const std::string &reason)
{
    return DECLenFUNCT::TextOf(kDatabaseDoesNotOpen, {reason}) + "\n";
}
// A stored value as a message quotes it: one of megabytes is cut to a
// readable length, marked with "...".
inline std::string Quoted(std::string_view value)
{
    constexpr size_t kShownBytes = 400;
    constexpr int64_t kShownChars = 100;
    if (value.size() <= kShownBytes && platform::Len(value) <= kShownChars)
        return std::string(value);
    return platform::Left(value, kShownChars) + "...";
}
// "Afschrift 3 van rekening NL01": how every refusal names its statement.
inline std::string StatementName(const std::string &account, const std::string &sequence)
{
    return DECLenFUNCT::TextOf(kStatementName, {Quoted(sequence), Quoted(account)});
}

inline std::string NotADate(const std::string &account, const std::string &sequence,
                            const std::string &value)
{
    return DECLenFUNCT::TextOf(kNotADate, {Quoted(sequence), Quoted(account), Quoted(value)});
}

inline std::string NoCurrency(const std::string &account, const std::string &sequence)
{
    return DECLenFUNCT::TextOf(kNoCurrency, {Quoted(sequence), Quoted(account)});
}
inline std::string BadCurrency(const std::string &account, const std::string &sequence,
                               const std::string &value)
{
    return DECLenFUNCT::TextOf(kBadCurrency, {Quoted(sequence), Quoted(account), Quoted(value)});
}
inline std::string BadAmount(const std::string &account, const std::string &sequence,
                             const std::string &value)
{
    return DECLenFUNCT::TextOf(kBadAmount, {Quoted(sequence), Quoted(account), Quoted(value)});
}
inline std::string BadBalance(const std::string &account, const std::string &sequence,
                              const std::string &value)
{
    return DECLenFUNCT::TextOf(kBadBalance, {Quoted(sequence), Quoted(account), Quoted(value)});
}
// A stored amount or balance past the largest amount the exports write
// exactly to the cent (limit), as stored.
inline std::string TooLarge(const std::string &account, const std::string &sequence,
                            const std::string &value, bool balance, const std::string &limit)
{
    return DECLenFUNCT::TextOf(balance ? kBalanceTooLarge : kAmountTooLarge,
                               {Quoted(sequence), Quoted(account), Quoted(value), limit});
}
// A stored amount or balance below zero: amounts are stored without sign.
inline std::string BelowZero(const std::string &account, const std::string &sequence,
                             const std::string &value, bool balance)
{
    return DECLenFUNCT::TextOf(balance ? kBalanceBelowZero : kAmountBelowZero,
                               {Quoted(sequence), Quoted(account), Quoted(value)});
}
// A balance the export computed from the stored ones and the entries.
inline std::string ComputedBalanceTooLarge(const std::string &account, const std::string &sequence,
                                           const std::string &value, bool closing,
                                           const std::string &limit)
{
    return DECLenFUNCT::TextOf(closing ? kComputedClosingTooLarge : kComputedOpeningTooLarge,
                               {Quoted(sequence), Quoted(account), Quoted(value), limit});
}
// what: kTheAccountNumber, kTheAmount, kThePartyAccount, kTheStatementId; limit: what the field
// holds.
inline std::string DoesNotFit(const std::string &account, const std::string &sequence,
                              const Numbered &what, const std::string &value,
                              const std::string &format, int64_t limit)
{
    return DECLenFUNCT::TextOf(kDoesNotFit,
                               {DECLenFUNCT::TextOf(what), Quoted(value), Quoted(sequence),
                                Quoted(account), format, std::to_string(limit)});
}
inline std::string DateOutOfRange(const std::string &account, const std::string &sequence,
                                  const std::string &value, const std::string &format, int first,
                                  int last)
{
    return DECLenFUNCT::TextOf(kDateOutOfRange,
                               {Quoted(value), Quoted(sequence), Quoted(account), format,
                                std::to_string(first), std::to_string(last)});
}
// A balance whose own currency the format cannot write beside the
// statement's one (OFX has one currency per statement).
inline std::string BalanceInOtherCurrency(const std::string &account, const std::string &sequence,
                                          const std::string &balance, const std::string &statement,
                                          const std::string &format)
{
    return DECLenFUNCT::TextOf(
        kBalanceInOtherCurrency,
        {Quoted(sequence), Quoted(account), Quoted(balance), Quoted(statement), format});
}
inline std::string BadBalanceCurrency(const std::string &account, const std::string &sequence,
                                      bool opening, const std::string &value)
{
    return DECLenFUNCT::TextOf(opening ? kBadOpeningCurrency : kBadClosingCurrency,
                               {Quoted(sequence), Quoted(account), Quoted(value)});
}
// The day the opening balance stands at: computed as the day before the first booking.
inline std::string OpeningDateOutOfRange(const std::string &account, const std::string &sequence,
                                         const std::string &day, const std::string &firstBooking,
                                         const std::string &format, int first, int last)
{
    return DECLenFUNCT::TextOf(kOpeningDateOutOfRange,
                               {Quoted(sequence), Quoted(account), day, Quoted(firstBooking),
                                format, std::to_string(first), std::to_string(last)});
}

} // namespace writers::messages
