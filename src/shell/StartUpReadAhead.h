#pragma once
// What the main window's open event reads before its first picture: the
// settings database made sure of and the values it keeps there, the texts of
// the stored language and the window's first pictures. The program has them
// read on a thread of its own from the moment it holds the data folder, while
// the application object and the window are made; the open event takes what
// was read, or reads the settings itself when nothing was read ahead for its
// file (a later window, the tests).
#include "shared/SettingsStore.h"
#include "shell/Taalkeuze.h"

#include <filesystem>
#include <future>
#include <optional>
#include <string>

struct StartSettings
{
    SettingsStore::OpenResult prepared;
    bool connected = false; // the settings opened under the key
    std::string lastLog, storedVersion;
    std::optional<std::string> taal; // the stored language, when a row holds one
    std::string lastExport, camtExport;
};

// Makes sure of the settings file and its tables and reads the values the open
// event restores, on the calling thread's store connection.
StartSettings ReadStartSettings(const std::filesystem::path &file, const std::string &key);

namespace StartUpReadAhead {

struct Read
{
    StartSettings settings;
    DECLenFUNCT::LanguageTextsRead texts;
};

// Begins the reading for this user's settings file and key, over the shared
// module's language and text table as they are now. The pictures are read
// once application holds true (false: no application object comes); an empty
// future reads them at once.
void Begin(const std::shared_future<bool> &application = {});
// Waits for the reading begun and gives it when it was for file and key.
std::optional<Read> Take(const std::filesystem::path &file, const std::string &key);
// Waits for a reading that nothing took, and drops it.
void Discard();

} // namespace StartUpReadAhead
