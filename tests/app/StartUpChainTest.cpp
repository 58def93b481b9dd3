// The real program against an empty home: its start-up chain reaches the main
// window's open event, which makes the data folder and the settings database.
#include "platform/db.h"
#include "shared/SettingsStore.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(StartUpChain, TheProgramPreparesItsDataFolderAtStart)
{
    const fs::path home = testsupport::home() / "chain-home";
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path settings = home / ".local/share/Saldivo Analyser/main.sqlite";

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(SALDIVO_BINARY_DIR "/saldivo-analyser", {});
    ASSERT_TRUE(p.waitForStarted(10000));

    std::optional<std::string> version;
    // The start takes a fraction of a second; a busy machine gets 30 s.
    for (int i = 0; i < 300 && !version; ++i) {
        QThread::msleep(100);
        if (!fs::exists(settings))
            continue;
        platform::Database db(settings, SettingsStore::Key());
        if (db.Connect())
            version = db.ScalarText("SELECT Info FROM Algemeen WHERE Tag = 'Progversion'");
    }
    EXPECT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    p.terminate();
    p.waitForFinished(5000);
    EXPECT_EQ(version, "1.3");
}
