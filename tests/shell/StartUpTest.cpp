// The main window's open event: data folder, settings database, start stamp,
// version, language, restored export format and bank dialect, title.
#include "MainWindowFixture.h"

#include "platform/jobs.h"
#include "shell/MainMenuBar.h"
#include "shell/Pictures.h"
#include "shell/StartUpReadAhead.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "support/Wait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <QEvent>
#include <QImage>

#include <ctime>
#include <fstream>
#include <functional>
#include <regex>

namespace fs = std::filesystem;

namespace {

using StartUp = MainWindowFixture;

// Local time as 14 digits, for example 20240102030405 for 2 January 2024, 03:04:05. The width is
// fixed and the largest unit comes first, so comparing two stamps as strings compares their times.
std::string nowStamp()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf;
}

// Joins the object names of the checked buttons, each followed by a space. An expected
// "RBexportExcel " thus also proves that no second format is checked.
std::string checkedExport(Hoofdscherm *w)
{
    std::string checked;
    for (QRadioButton *b : {w->RBexportExcel(), w->RBexportHTML(), w->RBexportCAMT(),
                            w->RBexportMT940(), w->RBexportOFX()})
        if (b->isChecked())
            checked += b->objectName().toStdString() + " ";
    return checked;
}

// As checkedExport, for the three dialect items of the menu; an empty string means that none is
// checked.
std::string checkedBanks(Hoofdscherm *w)
{
    std::string checked;
    for (QAction *a : {w->MICAMT053B01(), w->MICAMT053B02(), w->MICAMT053B03()})
        if (a->isChecked())
            checked += a->objectName().toStdString() + " ";
    return checked;
}

// The open event ends alike whether the program read the settings, the texts
// and the pictures ahead on a thread of their own, as it does at start, or the
// window reads them itself.
class OpenEvent : public MainWindowFixture, public ::testing::WithParamInterface<bool>
{
  protected:
    // Takes the place of the fixture's start in these tests. An open window is closed first,
    // because Instance would hand back that same window and no open event would run.
    Hoofdscherm *start()
    {
        closeWindow();
        // Begun before the window is made, since its open event is what can use the reading.
        if (GetParam())
            StartUpReadAhead::Begin();
        Hoofdscherm *w = Hoofdscherm::Instance();
        // Does at once the work that otherwise waits for the first paint, so the tests can check
        // the records without showing the window.
        w->FinishStartUp();
        return w;
    }
};

} // namespace

// Each TEST_P of OpenEvent runs twice, with false and with true; the function puts a readable name
// in place of the index.
INSTANTIATE_TEST_SUITE_P(StartUp, OpenEvent, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "ReadAhead" : "InTheWindow";
                         });

