// Re-encrypts a database by attaching a new file to the opened old one, exporting into it,
// checking the copy and renaming it over the original. Until that rename the copy exists only in a
// private temporary folder, so a failed conversion leaves the original in place. The define must
// precede the SQLCipher header, which declares sqlite3_key only when it is set.
#define SQLITE_HAS_CODEC 1
#include "platform/CipherFormat.h"

#include "platform/PrivateTempFolder.h"
#include "platform/db.h"
#include "platform/files.h"

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Owns one SQLite handle and closes it on every way out; copying is barred because two owners
// would close it twice.
struct Connection
{
    sqlite3 *db = nullptr;
    Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection() { close(); }
    void close()
    {
        if (db)
            sqlite3_close_v2(db);
        // Cleared so that the destructor does nothing after an explicit close.
        db = nullptr;
    }
    bool open(const fs::path &file, const std::string &key, int flags)
    {
        PrepareSqlite();
        // A failed open can still leave a handle, which the destructor closes. NOMUTEX means that
        // one thread at a time may use the connection.
        if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return false;
        // Success here does not prove the key: a wrong one shows only at the first read.
        return sqlite3_key(db, key.data(), int(key.size())) == SQLITE_OK;
    }
    bool exec(const char *sql)
    {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    std::string error() const { return db ? sqlite3_errmsg(db) : "cannot open"; }
    // The single value of a one-row query, or empty text.
    std::string scalar(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            if (const unsigned char *t = sqlite3_column_text(st, 0))
                out = reinterpret_cast<const char *>(t);
        // The text belongs to the statement, so it is copied into out before this frees it.
        sqlite3_finalize(st);
        return out;
    }
};

} // namespace

CipherUpgrade ConvertCipherFile(const fs::path &file, const std::string &fromKey, bool legacy,
                                const std::string &toKey, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return CipherUpgrade::Failed;
    };
    // Ends before the file is touched.
    if (fromKey.empty() || toKey.empty())
        return CipherUpgrade::DoesNotOpen;
    // The new file lies in a private folder: SQLite opens it by name.
    std::unique_ptr<PrivateTempFolder> folder;
    const std::string inner = "converted.sqlite";
    {
        Connection old;
        // Read-write, so that a hot journal of the old file is rolled back first.
        if (!old.open(file, fromKey, SQLITE_OPEN_READWRITE) ||
            (legacy && !old.exec("PRAGMA cipher_compatibility = 3")) ||
            !old.exec("SELECT count(*) FROM sqlite_master"))
            return CipherUpgrade::DoesNotOpen;

        std::string tempName;
        try {
            // Create leaves an empty file, which SQLite takes as a new database. Its descriptor is
            // closed at once because SQLite opens the file by path.
            folder = std::make_unique<PrivateTempFolder>(file);
            ::close(folder->Create(inner));
            tempName = folder->PathOf(inner).string();
        } catch (const std::exception &e) {
            return fail(e.what());
        }
        // The new file gets the library's defaults; the key is bound, never spliced.
        sqlite3_stmt *st = nullptr;
        int rc =
            sqlite3_prepare_v2(old.db, "ATTACH DATABASE ? AS upgraded KEY ?", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, tempName.c_str(), int(tempName.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, toKey.data(), int(toKey.size()), SQLITE_TRANSIENT);
            // From here SQLITE_OK means attached, which decides below whether a detach is due.
            rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        }
        sqlite3_finalize(st);
        bool ok = rc == SQLITE_OK && old.exec("SELECT sqlcipher_export('upgraded')");
        // Read back under the new file's own settings (the library's defaults)
        // before it replaces the old one.
        ok = ok && old.scalar("PRAGMA upgraded.integrity_check") == "ok";
        // Taken before the detach, which would overwrite the connection's last error.
        std::string why = ok ? std::string() : old.error();
        // Detaches even after a failed export, but its own error counts only if all went well
        // before, so the first cause is the one told.
        if (rc == SQLITE_OK && !old.exec("DETACH DATABASE upgraded") && ok) {
            why = old.error();
            ok = false;
        }
        if (!ok) {
            // Closes the databases before the folder and the unfinished copy are deleted.
            old.close();
            folder->Remove();
            return fail("cannot convert the database: " + why);
        }
    }
    try {
        // Syncs the copy to disk and then renames it over the target in one step.
        folder->Commit(inner);
    } catch (const std::exception &e) {
        folder->Remove();
        return fail(std::string("cannot replace the database: ") + e.what());
    }
    folder->Remove();
    return CipherUpgrade::Converted;
}

CipherUpgrade UpgradeLegacyCipherFile(const fs::path &file, const std::string &key,
                                      std::string *error)
{
    // With the same key on both sides only the format changes.
    return ConvertCipherFile(file, key, true, key, error);
}

} // namespace platform
