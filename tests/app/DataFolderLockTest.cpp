// The real program holds the lock of its data folder while it runs; a second
// one against a held lock opens nothing.
#include "shell/DataFolderGuard.h"
#include "support/LockHolder.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using testsupport::LockHolder;

namespace {

QProcessEnvironment programEnvironment(const fs::path &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace

TEST(DataFolderLock, TheProgramHoldsTheLockAndASecondOneOpensNothing)
{
    const fs::path home = testsupport::home() / "lock-program";
    fs::remove_all(home);
    const fs::path folder = home / ".local/share/Saldivo Analyser";
    const fs::path lockFile = folder / DataFolderGuard::kLockFileName;

    QProcess first;
    first.setProcessEnvironment(programEnvironment(home));
    first.start(SALDIVO_BINARY_DIR "/saldivo-analyser", {});
    ASSERT_TRUE(first.waitForStarted(10000));
    bool heldByFirst = false;
    // The start takes a fraction of a second; a busy machine gets 20 s.
    for (int i = 0; i < 800 && !heldByFirst; ++i) {
        QThread::msleep(25);
        // Probed only once the program has made its database, which it does
        // after taking the lock: a probe during its start would hold the lock
        // at the moment it tries, and it would rightly give up.
        if (fs::exists(folder / "main.sqlite"))
            heldByFirst = !LockHolder(lockFile).locked();
    }
    first.terminate();
    first.waitForFinished(5000);
    EXPECT_TRUE(heldByFirst);

    fs::remove(folder / "main.sqlite");
    LockHolder other(lockFile);
    ASSERT_TRUE(other.locked()); // the first one let it go when it ended
    QProcess second;
    second.setProcessEnvironment(programEnvironment(home));
    second.start(SALDIVO_BINARY_DIR "/saldivo-analyser", {});
    ASSERT_TRUE(second.waitForStarted(10000));
    // It shows its message and waits for OK; it must not have started up.
    second.waitForFinished(1500);
    EXPECT_FALSE(fs::exists(folder / "main.sqlite"));
    second.kill();
    second.waitForFinished(5000);
}

// Someone deletes the lock file while the program runs: a second instance must
// still find the folder held, and leave the running one's import alone.
TEST(DataFolderLock, ADeletedLockFileLetsNoSecondInstanceIn)
{
    const fs::path home = testsupport::home() / "lock-deleted";
    fs::remove_all(home);
    const fs::path folder = home / ".local/share/Saldivo Analyser";
    const fs::path lockFile = folder / DataFolderGuard::kLockFileName;

    QProcess first;
    first.setProcessEnvironment(programEnvironment(home));
    first.start(SALDIVO_BINARY_DIR "/saldivo-analyser", {});
    ASSERT_TRUE(first.waitForStarted(10000));
    bool heldByFirst = false;
    // As above: a busy machine gets 20 s for the start.
    for (int i = 0; i < 800 && !heldByFirst; ++i) {
        QThread::msleep(25);
        if (fs::exists(folder / "main.sqlite")) // as above, after the lock is taken
            heldByFirst = !LockHolder(lockFile).locked();
    }
    ASSERT_TRUE(heldByFirst);
    // The first one's import, being built, and then the lock file gone.
    for (const char *name : {"data.sqlite.new", "data.sqlite.new-journal"})
        std::ofstream(folder / name) << "the running import";
    ASSERT_TRUE(fs::remove(lockFile));

    const bool claimed = DataFolderGuard::TryClaim(folder);
    EXPECT_FALSE(claimed) << "the folder is still the first one's";
    EXPECT_TRUE(fs::exists(folder / "data.sqlite.new"));
    EXPECT_TRUE(fs::exists(folder / "data.sqlite.new-journal"));
    DataFolderGuard::Release();

    // Once the first one has gone, the folder is free again, lock file or none.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
    fs::remove(lockFile);
    EXPECT_TRUE(DataFolderGuard::TryClaim(folder));
    EXPECT_FALSE(fs::exists(folder / "data.sqlite.new")) << "a leftover now";
    DataFolderGuard::Release();
}
