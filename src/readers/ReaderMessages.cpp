#include "readers/ReaderMessages.h"

#include "shared/DECLenFUNCT.h"

namespace ReaderMessages {

std::string Text(const Numbered &text, std::string_view first, std::string_view second)
{
    std::string out = DECLenFUNCT::TextOf(text);
    // Each mark once, the later one first so that the earlier stays where it
    // is; a value that holds "%2" is not filled in again.
    const size_t one = out.find("%1"), two = out.find("%2");
    const bool oneFirst = one == std::string::npos || (two != std::string::npos && one < two);
    for (const auto &[at, value] : {oneFirst ? std::pair{two, second} : std::pair{one, first},
                                    oneFirst ? std::pair{one, first} : std::pair{two, second}})
        if (at != std::string::npos)
            out.replace(at, 2, value);
    return out;
}

} // namespace ReaderMessages
