#pragma once
// The messages of the platform layer that the user may see.
#include <string>

namespace platform::messages {

inline std::string NotAPrivateFolder(const std::string &path)
{
    return "De tijdelijke map " + path +
           " is niet de eigen, afgeschermde map van deze gebruiker (een andere gebruiker van de "
           "map kan haar hebben verwisseld): er is niets geschreven.";
}
inline std::string FolderInUse(const std::string &path)
{
    return "De tijdelijke map " + path +
           " is in gebruik bij een ander programma: er is niets "
           "geschreven.";
}

} // namespace platform::messages