TEST_P(OpenEvent, FirstStartOnAnEmptyHome)
{
    // Stamps taken on both sides of the start bracket the stored one, so the check holds even when
    // the second changes in between.
    std::string before = nowStamp();
    Hoofdscherm *w = start();
    std::string after = nowStamp();

    EXPECT_TRUE(fs::is_directory(dataFolder()));
    EXPECT_EQ(DECLenFUNCT::fappDATA.Path(), dataFolder());
    EXPECT_EQ(DECLenFUNCT::DBfolderALG.Path(), settingsFile());
    EXPECT_EQ(DECLenFUNCT::fSWAPfolder.Path(), dataFolder());
    ASSERT_TRUE(fs::exists(settingsFile()));

    // Opened on a connection of the test's own, so the tables are looked up in the file and not
    // taken from the program's state.
    platform::Database db(settingsFile(), SettingsStore::Key());
    ASSERT_TRUE(db.Connect());
    auto tables = db.TableNames();
    EXPECT_NE(std::find(tables.begin(), tables.end(), "Algemeen"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "Swap"), tables.end());
    db.Close();

    std::optional<std::string> lastlog = stored("Lastlog");
    ASSERT_TRUE(lastlog);
    EXPECT_TRUE(std::regex_match(*lastlog, std::regex("[0-9]{14}"))) << *lastlog;
    EXPECT_GE(*lastlog, before);
    EXPECT_LE(*lastlog, after);
    EXPECT_EQ(stored("Progversion"), "1.3");
    EXPECT_EQ(stored("Taal"), std::nullopt) << "the default language is not written";

    EXPECT_EQ(DECLenFUNCT::sProgvers, "1.3");
    EXPECT_EQ(DECLenFUNCT::sALGkey, SettingsStore::Key());
    EXPECT_EQ(DECLenFUNCT::sTaal, "NL");
    EXPECT_EQ(w->windowTitle().toStdString(), "Saldivo Analyser 1.3");
    EXPECT_EQ(checkedExport(w), "RBexportExcel ");
    EXPECT_EQ(DECLenFUNCT::iBankSELECTED.load(), 1);
    EXPECT_EQ(checkedBanks(w), "MICAMT053B01 ");
    // The icon is asked for at the picture's own size, so the comparison is not disturbed by
    // scaling.
    EXPECT_EQ(image(w->BBtaal()->icon().pixmap(Pictures::Netherlands_flat().size())),
              image(Pictures::Netherlands_flat()));
    EXPECT_EQ(w->LBcurrentFile()->text().toStdString(), "geen bankbestand geopend");
    EXPECT_EQ(DECLenFUNCT::Tekst(104), "geen bankbestand geopend") << "texts loaded";
    // The timer is running because the version check has begun; TimerUpdate_Action looks at its
    // outcome each second.
    EXPECT_TRUE(w->TimerUpdate()->isActive());
    EXPECT_EQ(w->TimerUpdate()->interval(), 1000);
    EXPECT_TRUE(shown().messages.empty());
}

TEST_P(OpenEvent, RestoresExportFormatAndBankDialect)
{
    struct Case
    {
        // The two stored values are texts, as the settings hold them; dialect is the number that
        // iBankSELECTED must have afterwards.
        const char *lastExport, *bank, *expectedExport, *expectedBank;
        int64_t dialect;
    };
    // Dialects "1" to "3" are restored. An empty value, "4", "99" and "x" all end as dialect 1, so
    // a value out of range or not a number never reaches iBankSELECTED. Formats "12" and "" end
    // with Excel, as a first start does.
    const Case cases[] = {
        {"20", "3", "RBexportMT940 ", "MICAMT053B03 ", 3},
        {"10", "2", "RBexportCAMT ", "MICAMT053B02 ", 2},
        {"11", "1", "RBexportOFX ", "MICAMT053B01 ", 1},
        {"96", "", "RBexportHTML ", "MICAMT053B01 ", 1},
        {"95", "4", "RBexportExcel ", "MICAMT053B01 ", 1},
        {"12", "99", "RBexportExcel ", "MICAMT053B01 ", 1},
        {"", "x", "RBexportExcel ", "MICAMT053B01 ", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("LASTEXPORT '") + c.lastExport + "' CAMT053EXPORT '" + c.bank +
                     "'");
        // The window is closed before its folder is removed, so its settings are no longer in use.
        // The folder goes so that each case starts from its own two values alone.
        closeWindow();
        fs::remove_all(dataFolder());
        presetSettings({{"LASTEXPORT", c.lastExport}, {"CAMT053EXPORT", c.bank}});
        Hoofdscherm *w = start();
        EXPECT_EQ(checkedExport(w), c.expectedExport);
        EXPECT_EQ(checkedBanks(w), c.expectedBank);
        EXPECT_EQ(DECLenFUNCT::iBankSELECTED.load(), c.dialect);
    }
}

TEST_P(OpenEvent, ReplacesAnOtherStoredVersionAndKeepsALaterStartStamp)
{
    // The stored stamp lies in the year 2999 and so compares greater than any stamp of today; the
    // start may only move the stamp forward. The tag "Other" shows that rows the start does not
    // know are left alone.
    presetSettings({{"Progversion", "1.0"}, {"Lastlog", "29991231235959"}, {"Other", "kept"}});
    start();
    EXPECT_EQ(stored("Progversion"), "1.3");
    EXPECT_EQ(stored("Lastlog"), "29991231235959") << "a clock set back leaves the stamp";
    EXPECT_EQ(stored("Other"), "kept");
}

