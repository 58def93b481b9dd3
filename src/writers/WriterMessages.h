#pragma once
// The messages of the statement writers.
#include <string>

namespace writers::messages {

inline std::string NoDatabase()
{
    return "Er zijn geen bankgegevens geladen: er is niets geëxporteerd.\n";
}
inline std::string DatabaseDoesNotOpen(const std::string &reason)
{
    return "De database met bankgegevens kon niet worden geopend (" + reason +
           "): er is niets geëxporteerd.\n";
}
// "Afschrift 3 van rekening NL01": how every refusal names its statement.
inline std::string StatementName(const std::string &account, const std::string &sequence)
{
    return "Afschrift " + sequence + " van rekening " + account;
}

inline std::string NotADate(const std::string &account, const std::string &sequence,
                            const std::string &value)
{
    return StatementName(account, sequence) + " heeft de boekdatum \"" + value +
           "\", die geen datum is.";
}

inline std::string NoCurrency(const std::string &account, const std::string &sequence)
{
    return StatementName(account, sequence) +
           " heeft geen valuta, ook niet bij zijn boekingen of saldi: er is niets geëxporteerd.";
}
inline std::string BadCurrency(const std::string &account, const std::string &sequence,
                               const std::string &value)
{
    return StatementName(account, sequence) + " heeft geen geldige valuta (\"" + value +
           "\" is geen code van drie hoofdletters): er is niets geëxporteerd.";
}
inline std::string BadAmount(const std::string &account, const std::string &sequence,
                             const std::string &value)
{
    return StatementName(account, sequence) + " heeft een bedrag dat geen geldig getal is (\"" +
           value + "\"): er is niets geëxporteerd.";
}
inline std::string BadBalance(const std::string &account, const std::string &sequence,
                              const std::string &value)
{
    return StatementName(account, sequence) + " heeft een saldo dat geen geldig getal is (\"" +
           value + "\"): er is niets geëxporteerd.";
}
// A stored amount or balance past the largest amount the exports write
// exactly to the cent (limit), as stored.
inline std::string TooLarge(const std::string &account, const std::string &sequence,
                            const std::string &value, bool balance, const std::string &limit)
{
    return StatementName(account, sequence) + " heeft " + (balance ? "een saldo" : "een bedrag") +
           " dat te groot is voor de export (\"" + value + "\"; ten hoogste " + limit +
           "): er is niets geëxporteerd.";
}
// A stored amount or balance below zero: amounts are stored without sign.
inline std::string BelowZero(const std::string &account, const std::string &sequence,
                             const std::string &value, bool balance)
{
    return StatementName(account, sequence) + " heeft " + (balance ? "een saldo" : "een bedrag") +
           " onder nul (\"" + value +
           "\"), maar bedragen worden zonder teken bewaard: er is niets geëxporteerd.";
}
// A balance the export computed from the stored ones and the entries.
inline std::string ComputedBalanceTooLarge(const std::string &account, const std::string &sequence,
                                           const std::string &value, bool closing,
                                           const std::string &limit)
{
    return StatementName(account, sequence) + " heeft een berekend " +
           (closing ? "eindsaldo" : "beginsaldo") + " dat te groot is voor de export (\"" + value +
           "\"; ten hoogste " + limit + "): er is niets geëxporteerd.";
}
// what: "Het rekeningnummer", "Het bedrag"; limit: what the field holds.
inline std::string DoesNotFit(const std::string &account, const std::string &sequence,
                              const std::string &what, const std::string &value,
                              const std::string &format, int64_t limit)
{
    return what + " \"" + value + "\" van " + StatementName(account, sequence) + " past niet in " +
           format + " (ten hoogste " + std::to_string(limit) +
           " tekens): er is niets geëxporteerd.";
}
inline std::string DateOutOfRange(const std::string &account, const std::string &sequence,
                                  const std::string &value, const std::string &format, int first,
                                  int last)
{
    return "De datum " + value + " van " + StatementName(account, sequence) + " kan niet in " +
           format + " worden geschreven (alleen de jaren " + std::to_string(first) +
           " tot en met " + std::to_string(last) + "): er is niets geëxporteerd.";
}
inline std::string BalanceWithoutDate(const std::string &account, const std::string &sequence)
{
    return StatementName(account, sequence) +
           " heeft saldi zonder boekingen en zonder geldige datum: er is niets geëxporteerd.";
}

} // namespace writers::messages
