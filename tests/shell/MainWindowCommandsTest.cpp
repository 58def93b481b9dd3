// The main window's commands: the summary line, delete, the database file
// export and import, the bank dialect items and the about window.
#include "MainWindowFixture.h"

#include "analysis/Fendrix.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "bankjob/StatusBANK.h"
#include "bankjob/WindowError.h"
#include "extras/SWAPwindow.h"
#include "extras/Updatebeschikbaar.h"
#include "extras/WebAddresses.h"
#include "extras/info.h"
#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "support/CraftedDatabases.h"
#include "support/DataFolder.h"
#include "support/LocalHttpServer.h"
#include "support/StatementDbBuilder.h"
#include "support/Wait.h"
#include "writers/XLSXWriteExcel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <climits>
#include <set>

namespace fs = std::filesystem;

namespace {

class MainWindowCommands : public MainWindowFixture
{
  protected:
    void TearDown() override
    {
        // The about window does not block and can still be open when a test ends. It has to be
        // gone before the base class takes its things down, and close() alone does not promise
        // that, hence the wait of at most ten seconds.
        if (info *about = info::Existing())
            about->close();
        testsupport::WaitUntil([] { return info::Existing() == nullptr; }, 10000);
        MainWindowFixture::TearDown();
    }
    static fs::path dataFile() { return dataFolder() / "data.sqlite"; }
    static std::string line(Hoofdscherm *w) { return w->LBcurrentFile()->text().toStdString(); }
    static void loadTwoAccounts()
    {
        // The accounts are one text with "|" between them. The blanks around the bar belong to the
        // pieces, which is why the account choices in the tests read "NL01ABNA0001 " and "
        // NL02INGB0002".
        testsupport::MakeStatementDatabase(dataFile(), {{"IBAN", "NL01ABNA0001 | NL02INGB0002"},
                                                        {"transactions", "1234"},
                                                        {"StartDate", "2024-01-01"},
                                                        {"EndDate", "2024-03-31"}});
    }
    static fs::path outside(const std::string &name)
    {
        // Only the folder is made, not the file, so a test can write to the path at once or check
        // that nothing appeared there.
        fs::path dir = testsupport::home() / "outside";
        fs::create_directories(dir);
        return dir / name;
    }
};

} // namespace

TEST_F(MainWindowCommands, SummaryLineAccountsAndDates)
{
    struct Case
    {
        const char *name;
        testsupport::Facts facts;
        std::string line;
        std::vector<std::string> accounts;
        std::string start, end;
    };
    // Each account choice is a mark, a bar and one piece of the IBAN text: "NL01 | NL02" gives
    // "1|NL01 " and "1| NL02", with the blanks kept. The mark 1 means selected.
    const Case cases[] = {
        {"two accounts",
         {{"IBAN", "NL01 | NL02"},
          {"transactions", "1234"},
          {"StartDate", "2024-01-01"},
          {"EndDate", "2024-03-31"}},
         "Geopend bankbestand IBAN: NL01 | NL02 (1234)",
         {"1|NL01 ", "1| NL02"},
         "2024-01-01",
         "2024-03-31"},
        {"one account",
         {{"IBAN", "NL01"}, {"transactions", "3"}},
         "Geopend bankbestand IBAN: NL01 (3)",
         {"1|NL01"},
         "",
         ""},
        {"three accounts",
         {{"IBAN", "A | B | C"}, {"transactions", "9"}},
         "Geopend bankbestand IBAN: A | B | C (9)",
         {"1|A ", "1| B ", "1| C"},
         "",
         ""},
        {"count without accounts",
         {{"transactions", "5"}},
         "Geopend bankbestand IBAN:  (5)",
         {},
         "",
         ""},
        {"no facts", {}, "geen bankbestand geopend", {}, "", ""},
        {"markup stays text",
         {{"IBAN", "<b>NL01</b>"}, {"transactions", "1"}},
         "Geopend bankbestand IBAN: <b>NL01</b> (1)",
         {"1|<b>NL01</b>"},
         "",
         ""},
    };
    Hoofdscherm *w = start();
    for (const Case &c : cases) {
        // Leftovers of an earlier data set. The filter has to survive the refresh, while the start
        // date has to be replaced, also by an empty text when the new data set has no StartDate.
        DECLenFUNCT::sMainFilter = "AND StmtIBAN = 'X'";
        DECLenFUNCT::sStartDATE = "old";
        testsupport::MakeStatementDatabase(dataFile(), c.facts);
        w->updateFileOpen();
        EXPECT_EQ(line(w), c.line) << c.name;
        // With its automatic text format a QLabel would render "<b>NL01</b>" as bold text and hide
        // the tags. Plain text shows an account exactly as it is stored.
        EXPECT_EQ(w->LBcurrentFile()->textFormat(), Qt::PlainText) << c.name;
        EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN, c.accounts) << c.name;
        EXPECT_EQ(DECLenFUNCT::sStartDATE, c.start) << c.name;
        EXPECT_EQ(DECLenFUNCT::sEndDATE, c.end) << c.name;
        EXPECT_EQ(DECLenFUNCT::sMainFilter, "AND StmtIBAN = 'X'") << c.name;
    }

    // Without a statement database only the line changes.
    loadTwoAccounts();
    // This refresh loads the two accounts. The one after the removal finds no file and changes the
    // line alone, so the two choices and the start date from here are still there.
    w->updateFileOpen();
    fs::remove(dataFile());
    w->updateFileOpen();
    EXPECT_EQ(line(w), "geen bankbestand geopend");
    EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN.size(), 2u);
    EXPECT_EQ(DECLenFUNCT::sStartDATE, "2024-01-01");
}

