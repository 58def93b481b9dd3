/*
 * Reads the settings, then the language texts and pictures, on one worker thread for the open
 * event to pick up. Begin starts the thread and parks its record in gPending; Take and Discard
 * move the record out and join the thread before using or dropping it. The join is what makes the
 * worker's results readable without a lock. At most one reading is pending, as Begin discards an
 * earlier one first.
 */
#include "shell/StartUpReadAhead.h"

#include "platform/files.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "shell/DataFolderGuard.h"
#include "shell/Pictures.h"

#include <memory>
#include <thread>

namespace fs = std::filesystem;

StartSettings ReadStartSettings(const fs::path &file, const std::string &key)
{
    StartSettings s;
    s.prepared = SettingsStore::EnsureSettingsDatabase(file, key);
    // On this return and the next, connected stays false, which tells the worker to stop before
    // the texts and pictures.
    if (s.prepared.status == SettingsStore::OpenResult::CreateFailed)
        return s;
    // The store's connection of this thread: each keyed connect costs a key derivation.
    platform::Database *db = SettingsStore::Connection(file, key);
    if (!db)
        return s;
    s.connected = true;
    // Collects a letter for each table found: a file with only Swap gives "B", so only Algemeen is
    // created below.
    std::string codes;
    for (const std::string &table : db->TableNames()) {
        if (platform::EqualsCI(table, "Algemeen"))
            codes += "A";
        if (platform::EqualsCI(table, "Swap"))
            codes += "B";
    }
    db->Execute("BEGIN TRANSACTION");
    if (codes.find('A') == std::string::npos)
        db->Execute("CREATE TABLE Algemeen (Tag TEXT,Info TEXT)");
    if (codes.find('B') == std::string::npos)
        db->Execute("CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, Datum TEXT)");
    db->Execute("COMMIT");

    platform::RecordSet rows = db->Select("SELECT * FROM Algemeen");
    // Rows may come in any order, and when a tag occurs twice the last row wins. Without a Taal
    // row, taal stays unset, which differs from a stored empty text.
    for (; !rows.AtEnd(); rows.MoveNext()) {
        std::string tag = rows.Field("Tag");
        if (platform::EqualsCI(tag, "Lastlog"))
            s.lastLog = rows.Field("Info");
        else if (platform::EqualsCI(tag, "Progversion"))
            s.storedVersion = rows.Field("Info");
        else if (platform::EqualsCI(tag, "Taal"))
            s.taal = rows.Field("Info");
    }
    s.lastExport = DECLenFUNCT::AlgemeenValue(*db, "LASTEXPORT");
    s.camtExport = DECLenFUNCT::AlgemeenValue(*db, "CAMT053EXPORT");
    return s;
}

namespace StartUpReadAhead {

namespace {

struct Reading
{
    fs::path file;
    std::string key;
    Read read;
    bool failed = false; // it threw: the open event reads for itself, and says why
    std::thread thread;
};

// Joined before the process's statics go, should nothing have taken it.
struct Pending
{
    // Reached without a lock, so Begin, Take and Discard belong on one thread.
    std::unique_ptr<Reading> reading;
    ~Pending() { Discard(); }
} gPending;

} // namespace

void Begin(const std::shared_future<bool> &application)
{
    Discard();
    // As the open event makes it, before the settings file is made inside.
    platform::FolderItem folder(DataFolderGuard::DataFolder());
    if (!folder.Exists())
        folder.CreateFolder();
    auto reading = std::make_unique<Reading>();
    reading->file = folder.Child("main.sqlite").Path();
    reading->key = SettingsStore::Key();
    // The worker keeps this plain pointer. Moving the unique_ptr later does not move the record
    // itself, which stays alive until the thread is joined.
    Reading *r = reading.get();
    // The language and the text table are copied here, on the calling thread, so the worker never
    // reads the shared ones while they may change.
    r->thread =
        std::thread([r, application, taal = DECLenFUNCT::sTaal, base = DECLenFUNCT::sTeksten] {
            try {
                r->read.settings = ReadStartSettings(r->file, r->key);
                if (!r->read.settings.connected)
                    return;
                // The language as the open event will have it.
                std::string code = r->read.settings.taal.value_or(taal);
                if (code.empty())
                    code = "NL";
                r->read.texts = DECLenFUNCT::ReadLanguageTexts(code, base);
                // Blocks until the application future has its value. Take and Discard join this
                // thread, so the value must be set without waiting for either of them.
                if (!application.valid() || application.get())
                    Pictures::ReadAhead(code);
            } catch (...) {
                // An exception leaving the thread function would end the process.
                r->failed = true;
            }
            // The thread's store connection closes as the thread ends.
        });
    gPending.reading = std::move(reading);
}

std::optional<Read> Take(const fs::path &file, const std::string &key)
{
    // Empties gPending whatever follows, so a reading for another file or key is dropped and a
    // second Take gets nothing.
    std::unique_ptr<Reading> reading = std::move(gPending.reading);
    if (!reading)
        return std::nullopt;
    if (reading->thread.joinable())
        reading->thread.join();
    if (reading->failed || reading->file != file || reading->key != key)
        return std::nullopt;
    return std::move(reading->read);
}

void Discard()
{
    std::unique_ptr<Reading> reading = std::move(gPending.reading);
    if (reading && reading->thread.joinable())
        reading->thread.join();
}

} // namespace StartUpReadAhead