TEST_P(OpenEvent, AnEarlierStartStampIsUpdated)
{
    // The version is already the current one, so of these two values only the stamp has to change.
    presetSettings({{"Lastlog", "20000101000000"}, {"Progversion", "1.3"}});
    start();
    std::optional<std::string> lastlog = stored("Lastlog");
    ASSERT_TRUE(lastlog);
    EXPECT_GT(*lastlog, std::string("20000101000000"));
    EXPECT_EQ(lastlog->size(), 14u);
}

TEST_P(OpenEvent, CreatesAMissingTable)
{
    // Each round leaves out the other table, so both are created once beside an existing one.
    for (const char *existing : {"Algemeen", "Swap"}) {
        SCOPED_TRACE(existing);
        closeWindow();
        fs::remove_all(dataFolder());
        fs::create_directories(dataFolder());
        {
            // The inner block ends this connection before the start opens the same file.
            platform::Database db(settingsFile(), SettingsStore::Key());
            ASSERT_TRUE(db.CreateDatabaseFile());
            ASSERT_TRUE(db.Execute(std::string(existing) == "Algemeen"
                                       ? "CREATE TABLE Algemeen (Tag TEXT,Info TEXT)"
                                       : "CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, "
                                         "Datum TEXT)"));
        }
        start();
        platform::Database db(settingsFile(), SettingsStore::Key());
        ASSERT_TRUE(db.Connect());
        auto tables = db.TableNames();
        // Sorted, because the order depends on which table was there first.
        std::sort(tables.begin(), tables.end());
        EXPECT_EQ(tables, (std::vector<std::string>{"Algemeen", "Swap"}));
        // The stamp is stored in both rounds, so a table Algemeen made by the start can be written
        // as well.
        EXPECT_TRUE(stored("Lastlog"));
    }
}

TEST_P(OpenEvent, StoredLanguageIsLoaded)
{
    presetSettings({{"Taal", "EN"}});
    Hoofdscherm *w = start();
    // The language comes from the stored code alone; no button is clicked here.
    EXPECT_EQ(DECLenFUNCT::sTaal, "EN");
    EXPECT_EQ(w->PBexport()->text().toStdString(), "Export");
    EXPECT_EQ(caption(w->FileMenu()).toStdString(), "File");
    EXPECT_EQ(image(w->BBtaal()->icon().pixmap(Pictures::UnitedKingdom_flat().size())),
              image(Pictures::UnitedKingdom_flat()));
}

TEST_P(OpenEvent, UnknownStoredLanguageKeepsTheLayout)
{
    presetSettings({{"Taal", "XX"}});
    Hoofdscherm *w = start();
    // The unknown code stays in force as stored, but no texts are loaded for it: the captions
    // remain the Dutch ones of the layout, Tekst(104) is empty and the button keeps the Dutch
    // flag.
    EXPECT_EQ(DECLenFUNCT::sTaal, "XX");
    EXPECT_EQ(w->PBexport()->text().toStdString(), "Exporteren");
    EXPECT_EQ(caption(w->FileMenu()).toStdString(), "Bestand");
    EXPECT_EQ(DECLenFUNCT::Tekst(104), "") << "no texts loaded";
    EXPECT_EQ(image(w->BBtaal()->icon().pixmap(Pictures::Netherlands_flat().size())),
              image(Pictures::Netherlands_flat()));
}

TEST_P(OpenEvent, UnreadableSettingsAreMovedAsideAndToldOnce)
{
    fs::create_directories(dataFolder());
    {
        std::ofstream f(settingsFile(), std::ios::binary);
        f << "not a settings database, just some bytes that are no SQLite file";
    }
    Hoofdscherm *w = start();
    // An assertion, because messages[0] is read next.
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_NE(shown().messages[0].text.find("main.sqlite.unreadable-"), std::string::npos)
        << shown().messages[0].text;
    bool movedAside = false;
    // Only the start of the name is compared, since what follows "unreadable-" differs from run to
    // run.
    for (const auto &e : fs::directory_iterator(dataFolder()))
        movedAside |= e.path().filename().string().rfind("main.sqlite.unreadable-", 0) == 0;
    EXPECT_TRUE(movedAside);
    // The fresh database works: settings are written and read again.
    EXPECT_EQ(stored("Progversion"), "1.3");
    EXPECT_EQ(w->windowTitle().toStdString(), "Saldivo Analyser 1.3");

    // The next start finds a good database and says nothing.
    shown().messages.clear();
    // start closes the window and opens a new one, this time on the database made by the first
    // start.
    start();
    EXPECT_TRUE(shown().messages.empty());
}

