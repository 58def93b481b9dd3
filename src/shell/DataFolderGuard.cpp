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
platform::FileLock &lock()
{
    static platform::FileLock l;
    return l;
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
    const platform::FileLock::Result r = lock().Lock(dataFolder / kLockFileName);
    // Only with the lock in hand: another instance's writes are its own.
    if (r == platform::FileLock::Result::Locked)
        RemoveLeftovers(dataFolder);
    return r != platform::FileLock::Result::HeldElsewhere;
}

void RemoveLeftovers(const std::filesystem::path &dataFolder)
{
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
    lock().Unlock();
}

} // namespace DataFolderGuard