TEST_F(MainWindowCommands, SummaryOfManyAccountsWrapsAndKeepsTheCount)
{
    Hoofdscherm *w = start();
    QLabel *label = w->LBcurrentFile();
    // Measures the text wrapped at the label's width with no limit on the height, then compares
    // both with the label. The width counts too: word wrap does not break inside a word, so one
    // very long account would stick out sideways.
    auto fitsTheLabel = [&](const QString &text) {
        QRect r = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), INT_MAX),
                                                    Qt::TextWordWrap, text);
        return r.width() <= label->width() && r.height() <= label->height();
    };
    const std::string five = "NL91ABNA0417164300 | NL20INGB0001234567 | NL39RABO0300065264 | "
                             "BE68539007547034 | DE89370400440532013000";
    const std::string nine = five + " | FR1420041010050500013M02606 | NL02TRIO0123456789 | "
                                    "NL44KNAB0255555555 | LU280019400644750000";
    struct Case
    {
        const char *name;
        std::string accounts;
        bool cut;
    };
    // The five accounts fit as they are and the nine do not. The last case is a single word of
    // over 67 million characters, which has no blank to wrap or cut at.
    const Case cases[] = {{"five accounts", five, false},
                          {"nine accounts", nine, true},
                          {"one account of 64 MB", "NL" + std::string(64 << 20, '7'), true}};
    for (const Case &c : cases) {
        testsupport::MakeStatementDatabase(dataFile(),
                                           {{"IBAN", c.accounts}, {"transactions", "128734"}});
        w->updateFileOpen();
        const std::string shown = line(w);
        EXPECT_TRUE(label->wordWrap()) << c.name;
        EXPECT_TRUE(platform::StartsWith(shown, "Geopend bankbestand IBAN: NL91") ||
                    platform::StartsWith(shown, "Geopend bankbestand IBAN: NL77"))
            << c.name;
        // The count stands behind the accounts, so a plain cut at the end would lose it. The
        // accounts are shortened instead, and the ellipsis comes just before " (128734)".
        EXPECT_TRUE(platform::EndsWith(shown, c.cut ? "\u2026 (128734)" : " (128734)"))
            << c.name << ": " << shown;
        if (!c.cut) {
            EXPECT_EQ(shown, "Geopend bankbestand IBAN: " + five + " (128734)");
        }
        EXPECT_TRUE(fitsTheLabel(label->text())) << c.name << ": " << shown;
        // Only what shows is cut: the account choices keep the stored values.
        const std::vector<std::string> pieces = platform::Split(c.accounts, "|");
        // The number of pieces is asserted first, because back() on an empty list of choices is
        // undefined.
        ASSERT_EQ(DECLenFUNCT::sFILTERoptionsIBAN.size(), pieces.size()) << c.name;
        // Compared inside EXPECT_TRUE, so that a failure prints the name of the case and not an
        // account of 64 MB.
        EXPECT_TRUE(DECLenFUNCT::sFILTERoptionsIBAN.back() == "1|" + pieces.back()) << c.name;
    }
}

TEST_F(MainWindowCommands, SummaryUpgradesAFileOfAnEarlierVersion)
{
    Hoofdscherm *w = start();
    {
        // The block closes this connection before the window opens the same file.
        platform::Database db(dataFile());
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.Execute("CREATE TABLE Generiek (veld TEXT, info TEXT)");
        db.Execute("CREATE TABLE Balansen (StmtIBAN TEXT)");
        // This table has no InstdAmt column. That the column exists at the end of the test shows
        // that the refresh added it.
        db.Execute("CREATE TABLE Transactions (StmtIBAN TEXT, Amt REAL)");
        db.Execute("INSERT INTO Generiek VALUES ('IBAN', 'NL09'), ('transactions', '0')");
    }
    w->updateFileOpen();
    EXPECT_EQ(line(w), "Geopend bankbestand IBAN: NL09 (0)");
    EXPECT_TRUE(CAMTMT940::bBestaatKOLOM("Transactions", "InstdAmt"));
}

