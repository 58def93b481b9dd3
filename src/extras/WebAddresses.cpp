/*
 * Looks each address up anew at every call, so a changed variable or settings tag counts from the
 * next call on.
 */
#include "extras/WebAddresses.h"

#include <cstdlib>

#include "shared/DECLenFUNCT.h"

namespace WebAddresses {

namespace {
std::string resolve(const char *env, const char *tag, const char *fallback)
{
    // A variable that is set but empty counts as not set; the settings are read only then.
    if (const char *v = std::getenv(env); v && *v)
        return v;
    std::string stored = DECLenFUNCT::sGetALGEMEEN(tag);
    return stored.empty() ? std::string(fallback) : stored;
}
} // namespace

std::string sUpdateURL()
{
    return resolve(kUpdateURLEnv, kUpdateURLTag, kDefaultUpdateURL);
}

std::string sProductPageURL()
{
    return resolve(kProductPageURLEnv, kProductPageURLTag, kDefaultProductPageURL);
}

std::string sMakerPageURL()
{
    return resolve(kMakerPageURLEnv, kMakerPageURLTag, kDefaultMakerPageURL);
}

} // namespace WebAddresses
