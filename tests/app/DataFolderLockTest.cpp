// One program instance per data folder: a lock held elsewhere makes a second
// instance say the data set is in use and open nothing.
#include "platform/files.h"
#include "platform/ui.h"
#include "shell/DataFolderGuard.h"
#include "shell/ShellMessages.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A child process that holds the lock of a folder until release() (or the
// test's end); only system calls run in the child.
class LockHolder
{
  public:
    explicit LockHolder(const fs::path &lockFile)
    {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return;
        const std::string path = lockFile.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
            char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(hold[0], &c, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char ok = '0';
        locked_ = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    void release()
    {
        if (hold_ >= 0)
            ::close(hold_);
        hold_ = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int hold_ = -1;
    bool locked_ = false;
};

fs::path freshFolder(const char *name)
{
    fs::path d = testsupport::home() / name / "Saldivo Analyser";
    fs::remove_all(d.parent_path());
    return d;
}

QProcessEnvironment programEnvironment(const fs::path &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace

TEST(DataFolderLock, ASecondInstanceIsToldTheDataSetIsInUse)
{
    const fs::path folder = freshFolder("lock-claim");
    fs::create_directories(folder);
    {
        LockHolder other(folder / DataFolderGuard::kLockFileName);
        ASSERT_TRUE(other.locked());
        platform::ScriptedDialogsGuard dialogs;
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

TEST(DataFolderLock, AMissingDataFolderIsMadeAndLocked)
{
    const fs::path folder = freshFolder("lock-new");
    platform::ScriptedDialogsGuard dialogs;
    EXPECT_TRUE(DataFolderGuard::Claim(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(dialogs->messages.empty());
    DataFolderGuard::Release();
}

// The real program: while one runs, it holds the lock; a second one against
// a held lock opens nothing (no settings database appears).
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
    for (int i = 0; i < 200 && !heldByFirst; ++i) {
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