TEST_F(MainWindowCommands, DeleteAsksFirstAndTakesTheSideFiles)
{
    Hoofdscherm *w = start();
    // Before any data set exists the button must do nothing. If it asked here, the count of one
    // question further down would be off as well.
    w->PBdeleteDB()->click();
    EXPECT_TRUE(shown().questions.empty()) << "no database, no question";

    loadTwoAccounts();
    w->updateFileOpen();
    // Deleting the data set must leave the filter alone. This value is looked for again after the
    // delete.
    DECLenFUNCT::sMainFilter = "AND 1";
    shown().questionAnswers = {false};
    w->PBdeleteDB()->click();
    ASSERT_EQ(shown().questions.size(), 1u);
    EXPECT_EQ(shown().questions[0], "Weet u zeker dat u de database wilt verwijderen ?");
    EXPECT_TRUE(fs::exists(dataFile())) << "Cancel keeps it";

    // SQLite keeps a rollback journal and a write-ahead log under these names beside the database.
    // One that stayed behind could be taken for part of the next data set, which gets the same
    // file name, so the delete has to take them along.
    platform::WriteFileBytes(dataFolder() / "data.sqlite-journal", "j");
    platform::WriteFileBytes(dataFolder() / "data.sqlite-wal", "w");
    shown().questionAnswers = {true};
    w->PBdeleteDB()->click();
    for (const char *f : {"data.sqlite", "data.sqlite-journal", "data.sqlite-wal"})
        EXPECT_FALSE(fs::exists(dataFolder() / f)) << f;
    // The settings are not part of the data set and outlive it.
    EXPECT_TRUE(fs::exists(settingsFile()));
    EXPECT_EQ(line(w), "geen bankbestand geopend");
    EXPECT_EQ(DECLenFUNCT::sMainFilter, "AND 1");
    EXPECT_TRUE(shown().messages.empty());

    // A side file that cannot go (here a folder that is not empty) is reported.
    loadTwoAccounts();
    // A folder with something in it cannot be removed as a file can, whatever rights the test runs
    // with, so the failure is certain to happen.
    fs::create_directories(dataFolder() / "data.sqlite-wal" / "inside");
    shown().questionAnswers = {true};
    w->PBdeleteDB()->click();
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_EQ(shown().messages[0].text, "De database kon niet worden verwijderd.");
    // Puts the name back in order, so that no folder stands where SQLite may want its log.
    fs::remove_all(dataFolder() / "data.sqlite-wal");
}

TEST_F(MainWindowCommands, ExportThenImportGivesTheSameDataSet)
{
    Hoofdscherm *w = start();
    loadTwoAccounts();
    w->updateFileOpen();
    const std::string summary = line(w);
    fs::path target = outside("bewaard.ZRV");
    // The target exists already, so the export has to replace the old content as a whole. The
    // comparison of bytes below would show any rest of it.
    platform::WriteFileBytes(target, "an older export");
    shown().saveAnswers = {target};
    w->MexportDatabase()->trigger();
    ASSERT_TRUE(shown().messages.empty());
    EXPECT_EQ(platform::ReadFileBytes(target), platform::ReadFileBytes(dataFile()));
    // What is remembered is the folder of the chosen file, not the file. Import keeps its own
    // folder under OpenFolder.
    EXPECT_EQ(stored("SaveFolder"), target.parent_path().string());
    ASSERT_EQ(shown().saveSuggestions.size(), 1u);
    EXPECT_EQ(shown().saveSuggestions[0], "Export database");

    // Another data set, then the export comes back in.
    testsupport::MakeStatementDatabase(dataFile(), {{"IBAN", "NL99"}, {"transactions", "1"}});
    w->updateFileOpen();
    // Makes sure that the line really changed. Otherwise the summary would match after the import
    // even if the import did nothing.
    ASSERT_NE(line(w), summary);
    // The outer list holds one answer for each dialog, the inner list the files chosen in that
    // dialog.
    shown().openAnswers = {{target}};
    w->MimportDatabase()->trigger();
    EXPECT_TRUE(shown().messages.empty());
    EXPECT_EQ(line(w), summary);
    // The import refreshes the window by itself: the choices are those of the exported set again,
    // without a call of updateFileOpen here.
    EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN,
              (std::vector<std::string>{"1|NL01ABNA0001 ", "1| NL02INGB0002"}));
    EXPECT_EQ(stored("OpenFolder"), target.parent_path().string());
    EXPECT_TRUE(fs::exists(target)) << "the chosen file stays";
}

