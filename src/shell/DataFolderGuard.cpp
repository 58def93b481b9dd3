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
    platform::FolderItem folder(dataFolder);
    if (!folder.Exists())
        folder.CreateFolder();
    if (lock().Lock(dataFolder / kLockFileName) != platform::FileLock::Result::HeldElsewhere)
        return true;
    platform::dialogs().Message(platform::MessageKind::Critical, "Saldivo Analyser",
                                ShellMessages::kDataSetInUse);
    return false;
}

void Release()
{
    lock().Unlock();
}

} // namespace DataFolderGuard
