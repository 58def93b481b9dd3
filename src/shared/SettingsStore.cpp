/*
 * Opens, creates or converts an encrypted SQLite database and hands out one cached connection to
 * it per thread. EnsureSettingsDatabase brings the file into a usable state and leaves its
 * connection in the cache through keep; Connection returns that one while path, key, file identity
 * and generation all still match. ResetConnection closes the caller's own connection and raises
 * the shared generation, which the other threads notice at their next Connection call. The cache
 * owns the database object, so a returned pointer must not be kept past a reset or a call that
 * opens another file.
 */
#include "shared/SettingsStore.h"

#include "platform/CipherFormat.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "shared/SettingsKey.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace SettingsStore {

namespace {
struct CachedConnection
{
    // dev and ino identify the file on disk, so that another file under the same path is told
    // apart.
    fs::path file;
    std::string key;
    std::unique_ptr<platform::Database> db;
    dev_t dev = 0;
    ino_t ino = 0;
};

// Connections belong to their thread.
thread_local CachedConnection tCache;
// Bumped by ResetConnection so every thread drops its cached connection.
std::atomic<unsigned> gGeneration{0};
thread_local unsigned tGeneration = 0;

bool createTables(platform::Database &db)
{
    auto tables = db.TableNames();
    auto has = [&](const char *name) {
        for (const auto &t : tables)
            if (t == name)
                return true;
        return false;
    };
    // Both tables are made in one transaction, so a failure at the second also undoes the first.
    if (!db.Execute("BEGIN TRANSACTION"))
        return false;
    if (!has("Algemeen") && !db.Execute("CREATE TABLE Algemeen (Tag TEXT,Info TEXT)")) {
        db.Rollback();
        return false;
    }
    if (!has("Swap") &&
        !db.Execute("CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, Datum TEXT)")) {
        db.Rollback();
        return false;
    }
    return db.Execute("COMMIT");
}

// Makes db this thread's cached connection, so the key is derived once.
void keep(const fs::path &file, const std::string &key, std::unique_ptr<platform::Database> db)
{
    // Without a device and inode to compare later nothing is cached: db is closed on return and
    // the next Connection call opens its own.
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return;
    tGeneration = gGeneration.load(std::memory_order_acquire);
    tCache.file = file;
    tCache.key = key;
    tCache.dev = st.st_dev;
    tCache.ino = st.st_ino;
    tCache.db = std::move(db);
}
} // namespace

const char *DefaultKey()
{
    return SettingsKey::kPassphrase;
}

const char *DefaultRawKey()
{
    return SettingsKey::kRawKey;
}

std::string Key()
{
    const char *env = std::getenv("SALDIVO_SETTINGS_KEY");
    // A variable that is set but empty counts as not set.
    if (env && *env)
        return env;
    return DefaultRawKey();
}

OpenResult EnsureSettingsDatabase(const fs::path &file, const std::string &key)
{
    ResetConnection();
    OpenResult r;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        auto db = std::make_unique<platform::Database>(file, key);
        bool open = db->Connect();
        if (!open) {
            // A file of SQLCipher 3, or one made with the built-in passphrase
            // where the raw key is in use now, is converted once; one that
            // opened so but cannot be converted (a damaged page) is moved aside
            // below, as a file that does not open, so that the next start is
            // not stopped by it again.
            struct Earlier
            {
                std::string key;
                bool legacy;
            };
            std::vector<Earlier> earlier;
            // Under the built-in raw key the passphrase is tried in the current format, then in
            // the legacy one; under another key only the legacy format with that same key.
            if (key == DefaultRawKey())
                earlier = {{DefaultKey(), false}, {DefaultKey(), true}};
            else
                earlier = {{key, true}};
            for (const Earlier &e : earlier) {
                std::string why;
                const platform::CipherUpgrade done =
                    platform::ConvertCipherFile(file, e.key, e.legacy, key, &why);
                if (done == platform::CipherUpgrade::Failed)
                    break;
                if (done == platform::CipherUpgrade::Converted) {
                    open = db->Connect();
                    r.status = OpenResult::Converted;
                    break;
                }
            }
        }
        if (open && createTables(*db)) {
            if (r.status != OpenResult::Converted)
                r.status = OpenResult::Opened;
            keep(file, key, std::move(db));
            return r;
        }
        // Closed before the rename, since db is still open here when only the tables could not be
        // made.
        db.reset();
        fs::path aside = file.string() + ".unreadable-" + platform::LocalTimeStamp();
        // A name already taken gets -1, then -2, so an earlier file moved aside is not
        // overwritten.
        for (int n = 1; fs::exists(aside, ec); ++n)
            aside = file.string() + ".unreadable-" + platform::LocalTimeStamp() + "-" +
                    std::to_string(n);
        fs::rename(file, aside, ec);
        if (ec) {
            r.status = OpenResult::CreateFailed;
            r.error = "cannot move the unreadable settings database aside: " + ec.message();
            return r;
        }
        // The side files go along, so that SQLite does not pair an old one with the fresh
        // database. Errors are passed over, as a side file need not exist.
        for (const char *suffix : platform::kDatabaseSideSuffixes)
            fs::rename(file.string() + suffix, aside.string() + suffix, ec);
        r.movedTo = aside;
    }
    auto db = std::make_unique<platform::Database>(file, key);
    if (!db->CreateDatabaseFile() || !createTables(*db)) {
        r.status = OpenResult::CreateFailed;
        r.error = db->ErrorMessage();
        return r;
    }
    r.status = r.movedTo.empty() ? OpenResult::Created : OpenResult::MovedAside;
    keep(file, key, std::move(db));
    return r;
}

std::string MovedAsideMessage(const OpenResult &r)
{
    return "De instellingen konden niet worden gelezen en zijn opnieuw aangemaakt. Het oude "
           "bestand is bewaard als " +
           r.movedTo.filename().string() + ".";
}

platform::Database *Connection(const fs::path &file, const std::string &key)
{
    // Read before the file is opened: a reset that comes in meanwhile leaves tGeneration behind,
    // and the next call opens again.
    unsigned gen = gGeneration.load(std::memory_order_acquire);
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) {
        tCache.db.reset();
        return nullptr;
    }
    // A file replaced behind the cached connection's back gets a new connection.
    if (tGeneration != gen || !tCache.db || tCache.file != file || tCache.key != key ||
        tCache.dev != st.st_dev || tCache.ino != st.st_ino) {
        tCache.db.reset();
        tGeneration = gen;
        auto db = std::make_unique<platform::Database>(file, key);
        if (!db->Connect())
            return nullptr;
        tCache.file = file;
        tCache.key = key;
        tCache.dev = st.st_dev;
        tCache.ino = st.st_ino;
        tCache.db = std::move(db);
    }
    return tCache.db.get();
}

void ResetConnection()
{
    tCache.db.reset();
    gGeneration.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace SettingsStore