TEST_F(MainWindowCommands, ImportRefusesAFileThatIsNoStatementDatabase)
{
    Hoofdscherm *w = start();
    loadTwoAccounts();
    w->updateFileOpen();
    // The bytes are compared as well as the line, since a refused import could touch the file
    // without changing what the summary shows.
    const std::string before = platform::ReadFileBytes(dataFile());
    fs::path text = outside("notities.ZRV");
    platform::WriteFileBytes(text, "Boodschappen: melk, brood\n");
    shown().openAnswers = {{text}};
    w->MimportDatabase()->trigger();
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_NE(shown().messages[0].text.find("geen Saldivo database"), std::string::npos);
    EXPECT_EQ(platform::ReadFileBytes(dataFile()), before);
    EXPECT_EQ(line(w), "Geopend bankbestand IBAN: NL01ABNA0001 | NL02INGB0002 (1234)");

    // Cancelled: nothing changes, the folder setting included.
    shown().messages.clear();
    // The refused import used up the only scripted answer, so the next dialog ends as cancelled.
    // The folder is read as the first import left it, set or not, and must stay the same.
    std::optional<std::string> folder = stored("OpenFolder");
    w->MimportDatabase()->trigger();
    EXPECT_TRUE(shown().messages.empty());
    EXPECT_EQ(stored("OpenFolder"), folder);
}

TEST_F(MainWindowCommands, CraftedImportsAreRefusedAndTheNextStartShowsTheOldSet)
{
    Hoofdscherm *w = start();
    loadTwoAccounts();
    w->updateFileOpen();
    const std::string summary = line(w);
    const std::string before = platform::ReadFileBytes(dataFile());
    for (const auto &c : testsupport::CraftedDatabases()) {
        // The list also holds databases that are not to be refused. This test is about the others
        // only.
        if (!c.refused)
            continue;
        fs::path file = outside("crafted.ZRV");
        // Every case uses the same path, so what the case before it made is cleared away first.
        fs::remove(file);
        c.make(file);
        shown().messages.clear();
        shown().openAnswers = {{file}};
        w->MimportDatabase()->trigger();
        ASSERT_EQ(shown().messages.size(), 1u) << c.name;
        EXPECT_NE(shown().messages[0].text.find("De geladen gegevens blijven behouden"),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(line(w), summary) << c.name;
        // A comparison in EXPECT_TRUE keeps two whole database files out of the failure message.
        EXPECT_TRUE(platform::ReadFileBytes(dataFile()) == before) << c.name;
        // The next start reads the same data set.
        w = start();
        EXPECT_EQ(line(w), summary) << c.name;
        // Reads the count from the data set itself, so the check does not rest on the text of the
        // label alone.
        EXPECT_EQ(CAMTMT940::sGetBANKalgemeen("transactions"), "1234") << c.name;
    }
}

TEST_F(MainWindowCommands, ExportWithoutADataSetSaysSo)
{
    Hoofdscherm *w = start();
    fs::path target = outside("leeg.ZRV");
    shown().saveAnswers = {target};
    w->MexportDatabase()->trigger();
    // The dialog comes before the check for a data set: it was shown once, as the start folder
    // below proves, and the message followed the choice. A failed export stores no folder.
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(stored("SaveFolder"), std::nullopt);
    // Documents is where the dialog starts without a stored folder.
    ASSERT_EQ(shown().startFolders.size(), 1u);
    EXPECT_EQ(shown().startFolders[0], platform::SpecialFolder::Documents().Path());

    // A copy that cannot be written is reported too.
    loadTwoAccounts();
    shown().messages.clear();
    // Only the folder "outside" is made; "missing" and "sub" do not exist, so the copy has nowhere
    // to go.
    shown().saveAnswers = {outside("missing") / "sub" / "x.ZRV"};
    w->MexportDatabase()->trigger();
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_NE(shown().messages[0].text.find("niet worden ge"), std::string::npos)
        << shown().messages[0].text;
}

TEST_F(MainWindowCommands, BankDialectItemsKeepExactlyOneCheck)
{
    Hoofdscherm *w = start();
    QAction *items[] = {w->MICAMT053B01(), w->MICAMT053B02(), w->MICAMT053B03()};
    // The order covers a change, the same item twice, a step back, and an end on 2 for the restart
    // below. The repeat matters most: triggering a checkable action normally flips its mark, so
    // choosing 3 again could leave no bank checked.
    for (int n : {2, 3, 3, 1, 2}) {
        items[n - 1]->trigger();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items[i]->isChecked(), i == n - 1) << "after " << n;
        // Items count from 0 and banks from 1, so n = 3 triggers items[2] and must give 3 here and
        // "3" in the settings.
        EXPECT_EQ(DECLenFUNCT::iBankSELECTED.load(), n);
        EXPECT_EQ(stored("CAMT053EXPORT"), std::to_string(n));
    }
    // The next start restores it.
    w = start();
    EXPECT_TRUE(w->MICAMT053B02()->isChecked());
}

