// Starts the real program headless against a temporary home and checks that it
// keeps running with a window until it is asked to quit.
#include "support/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Program, StartsAndKeepsRunningUntilClosed)
{
    const fs::path exe = fs::path(SALDIVO_BINARY_DIR) / "saldivo-analyser";
    ASSERT_TRUE(fs::exists(exe));
    const fs::path home = testsupport::home() / "program-home";
    fs::create_directories(home);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(exe.string()), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Still running after two seconds: it did not crash or quit on its own.
    EXPECT_FALSE(p.waitForFinished(2000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.state(), QProcess::Running);
    p.terminate();
    p.waitForFinished(5000);
}
