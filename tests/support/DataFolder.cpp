/*
 * Prepares the surroundings that tests share: a clean data folder with its settings database, and
 * small statement databases with known content. UseFreshDataFolder changes DECLenFUNCT's static
 * fields, so its effect lasts until they are set again. The other two functions work only on the
 * file they are given.
 */
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"

#include <stdexcept>

#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace testsupport {

fs::path UseFreshDataFolder(const std::string &name)
{
    fs::path folder = home() / "data" / name;
    // Clears what an earlier run left under the same name, so the settings database is created
    // anew.
    fs::remove_all(folder);
    fs::create_directories(folder);
    DECLenFUNCT::fappDATA = platform::FolderItem(folder);
    DECLenFUNCT::fSWAPfolder = platform::FolderItem(folder);
    DECLenFUNCT::DBfolderALG = platform::FolderItem(folder / "main.sqlite");
    // Must precede the next call, which receives this key.
    DECLenFUNCT::sALGkey = SettingsStore::Key();
    auto r = SettingsStore::EnsureSettingsDatabase(folder / "main.sqlite", DECLenFUNCT::sALGkey);
    if (r.status == SettingsStore::OpenResult::CreateFailed)
        throw std::runtime_error("cannot create main.sqlite: " + r.error);
    return folder;
}

void MakeStatementDatabase(const fs::path &file, const Facts &facts, int rows,
                           const std::string &account, int pageSize)
{
    StatementDbBuilder db(file, pageSize);
    // Facts go in as given: a key held twice stays twice.
    for (const auto &[key, value] : facts)
        db.Db().Execute("INSERT INTO Generiek (veld, info) VALUES (?, ?)", {key, value});
    Rows entries;
    // Amounts count up from 1, so 3 rows are credits of 1, 2 and 3 with a total of 6, all on one
    // date.
    for (int i = 0; i < rows; ++i)
        entries.push_back({account, std::to_string(i + 1), "CRDT", "2024-01-02"});
    db.Transactions({"StmtIBAN", "Amt", "CdtDbtInd", "BookgDt"}, entries);
}

std::string FactOf(const fs::path &file, const std::string &key)
{
    platform::Database db(file);
    // A file that cannot be opened reads as "", just like a missing key, so callers cannot tell
    // the two apart.
    if (!db.Connect())
        return {};
    return db.ScalarText("SELECT info FROM Generiek WHERE veld = ?", {key}).value_or("");
}

} // namespace testsupport
