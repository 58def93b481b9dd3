// One program instance per data folder: a lock held by another process makes
// the claim say the data set is in use.
#include "shell/DataFolderGuard.h"
#include "platform/files.h"
#include "shell/ShellMessages.h"
#include "support/LockHolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::LockHolder;

namespace {

fs::path freshFolder(const char *name)
{
    fs::path d = testsupport::home() / name / "Saldivo Analyser";
    fs::remove_all(d.parent_path());
    return d;
}

} // namespace

TEST(DataFolderGuard, ASecondInstanceIsToldTheDataSetIsInUse)
{
    const fs::path folder = freshFolder("lock-claim");
    fs::create_directories(folder);
    {
        LockHolder other(folder / DataFolderGuard::kLockFileName);
        ASSERT_TRUE(other.locked());
        testsupport::ScriptedDialogsGuard dialogs;
        EXPECT_FALSE(DataFolderGuard::Claim(folder));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, ShellMessages::kDataSetInUse);
        other.release();
        // Once the other instance has gone, the folder is free again.
        EXPECT_TRUE(DataFolderGuard::Claim(folder));
        EXPECT_EQ(dialogs->messages.size(), 1u);
    }
    // Held now by this process: another process cannot take it.
    LockHolder late(folder / DataFolderGuard::kLockFileName);
    EXPECT_FALSE(late.locked());
    late.release();
    DataFolderGuard::Release();
    LockHolder after(folder / DataFolderGuard::kLockFileName);
    EXPECT_TRUE(after.locked());
}

TEST(DataFolderGuard, AMissingDataFolderIsMadeAndLocked)
{
    const fs::path folder = freshFolder("lock-new");
    testsupport::ScriptedDialogsGuard dialogs;
    EXPECT_TRUE(DataFolderGuard::Claim(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(dialogs->messages.empty());
    DataFolderGuard::Release();
}
