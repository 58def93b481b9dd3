// The real program after refused imports of crafted database files, on a home
// whose settings were written by the SQLCipher 3 build: it starts, converts
// the settings once, keeps them, and the loaded data set is the old one.
#include "platform/db.h"
#include "platform/files.h"
#include "shared/SettingsStore.h"
#include "statements/DatabaseTransfer.h"
#include "support/CraftedDatabases.h"
#include "support/DataFolder.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ForeignFilesProgram, StartsWithTheOldDataSetAndConvertedSettings)
{
    const fs::path home = testsupport::home() / "foreign-home";
    fs::remove_all(home);
    const fs::path folder = home / ".local/share/Saldivo Analyser";
    fs::create_directories(folder);
    const fs::path data = folder / "data.sqlite";
    const fs::path settings = folder / "main.sqlite";
    fs::copy_file(fs::path(SALDIVO_FIXTURES) / "shell/main-sqlcipher3.sqlite", settings);
    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01OLD"}, {"transactions", "2"}}, 2);
    // Read before the first import, so the comparison at the end covers the imports and the run of
    // the program alike.
    const std::string before = platform::ReadFileBytes(data);

    for (const auto &c : testsupport::CraftedDatabases()) {
        // A file the import accepts would replace the old data set, which the end of the test
        // expects untouched.
        if (!c.refused)
            continue;
        fs::path file = home / "crafted.ZRV";
        fs::remove(file);
        c.make(file);
        EXPECT_FALSE(DatabaseTransfer::ReplaceWith(file, data).Ok()) << c.name;
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / ".local/share").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A key inherited from the environment could differ from DefaultRawKey, with which the test
    // opens the settings below.
    env.remove("SALDIVO_SETTINGS_KEY");
    p.setProcessEnvironment(env);
    p.start(SALDIVO_BINARY_DIR "/saldivo-analyser", {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Until the start has converted the settings (a slow machine takes a while).
    platform::Database db(settings, SettingsStore::DefaultRawKey());
    // Up to 300 rounds of 100 ms, 30 seconds in all. Connect fails as long as the file cannot be
    // read in the current format with this key, and waitForFinished is a pause between tries that
    // ends early if the program dies.
    for (int i = 0; i < 300 && p.state() == QProcess::Running && !db.Connect(); ++i)
        p.waitForFinished(100);
    EXPECT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(p.waitForFinished(1000)) << "it keeps running";
    p.terminate();
    p.waitForFinished(5000);

    EXPECT_TRUE(platform::ReadFileBytes(data) == before) << "the old data set";
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "NL01OLD");
    // A connection made in the loop is used again; otherwise this is a last try for a conversion
    // that ended just after it.
    ASSERT_TRUE(db.IsOpen() || db.Connect()) << "converted to the current format";
    // These values come from the old settings file, so they show that its content was carried over
    // and not replaced by a fresh database.
    EXPECT_EQ(db.ScalarText("SELECT Info FROM Algemeen WHERE Tag = 'Taal'").value_or(""), "EN");
    EXPECT_EQ(db.ScalarText("SELECT count(*) FROM Swap").value_or(""), "1");
    for (const auto &e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find("unreadable"), std::string::npos)
            << "nothing moved aside";
}