TEST_P(OpenEvent, SettingsThatCannotBeCreatedStopTheStartUp)
{
    // A file where the data folder should be: neither folder nor database can be made.
    fs::create_directories(dataFolder().parent_path());
    {
        // Opening the stream makes a plain file at the folder's path; its parent has to exist, as
        // a stream creates no folders.
        std::ofstream f(dataFolder());
        f << "x";
    }
    Hoofdscherm *w = start();
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_EQ(shown().messages[0].text.rfind("Fout met aanmaken database. Fout : ", 0), 0u)
        << shown().messages[0].text;
    // The title without a version number shows that the open event ended before the step that sets
    // it.
    EXPECT_EQ(w->windowTitle().toStdString(), "Saldivo Analyser");
    // 99 is none of the dialects 1 to 3, which fits with no bank item being checked.
    EXPECT_EQ(DECLenFUNCT::iBankSELECTED.load(), 99);
    EXPECT_EQ(checkedBanks(w), "");
    EXPECT_EQ(checkedExport(w), "RBexportExcel ");
    EXPECT_EQ(DECLenFUNCT::Tekst(104), "");
    EXPECT_FALSE(w->TimerUpdate()->isActive()) << "no update check";
    // The window closes first, then the file goes, so the path is free again for a data folder.
    closeWindow();
    fs::remove(dataFolder());
}