TEST_F(MainWindowCommands, AboutWindowOpensOnceWithoutBlocking)
{
    Hoofdscherm *w = start();
    w->MIinfoshow()->trigger();
    info *about = info::Existing();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // The trigger has returned with the window on screen and no modal widget active, so the main
    // window stays usable. A second trigger must find this same window and not make another.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    w->MIinfoshow()->trigger();
    EXPECT_EQ(info::Existing(), about);
    EXPECT_EQ(about->LBhead()->text().toStdString(), "Saldivo Analyser 1.3");
}

TEST_F(MainWindowCommands, SwapButtonShowsTheSwapWindowModallyThenRefreshes)
{
    Hoofdscherm *w = start();
    testsupport::MakeStatementDatabase(dataFile(), {{"IBAN", "NL01FIRST"}, {"transactions", "2"}});
    // Puts the NL01FIRST set among the swap files by way of the window itself. After that the data
    // file is replaced by NL02, so that choosing the first row gives a visible change.
    SWAPwindow *setup = SWAPwindow::Instance();
    setup->PBaddSWAP()->click();
    setup->close();
    ASSERT_TRUE(testsupport::WaitUntil([] { return SWAPwindow::Existing() == nullptr; }));
    testsupport::MakeStatementDatabase(dataFile(), {{"IBAN", "NL02"}, {"transactions", "1"}});
    w->updateFileOpen();

    bool modal = false;
    // The click on PBswap does not return while the swap window is open, so the script has to be
    // queued before it. It runs once the window's own event loop is going.
    QTimer::singleShot(0, [&] {
        auto *s = qobject_cast<SWAPwindow *>(QApplication::activeModalWidget());
        if (!s)
            return;
        // Set only when the active modal widget is a swap window, so this flag is the proof that
        // it opened modally.
        modal = true;
        s->LBswapFiles()->setCurrentItem(s->LBswapFiles()->topLevelItem(0));
        s->PBchooseSWAP()->click();
    });
    // Never hang the run when the script above did not reach the window.
    QTimer::singleShot(3000, [] {
        if (SWAPwindow *s = SWAPwindow::Existing())
            s->reject();
    });
    w->PBswap()->click();
    EXPECT_TRUE(modal);
    EXPECT_EQ(line(w), "Geopend bankbestand IBAN: NL01FIRST (2)");
    testsupport::WaitUntil([] { return SWAPwindow::Existing() == nullptr; });

    // Closing it without a choice refreshes too.
    testsupport::MakeStatementDatabase(dataFile(), {{"IBAN", "NL03"}, {"transactions", "4"}});
    QTimer::singleShot(0, [] {
        if (auto *s = qobject_cast<SWAPwindow *>(QApplication::activeModalWidget()))
            s->PBannuleren()->click();
    });
    w->PBswap()->click();
    EXPECT_EQ(line(w), "Geopend bankbestand IBAN: NL03 (4)");
}

