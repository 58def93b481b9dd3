// Routines on data.sqlite in the data folder. Each opens its own connection
// and closes it; none of them but CreateDatabase creates the file.
#include "statements/CAMTMT940.h"
#include "statements/StatementSchema.h"

#include "platform/text.h"
#include "shared/DECLenFUNCT.h"

#include <atomic>

namespace CAMTMT940 {

namespace {
// Atomic, so that one thread can set it while another creates a file. Relaxed order is enough
// because no other data depends on it.
std::atomic<int> buildPageSize{StatementSchema::kPageSize};

// Works out the path again on each call, so a change of fappDATA takes effect at the next one.
// False means no connection, and the callers then return without doing anything.
bool openExisting(platform::Database &db)
{
    db.SetFile(StatementDatabaseFile().Path());
    return db.Connect();
}
} // namespace

bool CreateDatabase(const platform::FolderItem &fDatabase)
{
    platform::FolderItem folder = fDatabase.Parent();
    if (!folder.Exists())
        folder.CreateFolder();

    platform::Database db(fDatabase.Path());
    // Set before the file is made or opened, so that it covers the transaction below. For a path
    // other than the build file this passes false.
    UnsyncedWhenBuilding(db);
    // The page size can be given here because the file is still empty; an existing file keeps its
    // pages and just gains the tables it lacks.
    if (!fDatabase.Exists()) {
        if (!db.CreateDatabaseFile(BuildPageSize())) {
            // Shown in the error window once the job has ended: this runs on the worker.
            CAMTMT940::AddError("Fout met aanmaken database. Fout : " + db.ErrorMessage() + "\n");
            return false;
        }
    } else if (!db.Connect())
        return false;
    // SQLite matches table names without regard to case, so this does too: a file with a table
    // "transactions" counts as having it, where CREATE TABLE would fail on the name.
    bool hasGeneriek = false, hasTransactions = false, hasBalansen = false;
    for (const std::string &name : db.TableNames()) {
        hasGeneriek = hasGeneriek || platform::EqualsCI(name, "Generiek");
        hasTransactions = hasTransactions || platform::EqualsCI(name, "Transactions");
        hasBalansen = hasBalansen || platform::EqualsCI(name, "Balansen");
    }
    // One transaction, so the missing tables arrive together at the cost of one commit, whose
    // outcome is the result.
    db.Begin();
    if (!hasGeneriek)
        db.Execute(StatementSchema::kCreateGeneriek);
    if (!hasTransactions)
        db.Execute(StatementSchema::CreateTransactions());
    if (!hasBalansen)
        db.Execute(StatementSchema::CreateBalansen());
    return db.Commit();
}

int BuildPageSize()
{
    return buildPageSize.load(std::memory_order_relaxed);
}

void SetBuildPageSize(int bytes)
{
    buildPageSize.store(bytes, std::memory_order_relaxed);
}

platform::FolderItem StatementDatabaseFile()
{
    return DECLenFUNCT::fappDATA.Child("data.sqlite");
}

platform::FolderItem BuildDatabaseFile()
{
    return DECLenFUNCT::fappDATA.Child("data.sqlite.new");
}

void UnsyncedWhenBuilding(platform::Database &db)
{
    // The nil test comes first: without a data folder there is no build path to compare with. The
    // paths are compared as written, so db must have been given its path in the form
    // BuildDatabaseFile() yields.
    db.SetUnsynced(!DECLenFUNCT::fappDATA.IsNil() && db.File() == BuildDatabaseFile().Path());
}

bool bBestaatKOLOM(const std::string &table, const std::string &column)
{
    platform::Database db;
    if (!openExisting(db))
        return false;
    for (const std::string &name : db.ColumnNames(table))
        if (platform::EqualsCI(name, column))
            return true;
    return false;
}

void UPDATEbankDB()
{
    // The overload called below absorbs its own exceptions; this block is for those raised while
    // opening the file.
    try {
        platform::Database db;
        if (!openExisting(db))
            return;
        UPDATEbankDB(db);
    } catch (...) {
    }
}

void UPDATEbankDB(platform::Database &db)
{
    try {
        // An empty list means there is no Transactions table to extend, so no transaction is
        // begun. The list is read once, before the first ALTER.
        std::vector<std::string> present = db.ColumnNames("Transactions");
        if (present.empty())
            return;
        auto has = [&](std::string_view name) {
            for (const auto &p : present)
                if (platform::EqualsCI(p, name))
                    return true;
            return false;
        };
        // Each missing column on its own: a file that lacks only some of them
        // is repaired too. A failing statement does not stop the others.
        db.Begin();
        // A file that has four of the six columns gets two ALTER statements; a second run finds
        // them all present and adds nothing.
        for (const auto &c : StatementSchema::kLaterColumns)
            if (!has(c.name))
                db.Execute("ALTER TABLE Transactions ADD COLUMN " + std::string(c.name) + " " +
                           std::string(c.type) + ";");
        db.Commit();
    } catch (...) {
        // Absorbed: the file stays as the statements that succeeded left it.
    }
}

void SetBANKalgemeen(const std::string &key, const std::string &value)
{
    SetBANKalgemeen(StatementDatabaseFile(), key, value);
}

// A failed connection or statement is not reported here. A caller that must know uses the overload
// on an open connection, which returns a bool.
void SetBANKalgemeen(const platform::FolderItem &database, const std::string &key,
                     const std::string &value)
{
    platform::Database db(database.Path());
    if (!db.Connect())
        return;
    SetBANKalgemeen(db, key, value);
}

bool SetBANKalgemeen(platform::Database &db, const std::string &key, const std::string &value)
{
    // Deleting first leaves one row per key even where several stood before, which
    // sGetBANKalgemeen needs, as it answers just for a key with exactly one row. The insert is
    // tried even after a failed delete, but the result is then false.
    const bool deleted = db.Execute("DELETE FROM Generiek WHERE veld = ?", {key});
    return db.Execute("INSERT INTO Generiek (veld, info) VALUES (?, ?)", {key, value}) && deleted;
}

std::string sGetBANKalgemeen(const std::string &key)
{
    platform::Database db;
    if (!openExisting(db))
        return {};
    return sGetBANKalgemeen(db, key);
}

std::string sGetBANKalgemeen(platform::Database &db, const std::string &key)
{
    platform::RecordSet rs = db.Select("SELECT * FROM Generiek WHERE veld = ?", {key});
    // No row, two rows and a failed query (a file without the table, say) give the same empty
    // text, so a caller cannot tell them from a stored empty value.
    if (db.Error() || rs.RecordCount() != 1)
        return {};
    return rs.Field("info");
}

} // namespace CAMTMT940