TEST_P(OpenEvent, OneMainWindow)
{
    Hoofdscherm *w = start();
    EXPECT_EQ(Hoofdscherm::Instance(), w);
    EXPECT_EQ(platform::MainWindow(), w);
    // Counts the window in the application's own list, which would not hold it if it had been made
    // a child of another widget.
    EXPECT_EQ(QApplication::topLevelWidgets().count(w), 1);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST_F(StartUp, UpdateCheckReportsOnceAndTurnsItsTimerOff)
{
    Hoofdscherm *w = start();
    // Waits for the check's thread, so that both flags are final when they are read.
    w->ThreadUpdate()->Join();
    EXPECT_TRUE(DECLenFUNCT::bUpdateklaar.load());
    EXPECT_TRUE(DECLenFUNCT::bUpdate.load()) << "no newer version";
    ASSERT_TRUE(w->TimerUpdate()->isActive());
    // Called directly instead of waiting a second for the timer to fire.
    w->TimerUpdate_Action(w->TimerUpdate());
    EXPECT_FALSE(w->TimerUpdate()->isActive());
}

TEST_F(StartUp, TimerWaitsWhileTheCheckRuns)
{
    Hoofdscherm *w = start();
    w->ThreadUpdate()->Join();
    // Sets the flag back to make the check look unfinished. The thread must have ended first, or
    // it could set the flag to true again before the handler reads it.
    DECLenFUNCT::bUpdateklaar.store(false);
    w->TimerUpdate_Action(w->TimerUpdate());
    EXPECT_TRUE(w->TimerUpdate()->isActive());
}

namespace {

// Runs a look at the window once its first picture is on the screen: queued
// by that paint ahead of the window's own work (a filter installed later is
// asked first).
struct AtFirstPicture : QObject
{
    AtFirstPicture(QWidget *w, std::function<void()> look) : window(w), look(std::move(look))
    {
        w->installEventFilter(this);
    }
    // The filter sees the paint event before the window handles it, when nothing is drawn yet. The
    // look is therefore queued and runs after the paint. False lets the event go on to the window,
    // and seen keeps later paints from queueing a second look.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Paint && !seen) {
            seen = true;
            // With this as the context object, Qt drops the queued call if the probe is destroyed
            // before it runs.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    look();
                    done = true;
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    QWidget *window;
    std::function<void()> look;
    // seen tells that a paint has come, done that the look has run; the test waits for done.
    bool seen = false, done = false;
};

} // namespace

TEST_F(StartUp, TheStartIsRecordedAndTheCheckBegunRightAfterTheFirstPicture)
{
    presetSettings({{"Lastlog", "20000101000000"}, {"Progversion", "1.0"}, {"Taal", "EN"}});
    closeWindow();
    // Made without FinishStartUp, unlike in OpenEvent, so the work after the first picture is
    // still to come.
    Hoofdscherm *w = Hoofdscherm::Instance();
    // Both start with the opposite of what is expected, so a look that never ran cannot pass.
    bool pending = false, timerActive = true;
    std::optional<std::string> lastlog0, version0;
    std::string exportCaption;
    QImage picture;
    AtFirstPicture probe(w, [&] {
        pending = w->StartUpPending();
        lastlog0 = stored("Lastlog");
        version0 = stored("Progversion");
        timerActive = w->TimerUpdate()->isActive();
        exportCaption = w->PBexport()->text().toStdString();
        picture = w->grab().toImage();
    });
    w->show();
    // Waits for the look and also for the window's own work after it. Nothing here calls
    // FinishStartUp, so the window has to finish by itself.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return probe.done && !w->StartUpPending(); }));

    // The picture already shows the stored language ...
    EXPECT_EQ(exportCaption, "Export");
    // ... while the records of the start and the version check wait for it.
    EXPECT_TRUE(pending);
    // The values read during the look are still the preset ones; the same tags are read again
    // below, after the work is done.
    EXPECT_EQ(lastlog0, "20000101000000");
    EXPECT_EQ(version0, "1.0");
    EXPECT_FALSE(timerActive);

    // Nothing is lost: both records are written and the check runs.
    std::optional<std::string> lastlog = stored("Lastlog");
    ASSERT_TRUE(lastlog);
    EXPECT_GT(*lastlog, std::string("20000101000000"));
    EXPECT_EQ(stored("Progversion"), "1.3");
    EXPECT_TRUE(w->TimerUpdate()->isActive());
    // The check's flag is certain only once its thread has ended.
    w->ThreadUpdate()->Join();
    EXPECT_TRUE(DECLenFUNCT::bUpdateklaar.load());
    // And the window looks as it did in its first picture.
    EXPECT_EQ(w->grab().toImage(), picture);
}

TEST_F(StartUp, AWindowClosedBeforeItsFirstPaintStillRecordsItsStart)
{
    presetSettings({{"Lastlog", "20000101000000"}, {"Progversion", "1.0"}});
    closeWindow();
    Hoofdscherm *w = Hoofdscherm::Instance();
    EXPECT_TRUE(w->StartUpPending());
    // The window was never shown, so closing it is the last moment at which the records can be
    // written.
    closeWindow();
    std::optional<std::string> lastlog = stored("Lastlog");
    ASSERT_TRUE(lastlog);
    EXPECT_GT(*lastlog, std::string("20000101000000"));
    EXPECT_EQ(stored("Progversion"), "1.3");
}

TEST_F(StartUp, AWindowThatIsNotPaintedRecordsItsStartAfterAWhile)
{
    presetSettings({{"Lastlog", "20000101000000"}});
    closeWindow();
    Hoofdscherm *w = Hoofdscherm::Instance(); // never shown
    // No paint event will come, so the window has to finish without one; ten seconds is the upper
    // limit of the wait, not its usual length.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !w->StartUpPending(); }, 10000));
    EXPECT_NE(stored("Lastlog"), "20000101000000");
    EXPECT_TRUE(w->TimerUpdate()->isActive());
}

// A settings file of the format before the raw key with a damaged page opens
// under the passphrase but cannot be converted: the start moves it aside with
// the message and goes on to the loaded data set; the next says nothing.
TEST_P(OpenEvent, ADamagedEarlierSettingsFileIsMovedAsideAndTheDataSetShown)
{
    fs::create_directories(dataFolder());
    {
        // Made with DefaultKey, where the other tests use Key; the block closes the file before
        // its bytes are changed.
        platform::Database old(settingsFile(), SettingsStore::DefaultKey());
        ASSERT_TRUE(old.CreateDatabaseFile());
        ASSERT_TRUE(
            old.Execute("CREATE TABLE Algemeen (Tag TEXT,Info TEXT);"
                        "CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, Datum TEXT)"));
        // 200 rows of 1000 characters make about 200,000 bytes, some 49 pages of 4096. The file
        // thus reaches well past the byte changed below, at 30 * 4096 + 100 = 122,980.
        ASSERT_TRUE(old.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 200) INSERT INTO Algemeen SELECT 'T' || i, "
                                "printf('%.1000c', 'x') FROM n"));
    }
    {
        std::fstream f(settingsFile(), std::ios::binary | std::ios::in | std::ios::out);
        // A flipped byte, whatever the (salted, random) byte was.
        f.seekg(30 * 4096 + 100);
        const char was = char(f.get());
        // Reading the byte moved the position on by one, and a file stream needs a seek between
        // reading and writing, so the place is set again.
        f.seekp(30 * 4096 + 100);
        // XOR with a value other than zero changes any byte, so the page is damaged in every run.
        f.put(char(was ^ 0x5A));
    }
    // The data set lies in a file of its own, which is why it can still be shown when the settings
    // are moved aside.
    testsupport::MakeStatementDatabase(dataFolder() / "data.sqlite", {{"IBAN", "NL01KEPT"}}, 2);
    Hoofdscherm *w = start();
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_NE(shown().messages[0].text.find("main.sqlite.unreadable-"), std::string::npos)
        << shown().messages[0].text;
    EXPECT_EQ(w->windowTitle().toStdString(), "Saldivo Analyser 1.3");
    EXPECT_NE(w->LBcurrentFile()->text().toStdString().find("NL01KEPT"), std::string::npos)
        << w->LBcurrentFile()->text().toStdString();
    EXPECT_EQ(stored("Progversion"), "1.3") << "settings are saved again";

    // Emptied, so that a message found after the second start can only be from that start.
    shown().messages.clear();
    w = start();
    EXPECT_TRUE(shown().messages.empty());
    EXPECT_NE(w->LBcurrentFile()->text().toStdString().find("NL01KEPT"), std::string::npos);
}

