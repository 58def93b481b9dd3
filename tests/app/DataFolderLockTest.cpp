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
        LockHolder probe(lockFile);
        heldByFirst = fs::exists(folder / "main.sqlite") && !probe.locked();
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
