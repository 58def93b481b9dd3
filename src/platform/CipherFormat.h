#pragma once
// Encrypted databases written by SQLCipher 3 (key derivation, page size and
// HMAC of that version) do not open under SQLCipher 4's defaults. Such a file
// is converted once to the current format, keeping every table and value.
#include <filesystem>
#include <string>

namespace platform {

enum class CipherUpgrade {
    Converted, // the file was in SQLCipher 3's format and now is in the current one
    NotLegacy, // the key does not open it in SQLCipher 3's format either
    Failed,    // it opened as SQLCipher 3 but could not be converted; it is unchanged
};

// Converts file, encrypted with key in SQLCipher 3's format, to the library's
// current defaults: sqlcipher_export into a new file beside it, which is
// checked and then renamed over it. The key appears in no SQL text and no
// error text; error says what failed.
CipherUpgrade UpgradeLegacyCipherFile(const std::filesystem::path &file, const std::string &key,
                                      std::string *error = nullptr);

} // namespace platform
