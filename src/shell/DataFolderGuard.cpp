#include "shell/DataFolderGuard.h"

#include "platform/files.h"
#include "platform_ui/ui.h"
#include "shell/ShellMessages.h"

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
    return lock().Lock(dataFolder / kLockFileName) != platform::FileLock::Result::HeldElsewhere;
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
