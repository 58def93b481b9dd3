#pragma once
// The messages of the statement writers, in the interface language: each its
// number in the language table and its Dutch text, "%1" and on for the values.
// The table does not change while a job runs (its window is modal), so a
// writer on the job's worker may read it.
#include <cstdint>
#include <string>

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
// %1 the date, %2 and %3 the statement, %4 the format, %5 and %6 its years.
inline constexpr Numbered kDateOutOfRange{
    193, "De datum %1 van Afschrift %2 van rekening %3 kan niet in %4 worden geschreven (alleen "
         "de jaren %5 tot en met %6): er is niets geëxporteerd."};
inline constexpr Numbered kBalanceWithoutDate{194, "Afschrift %1 van rekening %2 heeft saldi "
                                                   "zonder boekingen en zonder geldige datum: er "
                                                   "is niets geëxporteerd."};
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

inline std::string NoDatabase()
{
    return DECLenFUNCT::TextOf(kNoDatabase) + "\n";
}
inline std::string DatabaseDoesNotOpen(const std::string &reason)
{
    return DECLenFUNCT::TextOf(kDatabaseDoesNotOpen, {reason}) + "\n";
}
// "Afschrift 3 van rekening NL01": how every refusal names its statement.
inline std::string StatementName(const std::string &account, const std::string &sequence)
{
    return DECLenFUNCT::TextOf(kStatementName, {sequence, account});
}

inline std::string NotADate(const std::string &account, const std::string &sequence,
                            const std::string &value)
{
    return DECLenFUNCT::TextOf(kNotADate, {sequence, account, value});
}

inline std::string NoCurrency(const std::string &account, const std::string &sequence)
{
    return DECLenFUNCT::TextOf(kNoCurrency, {sequence, account});
}
inline std::string BadCurrency(const std::string &account, const std::string &sequence,
                               const std::string &value)
{
    return DECLenFUNCT::TextOf(kBadCurrency, {sequence, account, value});
}
inline std::string BadAmount(const std::string &account, const std::string &sequence,
                             const std::string &value)
{
    return DECLenFUNCT::TextOf(kBadAmount, {sequence, account, value});
}
inline std::string BadBalance(const std::string &account, const std::string &sequence,
                              const std::string &value)
{
    return DECLenFUNCT::TextOf(kBadBalance, {sequence, account, value});
}
// A stored amount or balance past the largest amount the exports write
// exactly to the cent (limit), as stored.
inline std::string TooLarge(const std::string &account, const std::string &sequence,
                            const std::string &value, bool balance, const std::string &limit)
{
    return DECLenFUNCT::TextOf(balance ? kBalanceTooLarge : kAmountTooLarge,
                               {sequence, account, value, limit});
}
// A stored amount or balance below zero: amounts are stored without sign.
inline std::string BelowZero(const std::string &account, const std::string &sequence,
                             const std::string &value, bool balance)
{
    return DECLenFUNCT::TextOf(balance ? kBalanceBelowZero : kAmountBelowZero,
                               {sequence, account, value});
}
// A balance the export computed from the stored ones and the entries.
inline std::string ComputedBalanceTooLarge(const std::string &account, const std::string &sequence,
                                           const std::string &value, bool closing,
                                           const std::string &limit)
{
    return DECLenFUNCT::TextOf(closing ? kComputedClosingTooLarge : kComputedOpeningTooLarge,
                               {sequence, account, value, limit});
}
// what: kTheAccountNumber, kTheAmount, kThePartyAccount; limit: what the field holds.
inline std::string DoesNotFit(const std::string &account, const std::string &sequence,
                              const Numbered &what, const std::string &value,
                              const std::string &format, int64_t limit)
{
    return DECLenFUNCT::TextOf(kDoesNotFit, {DECLenFUNCT::TextOf(what), value, sequence, account,
                                             format, std::to_string(limit)});
}
inline std::string DateOutOfRange(const std::string &account, const std::string &sequence,
                                  const std::string &value, const std::string &format, int first,
                                  int last)
{
    return DECLenFUNCT::TextOf(kDateOutOfRange, {value, sequence, account, format,
                                                 std::to_string(first), std::to_string(last)});
}
inline std::string BalanceWithoutDate(const std::string &account, const std::string &sequence)
{
    return DECLenFUNCT::TextOf(kBalanceWithoutDate, {sequence, account});
}

} // namespace writers::messages
