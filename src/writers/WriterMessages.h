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
inline std::string NotADate(const std::string &account, const std::string &sequence,
                            const std::string &value)
{
    return "De boekdatum \"" + value + "\" van rekening " + account + ", afschrift " + sequence +
           " is geen datum.";
}

inline std::string NoCurrency(const std::string &account, const std::string &sequence)
{
    return "Afschrift " + sequence + " van rekening " + account +
           " heeft geen valuta, ook niet bij zijn boekingen of saldi: er is niets geëxporteerd.";
}

} // namespace writers::messages
