#include "shell/DataFolderGuard.h"

#include "platform/PrivateTempFolder.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform_ui/ui.h"
#include "shell/ShellMessages.h"

#include <string>
#include <string_view>

namespace DataFolderGuard {

namespace {
// The lock file, which earlier versions of the program also hold.
platform::FileLock &fileLock()
{
    static platform::FileLock l;
    return l;
}

// The folder itself: a lock file deleted by hand lets the next instance make
// a new one and lock that, but the folder stays the one held.
platform::FileLock &folderLock()
{
    static platform::FileLock l;
    return l;
}

// Whether this process holds dataFolder: by the folder's lock, or by the lock
// file alone where the folder cannot be locked.
bool holds(const std::filesystem::path &dataFolder)
{
    if (folderLock().Held())
        return folderLock().HeldOn(dataFolder);
    return fileLock().HeldOn(dataFolder / kLockFileName);
}
} // namespace

std::filesystem::path DataFolder()
{
    return platform::SpecialFolder::ApplicationData().Child("Saldivo Analyser").Path();
}

bool Claim(const std::filesystem::path &dataFolder)
{
    if (TryClaim(dataFolder))
        return true;
    TellInUse();
    return false;
}

bool TryClaim(const std::filesystem::path &dataFolder)
{
    platform::FolderItem folder(dataFolder);
    if (!folder.Exists())
        folder.CreateFolder();
    using Result = platform::FileLock::Result;
    const Result file = fileLock().Lock(dataFolder / kLockFileName);
    if (file == Result::HeldElsewhere)
        return false;
    const Result folderHeld = folderLock().LockFolder(dataFolder);
    if (folderHeld == Result::HeldElsewhere) {
        fileLock().Unlock();
        return false;
    }
    // Only with the lock in hand: another instance's writes are its own.
    RemoveLeftovers(dataFolder);
    return true;
}

void RemoveLeftovers(const std::filesystem::path &dataFolder)
{
    if (!holds(dataFolder))
        return;
    // The build of an unfinished import and what SQLite kept beside it.
    static constexpr std::string_view kUnfinishedImport = "data.sqlite.new";
    for (const platform::FolderItem &item : platform::FolderItem(dataFolder).Children()) {
        const std::string name = item.Name();
        bool leftover = platform::IsTempName(name) || name == kUnfinishedImport;
        for (const char *suffix : platform::kDatabaseSideSuffixes)
            leftover = leftover || name == std::string(kUnfinishedImport) + suffix;
        if (leftover)
            platform::RemoveTempLeftover(item.Path());
    }
}

void TellInUse()
{
    platform::dialogs().Message(platform::MessageKind::Critical, "Saldivo Analyser",
                                ShellMessages::kDataSetInUse);
}

void Release()
{
    folderLock().Unlock();
    fileLock().Unlock();
}

} // namespace DataFolderGuard
