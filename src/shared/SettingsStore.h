#pragma once
// The encrypted settings database main.sqlite: its key, its creation with the
// tables Algemeen and Swap, and the connection the settings store reuses.
#include <filesystem>
#include <string>

#include "platform/db.h"

namespace SettingsStore {

// The installation's key: SALDIVO_SETTINGS_KEY when set (a passphrase, from
// which SQLCipher derives the key), else the built-in default in its raw
// form, derived from DefaultKey() when the program was built.
std::string Key();
// The built-in passphrase, which settings files of earlier versions were made with.
const char *DefaultKey();
const char *DefaultRawKey();

struct OpenResult
{
    // Converted: a file of SQLCipher 3 now in the current format, values kept.
    enum Status { Opened, Converted, Created, MovedAside, CreateFailed };
    Status status = Opened;
    std::string error;             // CreateFailed: the database's error text
    std::filesystem::path movedTo; // MovedAside: where the unreadable file went
};

// Makes sure file is a settings database under key with both tables. A file
// that exists but does not open under the key (other key, foreign or damaged)
// is moved aside as "main.sqlite.unreadable-<stamp>" and a fresh one is made,
// so settings are not silently lost for ever. A file in SQLCipher 3's format
// is converted first, and under the built-in raw key so is a file made with
// the built-in passphrase. The connection stays as this thread's cached one.
OpenResult EnsureSettingsDatabase(const std::filesystem::path &file, const std::string &key);

// The text the user is shown once after a move aside.
std::string MovedAsideMessage(const OpenResult &r);

// The store's connection for file and key on this thread, opened on first use
// (a keyed open costs a key derivation); nullptr when it does not open.
platform::Database *Connection(const std::filesystem::path &file, const std::string &key);
// Forgets the cached connections (after the file was moved, replaced or deleted).
void ResetConnection();

} // namespace SettingsStore
