// What the start reads ahead is used only where it fits: for the settings file
// it was read for, for the language and text table it was read over; the
// pictures read ahead are the files' own.
#include "MainWindowFixture.h"

#include "shell/MainMenuBar.h"
#include "shell/Pictures.h"
#include "shell/StartUpReadAhead.h"
#include "shell/Taalkeuze.h"

#include <QImageReader>
#include <QPushButton>

#include <thread>

namespace fs = std::filesystem;

namespace {

using StartUpReadAheadTest = MainWindowFixture;

QImage fileImage(const fs::path &file)
{
    return QImageReader(QString::fromStdString(file.string()), "PNG")
        .read()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(StartUpReadAheadTest, AReadingForAnotherFileOrKeyIsDropped)
{
    presetSettings({{"Taal", "DE"}});
    StartUpReadAhead::Begin();
    EXPECT_FALSE(StartUpReadAhead::Take(dataFolder() / "other.sqlite", SettingsStore::Key()));
    // Taken once, whatever it was for.
    EXPECT_FALSE(StartUpReadAhead::Take(settingsFile(), SettingsStore::Key()));

    StartUpReadAhead::Begin();
    EXPECT_FALSE(StartUpReadAhead::Take(settingsFile(), "another key"));

    StartUpReadAhead::Begin();
    std::optional<StartUpReadAhead::Read> read =
        StartUpReadAhead::Take(settingsFile(), SettingsStore::Key());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->settings.connected);
    EXPECT_EQ(read->settings.taal, "DE");
    EXPECT_EQ(read->texts.code, "DE");
    EXPECT_TRUE(read->texts.loaded);
}

TEST_F(StartUpReadAheadTest, TextsReadForAnotherLanguageOrTableAreReadAgain)
{
    Hoofdscherm *w = start();
    struct Case
    {
        const char *readFor;
        bool sameTable;
        const char *expected; // PBexport's caption afterwards
    };
    for (const Case &c : {Case{"EN", true, "Exportieren"}, Case{"DE", false, "Exportieren"},
                          Case{"DE", true, "read ahead"}}) {
        SCOPED_TRACE(std::string(c.readFor) + (c.sameTable ? "" : ", another table"));
        DECLenFUNCT::LanguageTextsRead ahead =
            DECLenFUNCT::ReadLanguageTexts(c.readFor, DECLenFUNCT::sTeksten);
        ASSERT_TRUE(ahead.loaded);
        // Marked, so that a reading taken shows.
        ahead.texts[100] = "read ahead";
        if (!c.sameTable)
            ahead.base[5] = "changed since";
        DECLenFUNCT::sTaal = "DE";
        DECLenFUNCT::Taalkeuze(&ahead);
        EXPECT_EQ(w->PBexport()->text().toStdString(), c.expected);
        EXPECT_EQ(MainMenuBar::Instance()->Menu("FileMenu")->title().toStdString(), "Datei");
    }
}

TEST_F(StartUpReadAheadTest, PicturesReadAheadAreTheFilesOwnAndOutliveThem)
{
    // A copy of the resources whose pictures go once they were read ahead.
    const fs::path copy = testsupport::home() / "resources-read-ahead";
    fs::remove_all(copy);
    fs::copy(*resources, copy);
    setenv("SALDIVO_RESOURCES", copy.c_str(), 1);
    const QImage france = fileImage(copy / "France_flat.png"),
                 filter = fileImage(copy / "FilterIcon.png");
    std::thread([] { Pictures::ReadAhead("FR"); }).join();
    fs::remove(copy / "France_flat.png");
    fs::remove(copy / "FilterIcon.png");
    EXPECT_EQ(Pictures::France_flat().toImage().convertToFormat(QImage::Format_ARGB32), france);
    EXPECT_EQ(Pictures::FilterIcon().toImage().convertToFormat(QImage::Format_ARGB32), filter);
    fs::remove_all(copy);
}