// Choosing a large copy shows the status window from its start, with Cancel;
// a Cancel leaves the loaded data set as it was and nothing beside it, and
// the swap window stays; left to run, the copy becomes the data set.
TEST_F(MainWindowCommands, ChoosingACopyShowsTheStatusWindowAndCancelKeepsTheLoadedSet)
{
    Hoofdscherm *w = start();
    // A copy whose check and rows take a second or more, ten times what a
    // Cancel pressed at the first sight of the window takes to land.
    testsupport::MakeStatementDatabase(dataFile(),
                                       {{"IBAN", "NL01LARGE"}, {"transactions", "300000"}});
    {
        platform::Database db(dataFile());
        ASSERT_TRUE(db.Connect());
        // The recursive query counts from 1 to 300000 and adds one transaction for each number.
        // The summary takes its count from the stored fact above, which is why that is set to the
        // same number.
        ASSERT_TRUE(db.Execute(
            "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 300000) "
            "INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, Ustrd, PartyNm) "
            "SELECT 'NL01LARGE', '2024-01-01', x, 'CRDT', 'omschrijving ' || x, 'partij ' || x "
            "FROM k"));
    }
    // Stores the large set as a swap file before the small one takes its place as the loaded set.
    SWAPwindow *setup = SWAPwindow::Instance();
    setup->PBaddSWAP()->click();
    setup->close();
    ASSERT_TRUE(testsupport::WaitUntil([] { return SWAPwindow::Existing() == nullptr; }));
    testsupport::MakeStatementDatabase(dataFile(), {{"IBAN", "NL02SMALL"}, {"transactions", "3"}});
    w->updateFileOpen();
    // A hash is enough to see a change, and a mismatch prints two numbers instead of a binary
    // file.
    const size_t loaded = std::hash<std::string>()(platform::ReadFileBytes(dataFile()));
    // The names in the data folder, without going into subfolders. Comparing them before and after
    // shows a half-made copy or a side file that a Cancel left behind.
    auto folderNames = [] {
        std::set<std::string> names;
        for (const auto &e : fs::directory_iterator(dataFolder()))
            names.insert(e.path().filename().string());
        return names;
    };
    const std::set<std::string> before = folderNames();

    // The cancelled round has to come first: it needs the small set still loaded, and the second
    // round replaces that set.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "left to run");
        bool chose = false, statusShown = false, swapStayed = false;
        QTimer driver;
        // A small state machine that looks at the top modal window every 5 ms: it chooses the copy
        // in the swap window, then meets the status window, then perhaps the swap window again.
        // The flags make each step happen once, however many ticks see the same window.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *top = QApplication::activeModalWidget();
            if (auto *status = qobject_cast<WindowSTATUSgeneral *>(top);
                status && status->isVisible() && !statusShown) {
                statusShown = true;
                EXPECT_TRUE(status->PushButton1()->isVisible());
                if (cancel)
                    status->PushButton1()->click();
            } else if (auto *swap = qobject_cast<SWAPwindow *>(top); swap && swap->isVisible()) {
                if (!chose) {
                    chose = true;
                    swap->LBswapFiles()->setCurrentItem(swap->LBswapFiles()->topLevelItem(0));
                    // From the event loop: this timer does not fire inside its own call.
                    QTimer::singleShot(0, swap->PBchooseSWAP(), &QPushButton::click);
                } else {
                    // Back in the swap window after the status window.
                    swapStayed = true;
                    swap->PBannuleren()->click();
                }
            }
        });
        driver.start(5);
        // Never hang the run when the script above did not reach a window.
        QTimer::singleShot(60000, [] {
            if (WindowSTATUSgeneral *s = WindowSTATUSgeneral::Existing())
                s->PushButton1()->click();
            if (SWAPwindow *s = SWAPwindow::Existing())
                s->reject();
        });
        w->PBswap()->click();
        // The driver is stopped before the flags are judged, so no later tick can change them or
        // click in a window.
        driver.stop();
        testsupport::WaitUntil([] { return SWAPwindow::Existing() == nullptr; });
        EXPECT_TRUE(chose);
        EXPECT_TRUE(statusShown);
        // After a Cancel the swap window comes back. When the copy is left to run it closes by
        // itself, so the flag has to stay false.
        EXPECT_EQ(swapStayed, cancel);
        if (cancel) {
            EXPECT_EQ(std::hash<std::string>()(platform::ReadFileBytes(dataFile())), loaded);
            EXPECT_EQ(folderNames(), before);
            EXPECT_EQ(line(w), "Geopend bankbestand IBAN: NL02SMALL (3)");
        } else {
            EXPECT_EQ(line(w), "Geopend bankbestand IBAN: NL01LARGE (300000)");
        }
    }
}

TEST_F(MainWindowCommands, OpenImportsTwoAccountsAndShowsTheirSummary)
{
    // The timings are static and would stay in force for later tests, so each test that shortens
    // them resets them once its imports are done.
    StatusBANK::SetTimings(10, 10, 10);
    Hoofdscherm *w = start();
    shown().openAnswers = {{fs::path(SALDIVO_FIXTURES) / "shell" / "two-accounts.053.xml"}};
    // The click returns only after the import has ended, so the summary can be read on the next
    // line without a wait.
    w->PBopen()->click();
    StatusBANK::ResetTimings();
    EXPECT_EQ(line(w), "Geopend bankbestand IBAN: NL11TEST0000000011 | NL22TEST0000000022 (3)");
    EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN,
              (std::vector<std::string>{"1|NL11TEST0000000011 ", "1| NL22TEST0000000022"}));
    EXPECT_EQ(DECLenFUNCT::sStartDATE, "2024-01-03");
    EXPECT_EQ(DECLenFUNCT::sEndDATE, "2024-02-10");

    // A cancelled dialog still refreshes: the account choices are all selected again.
    DECLenFUNCT::sFILTERoptionsIBAN[0][0] = '0';
    w->PBopen()->click();
    EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN[0], "1|NL11TEST0000000011 ");
}

