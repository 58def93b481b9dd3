#pragma once
// Encrypted databases written by SQLCipher 3 (key derivation, page size and
// HMAC of that version) do not open under SQLCipher 4's defaults, and a file
// may need another key (a passphrase giving way to a raw key). Such a file is
// converted once, keeping every table and value.
#include <filesystem>
#include <string>

namespace platform {

enum class CipherUpgrade {
    Converted,   // the file is now in the current format under the new key
    DoesNotOpen, // the old key does not open it in the old format
    Failed,      // it opened but could not be converted; it is unchanged
};

// Converts file, encrypted with fromKey (in SQLCipher 3's format when legacy
// is set, else in the current one), to the library's current defaults under
// toKey: sqlcipher_export into a new file beside it, which is checked and then
// renamed over it. The keys appear in no SQL text and no error text; error
// says what failed.
CipherUpgrade ConvertCipherFile(const std::filesystem::path &file, const std::string &fromKey,
                                bool legacy, const std::string &toKey,
                                std::string *error = nullptr);

// The same for a file of SQLCipher 3 that keeps its key.
CipherUpgrade UpgradeLegacyCipherFile(const std::filesystem::path &file, const std::string &key,
                                      std::string *error = nullptr);

} // namespace platform
