#include "support/DataFolder.h"

#include <stdexcept>

#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "statements/StatementSchema.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace testsupport {

fs::path UseFreshDataFolder(const std::string &name)
{
    fs::path folder = home() / "data" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    DECLenFUNCT::fappDATA = platform::FolderItem(folder);
    DECLenFUNCT::fSWAPfolder = platform::FolderItem(folder);
    DECLenFUNCT::DBfolderALG = platform::FolderItem(folder / "main.sqlite");
    DECLenFUNCT::sALGkey = SettingsStore::Key();
    auto r = SettingsStore::EnsureSettingsDatabase(folder / "main.sqlite", DECLenFUNCT::sALGkey);
    if (r.status == SettingsStore::OpenResult::CreateFailed)
        throw std::runtime_error("cannot create main.sqlite: " + r.error);
    return folder;
}

void MakeStatementDatabase(const fs::path &file, const Facts &facts, int rows,
                           const std::string &account)
{
    fs::remove(file);
    platform::Database db(file);
    if (!db.CreateDatabaseFile())
        throw std::runtime_error("cannot create " + file.string());
    db.Execute(StatementSchema::kCreateGeneriek);
    db.Execute(StatementSchema::kCreateBalansen);
    db.Execute(StatementSchema::CreateTransactions());
    for (const auto &[key, value] : facts)
        db.Execute("INSERT INTO Generiek (veld, info) VALUES (?, ?)", {key, value});
    db.Begin();
    for (int i = 0; i < rows; ++i)
        db.Execute("INSERT INTO Transactions (StmtIBAN, Amt, CdtDbtInd, BookgDt) VALUES (?, ?, "
                   "'CRDT', '2024-01-02')",
                   {account, double(i + 1)});
    db.Commit();
}

std::string FactOf(const fs::path &file, const std::string &key)
{
    platform::Database db(file);
    if (!db.Connect())
        return {};
    return db.ScalarText("SELECT info FROM Generiek WHERE veld = ?", {key}).value_or("");
}

} // namespace testsupport