// An import of files that bring a statement again always ends with the box
// that names them, import after import, also when the loaded set's list is
// still being prepared from the import before.
TEST_F(MainWindowCommands, EveryImportOfRepeatedStatementsEndsWithItsBox)
{
    StatusBANK::SetTimings(10, 10, 10);
    Hoofdscherm *w = start();
    const std::string xml =
        platform::ReadFileBytes(fs::path(SALDIVO_FIXTURES) / "shell" / "two-accounts.053.xml");
    const fs::path first = outside("eerste.053.xml");
    platform::WriteFileBytes(first, xml);
    std::vector<fs::path> fourteen;
    // Numbering from 101 to 114 gives all names the same length, so sorting by name and by number
    // gives the same order.
    for (int k = 1; k <= 14; ++k) {
        fourteen.push_back(outside("herhaald-" + std::to_string(100 + k) + ".053.xml"));
        platform::WriteFileBytes(fourteen.back(), xml);
    }
    int boxes = 0;
    // Whether the list is still being prepared when the second import starts depends on timing, so
    // one round could pass by luck. Eight rounds also show that no import spoils the next.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        shown().messages.clear();
        shown().openAnswers = {{first}};
        w->PBopen()->click();
        // One dialog with fourteen files, against one dialog with one file above. There is
        // deliberately no WaitForPreparedList between the two imports, since their overlap is what
        // is tested.
        shown().openAnswers = {fourteen};
        w->PBopen()->click();
        const bool box =
            std::any_of(shown().messages.begin(), shown().messages.end(),
                        [](const testsupport::ScriptedDialogs::Shown &m) {
                            // The files are all the same, so thirteen of the fourteen only repeat
                            // the first. With two statements a file, one for each account, that
                            // makes 13 x 2 = 26.
                            return m.text.find("26 afschriften stonden al") != std::string::npos;
                        });
        EXPECT_TRUE(box) << (shown().messages.empty() ? std::string("no message")
                                                      : shown().messages.back().text);
        boxes += box;
    }
    EXPECT_EQ(boxes, 8);
    StatusBANK::ResetTimings();
}

TEST_F(MainWindowCommands, AnImportThatGivesNoRowsKeepsTheLoadedDataSet)
{
    StatusBANK::SetTimings(10, 10, 10);
    Hoofdscherm *w = start();
    const fs::path good = fs::path(SALDIVO_FIXTURES) / "shell" / "two-accounts.053.xml";
    shown().openAnswers = {{good}};
    w->PBopen()->click();
    const std::string loaded = line(w);
    ASSERT_EQ(loaded, "Geopend bankbestand IBAN: NL11TEST0000000011 | NL22TEST0000000022 (3)");
    // The transaction list's index is made after an import, on a thread of its own.
    Fendrix::WaitForPreparedList();
    // Read only after the wait: an index still being built would change the file later, and the
    // comparisons below would fail without any fault of the import.
    const std::string before = platform::ReadFileBytes(dataFile());

    // Patched copies of the good file: cut off in the middle, and without entries.
    const std::string xml = platform::ReadFileBytes(good);
    const fs::path broken = outside("broken.053.xml"), empty = outside("no-entries.053.xml");
    // The tag itself takes 6 of the 40 characters, so the text stops 34 characters into the first
    // entry. None of the open elements is closed, so it is not well-formed XML.
    platform::WriteFileBytes(broken, xml.substr(0, xml.find("<Ntry>") + 40));
    std::string withoutEntries = xml;
    // Takes out the first entry that is left until there are none. The 7 is the length of the
    // closing tag: with an entry at 100 and its closing tag at 500, 500 + 7 - 100 = 407 characters
    // go. The rest stays well-formed.
    for (size_t at; (at = withoutEntries.find("<Ntry>")) != std::string::npos;)
        withoutEntries.erase(at, withoutEntries.find("</Ntry>", at) + 7 - at);
    platform::WriteFileBytes(empty, withoutEntries);

    for (const fs::path &file : {broken, empty}) {
        shown().openAnswers = {{file}};
        bool errorShown = false;
        QTimer closer;
        // Looks through all top-level windows, not just the active modal one, and closes the error
        // window while the click on PBopen is still being handled.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<WindowError *>(top); e && e->isVisible()) {
                    errorShown = true;
                    e->PBok_Action();
                }
        });
        closer.start(5);
        w->PBopen()->click();
        // The two files fail in different ways: the broken one brings up the error window, the one
        // without entries does not. The loaded set has to survive both.
        EXPECT_EQ(errorShown, file == broken) << file;
        EXPECT_EQ(line(w), loaded) << file;
        EXPECT_EQ(platform::ReadFileBytes(dataFile()), before) << file;
        EXPECT_EQ(DECLenFUNCT::sStartDATE, "2024-01-03") << file;
    }
    StatusBANK::ResetTimings();
}

