#pragma once
// The messages of the statement writers.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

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
    return "Afschrift " + Quoted(sequence) + " van rekening " + Quoted(account);
}

inline std::string NotADate(const std::string &account, const std::string &sequence,
                            const std::string &value)
{
    return StatementName(account, sequence) + " heeft de boekdatum \"" + Quoted(value) +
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
    return StatementName(account, sequence) + " heeft geen geldige valuta (\"" + Quoted(value) +
           "\" is geen code van drie hoofdletters): er is niets geëxporteerd.";
}
inline std::string BadAmount(const std::string &account, const std::string &sequence,
                             const std::string &value)
{
    return StatementName(account, sequence) + " heeft een bedrag dat geen geldig getal is (\"" +
           Quoted(value) + "\"): er is niets geëxporteerd.";
}
inline std::string BadBalance(const std::string &account, const std::string &sequence,
                              const std::string &value)
{
    return StatementName(account, sequence) + " heeft een saldo dat geen geldig getal is (\"" +
           Quoted(value) + "\"): er is niets geëxporteerd.";
}
// what: "Het rekeningnummer", "Het bedrag"; limit: what the field holds.
inline std::string DoesNotFit(const std::string &account, const std::string &sequence,
                              const std::string &what, const std::string &value,
                              const std::string &format, int64_t limit)
{
    return what + " \"" + Quoted(value) + "\" van " + StatementName(account, sequence) +
           " past niet in " + format + " (ten hoogste " + std::to_string(limit) +
           " tekens): er is niets geëxporteerd.";
}
inline std::string DateOutOfRange(const std::string &account, const std::string &sequence,
                                  const std::string &value, const std::string &format, int first,
                                  int last)
{
    return "De datum " + Quoted(value) + " van " + StatementName(account, sequence) +
           " kan niet in " + format + " worden geschreven (alleen de jaren " +
           std::to_string(first) + " tot en met " + std::to_string(last) +
           "): er is niets geëxporteerd.";
}
// A balance whose own currency the format cannot write beside the
// statement's one (OFX has one currency per statement).
inline std::string BalanceInOtherCurrency(const std::string &account, const std::string &sequence,
                                          const std::string &balance, const std::string &statement,
                                          const std::string &format)
{
    return StatementName(account, sequence) + " heeft een eindsaldo in " + Quoted(balance) +
           " en boekingen in " + Quoted(statement) + "; " + format +
           " kent één valuta per afschrift: er is niets geëxporteerd.";
}
// what: "beginsaldo", "eindsaldo".
inline std::string BadBalanceCurrency(const std::string &account, const std::string &sequence,
                                      const std::string &what, const std::string &value)
{
    return StatementName(account, sequence) + " heeft een " + what + " zonder geldige valuta (\"" +
           Quoted(value) + "\" is geen code van drie hoofdletters): er is niets geëxporteerd.";
}
// The day the opening balance stands at: computed as the day before the first booking.
inline std::string OpeningDateOutOfRange(const std::string &account, const std::string &sequence,
                                         const std::string &day, const std::string &firstBooking,
                                         const std::string &format, int first, int last)
{
    return "De datum van het beginsaldo van " + StatementName(account, sequence) + ", " + day +
           " (de dag voor de eerste boeking op " + Quoted(firstBooking) + "), kan niet in " +
           format + " worden geschreven (alleen de jaren " + std::to_string(first) +
           " tot en met " + std::to_string(last) + "): er is niets geëxporteerd.";
}

} // namespace writers::messages