// The open event reads the data set's summary on its own, but measures no
// text before the window shows: the line is fitted to its label then, once
// the warm-up has read the font configuration. Later refreshes fit at once.
TEST_F(StartUp, TheSummaryIsReadByTheOpenEventAndFittedWhenTheWindowShows)
{
    std::filesystem::create_directories(dataFolder());
    // Two accounts on two dates, so the summary must give two accounts and a first date that
    // differs from the last.
    testsupport::StatementDbBuilder(dataFolder() / "data.sqlite")
        .Transactions({"StmtIBAN", "BookgDt", "Amt", "CdtDbtInd"},
                      {{"NL01", "2024-01-02", "1", "CRDT"}, {"NL02", "2024-03-04", "2", "DBIT"}})
        .Summarize();
    closeWindow();
    Hoofdscherm *w = Hoofdscherm::Instance();
    // Read right after Instance, with no show and no FinishStartUp before it: the summary is there
    // as soon as the window is made.
    EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN.size(), 2u);
    EXPECT_EQ(DECLenFUNCT::sStartDATE, "2024-01-02");
    EXPECT_EQ(DECLenFUNCT::sEndDATE, "2024-03-04");
    const std::string line = "Geopend bankbestand IBAN: NL01 | NL02 (2)";
    EXPECT_NE(w->LBcurrentFile()->text().toStdString(), line) << "nothing measured before the show";
    w->show();
    // No events are handled between show and this check, so the line must be fitted within show
    // itself.
    EXPECT_EQ(w->LBcurrentFile()->text().toStdString(), line);
    // Emptied first, so that the same text afterwards can only come from updateFileOpen.
    w->LBcurrentFile()->clear();
    w->updateFileOpen();
    EXPECT_EQ(w->LBcurrentFile()->text().toStdString(), line);
    // Does the work still waiting for a paint, as this test never lets the event loop run.
    w->FinishStartUp();
}