TEST_F(MainWindowCommands, ExportUsesTheCheckedFormat)
{
    Hoofdscherm *w = start();
    const std::pair<QRadioButton *, const char *> cases[] = {
        {w->RBexportOFX(), "ofx"}, {w->RBexportMT940(), "txt"}, {w->RBexportHTML(), "htm"}};
    for (const auto &[button, extension] : cases) {
        // The export takes its format from the radio button alone. With no answer scripted the
        // dialog counts as cancelled, so the file types it offered are all there is to look at.
        button->setChecked(true);
        shown().fileTypes.clear();
        w->PBexport()->click(); // cancelled in the dialog
        ASSERT_EQ(shown().fileTypes.size(), 1u) << extension;
        // Both levels are asserted before the first file type is indexed. It must carry exactly
        // the one extension of the checked format.
        ASSERT_FALSE(shown().fileTypes[0].empty()) << extension;
        EXPECT_EQ(shown().fileTypes[0][0].extensions, std::vector<std::string>{extension});
    }
}

TEST_F(MainWindowCommands, ExportWithExcelCheckedWritesTheWorkbook)
{
    StatusBANK::SetTimings(10, 10, 10);
    // A global like the timings, put back to 1000 after the export so that later tests run with
    // the usual pause.
    writers::iExcelQueryPauseMs = 0;
    // The builder writes the data file before the window is started, so the folder has to be made
    // here.
    fs::create_directories(dataFolder());
    // Rows without an account and statement number need no opening balance.
    testsupport::StatementDbBuilder db(dataFile());
    db.Transactions({"BookgDt", "Amt", "CdtDbtInd", "NtryRef"},
                    {{"2024-01-02", "10.00", "CRDT", "r1"}, {"2024-01-03", "4.50", "DBIT", "r2"}});
    db.Summarize();
    Hoofdscherm *w = start();
    w->RBexportExcel()->setChecked(true);
    // The workbook gets a folder of its own, so that the count at the end can show that nothing
    // but the workbook was left there.
    const fs::path target = dataFolder().parent_path() / "export-excel" / "mutaties.xlsx";
    fs::create_directories(target.parent_path());
    shown().saveAnswers.push_back(target);
    w->PBexport()->click();
    StatusBANK::ResetTimings();
    writers::iExcelQueryPauseMs = 1000;
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    ASSERT_TRUE(fs::exists(target));
    // An xlsx file is a zip archive, and those begin with the letters PK. This tells a real
    // workbook from an empty or plain text file.
    EXPECT_EQ(platform::ReadFileHead(target, 2), "PK");
    EXPECT_EQ(CAMTMT940::iBANKcurrent.load(), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(MainWindowCommands, LanguageSwitchRewordsTheSummary)
{
    Hoofdscherm *w = start();
    loadTwoAccounts();
    w->updateFileOpen();
    // Deselects the second account. The language switch goes through the same refresh as the other
    // commands, so the mark is 1 again afterwards, while the accounts and the count in the line
    // stay the same.
    DECLenFUNCT::sFILTERoptionsIBAN[1][0] = '0';
    w->BBtaal()->click();
    EXPECT_EQ(line(w), "Opened bank file IBAN: NL01ABNA0001 | NL02INGB0002 (1234)");
    EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN[1], "1| NL02INGB0002");
}

TEST_F(MainWindowCommands, StartUpCheckShowsANewerVersionOnce)
{
    testsupport::LocalHttpServer server;
    // The version comes before the bar and the news after it. The characters "/n" stand for a line
    // break, so the window must show "Sneller" and "Beter" on two lines. The about window says
    // 1.3, so 1.4 counts as newer.
    server.SetReply(testsupport::LocalHttpServer::Reply(200, "1.4|Sneller/nBeter"));
    // Copied into a string because setenv may make the pointer from getenv invalid. The variable
    // has to be set before this test, since a string cannot be made from a null pointer.
    std::string keep = std::getenv(WebAddresses::kUpdateURLEnv);
    // Has to come before start(), because the check for a newer version belongs to the start of
    // the window.
    setenv(WebAddresses::kUpdateURLEnv, server.Url("/update/Saldivo.txt").c_str(), 1);
    Hoofdscherm *w = start();
    bool shownNotice = testsupport::WaitUntil(
        [] { return Updatebeschikbaar::Existing() && Updatebeschikbaar::Existing()->isVisible(); },
        5000);
    // Put back before the assertion, which leaves the test when it fails. Otherwise later tests
    // would ask a server that no longer exists.
    setenv(WebAddresses::kUpdateURLEnv, keep.c_str(), 1);
    ASSERT_TRUE(shownNotice);
    EXPECT_FALSE(w->TimerUpdate()->isActive()) << "the result is reported once";
    EXPECT_EQ(Updatebeschikbaar::Existing()->TAupdate()->toPlainText().toStdString(),
              "Sneller\nBeter");
    // One start makes one request, so the check is not repeated while the notice is open.
    EXPECT_EQ(server.Requests().size(), 1u);
    Updatebeschikbaar::Existing()->close();
    testsupport::WaitUntil([] { return Updatebeschikbaar::Existing() == nullptr; });
}
