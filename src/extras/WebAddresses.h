#pragma once
// The maker's web addresses: the version file of the update check, the
// product page and the maker's home page. Each comes from an environment
// variable when set, else from a settings tag when stored, else the built-in
// default, so a test or an installation can point them elsewhere.
#include <string>

namespace WebAddresses {

// Built-in defaults.
inline constexpr const char *kDefaultUpdateURL = "http://www.mervalo.nl/update/Saldivo.txt";
inline constexpr const char *kDefaultProductPageURL =
    "https://www.mervalo.nl/software/saldivo-analyser";
inline constexpr const char *kDefaultMakerPageURL = "http://www.mervalo.nl/";

// Environment variables and settings tags that override them.
inline constexpr const char *kUpdateURLEnv = "SALDIVO_UPDATE_URL";
inline constexpr const char *kProductPageURLEnv = "SALDIVO_PRODUCT_PAGE_URL";
inline constexpr const char *kMakerPageURLEnv = "SALDIVO_MAKER_PAGE_URL";
inline constexpr const char *kUpdateURLTag = "UpdateURL";
inline constexpr const char *kProductPageURLTag = "ProductPageURL";
inline constexpr const char *kMakerPageURLTag = "MakerPageURL";

std::string sUpdateURL();
std::string sProductPageURL();
std::string sMakerPageURL();

} // namespace WebAddresses
