#pragma once
// A clean start for main-window tests: no main window, the shared module at
// its initial values, an empty data folder and scripted message boxes.
#include "platform/db.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "shell/Hoofdscherm.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

class MainWindowFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        closeWindow();
        dialogs = std::make_unique<testsupport::ScriptedDialogsGuard>();
        std::filesystem::remove_all(dataFolder());
        if (const char *r = std::getenv("SALDIVO_RESOURCES"))
            resources = r;
    }
    void TearDown() override
    {
        closeWindow();
        if (resources)
            setenv("SALDIVO_RESOURCES", resources->c_str(), 1);
        dialogs.reset();
    }

    static void closeWindow()
    {
        delete Hoofdscherm::Existing();
        DECLenFUNCT::ResetToInitialValues();
        SettingsStore::ResetConnection();
    }

    static std::filesystem::path dataFolder()
    {
        return testsupport::home() / ".local/share/Saldivo Analyser";
    }
    static std::filesystem::path settingsFile() { return dataFolder() / "main.sqlite"; }

    // Writes settings rows into a settings database made before the start.
    static void presetSettings(const std::map<std::string, std::string> &rows)
    {
        std::filesystem::create_directories(dataFolder());
        SettingsStore::EnsureSettingsDatabase(settingsFile(), SettingsStore::Key());
        platform::Database db(settingsFile(), SettingsStore::Key());
        ASSERT_TRUE(db.Connect());
        for (const auto &[tag, info] : rows)
            ASSERT_TRUE(db.Execute("INSERT INTO Algemeen (Tag, Info) VALUES (?, ?)", {tag, info}));
    }

    // Info of a tag as stored (nullopt without a row); fails on two rows.
    static std::optional<std::string> stored(const std::string &tag)
    {
        platform::Database db(settingsFile(), SettingsStore::Key());
        EXPECT_TRUE(db.Connect());
        platform::RecordSet rs = db.Select("SELECT Info FROM Algemeen WHERE Tag = ?", {tag});
        EXPECT_LE(rs.RecordCount(), 1u) << tag;
        if (rs.AtEnd())
            return std::nullopt;
        return rs.IdxField(1);
    }

    // Builds the main window as start-up does (its open event runs), with the
    // work that waits for the first paint done.
    static Hoofdscherm *start()
    {
        closeWindow();
        Hoofdscherm *w = Hoofdscherm::Instance();
        w->FinishStartUp();
        return w;
    }

    static QImage iconImage(const QIcon &icon, const QPixmap &like)
    {
        return icon.pixmap(like.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static QImage image(const QPixmap &p)
    {
        return p.toImage().convertToFormat(QImage::Format_ARGB32);
    }

    static QString caption(QAction *a) { return a ? a->text() : QString("<missing>"); }

    testsupport::ScriptedDialogs &shown() { return **dialogs; }

    std::unique_ptr<testsupport::ScriptedDialogsGuard> dialogs;
    std::optional<std::string> resources;
};
