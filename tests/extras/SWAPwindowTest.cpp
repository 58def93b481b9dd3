/*
 * Drives the window that stores, chooses and deletes copies of the loaded data set, through its
 * own buttons, list and name field. Storing writes a .swap file and a row in the settings,
 * choosing puts a copy back over data.sqlite and closes the window, and a refused choice leaves
 * both the window and the data set as they were. Messages go to a scripted dialog guard, so tests
 * count and read them instead of waiting for a click. The window is a single instance, and a test
 * that reopens it first waits for the old one to be gone.
 */
#include "extras/SWAPwindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LanguageTexts.h"
#include "shared/SettingsStore.h"
#include "support/DataFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/Wait.h"

namespace fs = std::filesystem;

namespace {

// Starts a test with an empty data folder and no stored copies. The texts and the settings
// connection are static and outlive a test, so they are reset both before and after it.
class SwapWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DECLenFUNCT::ResetToInitialValues();
        SettingsStore::ResetConnection();
        folder = testsupport::UseFreshDataFolder("swapwindow");
        data = folder / "data.sqlite";
    }
    void TearDown() override
    {
        if (SWAPwindow *w = SWAPwindow::Existing())
            w->close();
        testsupport::WaitUntil([] { return SWAPwindow::Existing() == nullptr; }, 10000);
        DECLenFUNCT::ResetToInitialValues();
        SettingsStore::ResetConnection();
    }
    // Returns the rows as "code,name,period", in list order. The fourth column is left out of the
    // comparison.
    static std::vector<std::string> rows(SWAPwindow *w)
    {
        std::vector<std::string> out;
        QTreeWidget *list = w->LBswapFiles();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *it = list->topLevelItem(i);
            out.push_back((it->text(0) + "," + it->text(1) + "," + it->text(2)).toStdString());
        }
        return out;
    }
    // Makes the row with this code current, as a click would. If no row has the code, the
    // selection stays as it was.
    static void select(SWAPwindow *w, const QString &code)
    {
        QTreeWidget *list = w->LBswapFiles();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == code)
                list->setCurrentItem(list->topLevelItem(i));
    }
    static SWAPwindow *open()
    {
        SWAPwindow *w = SWAPwindow::Instance();
        w->show();
        return w;
    }
    // Looks the window up before touching the pointer, because choosing a copy may already have
    // closed and destroyed it.
    static void closeAndWait(SWAPwindow *w)
    {
        if (w && SWAPwindow::Existing())
            w->close();
        testsupport::WaitUntil([] { return SWAPwindow::Existing() == nullptr; }, 10000);
    }
    fs::path folder, data;
    // As a member it lives until after TearDown, so a message shown while the window closes is
    // still caught.
    testsupport::ScriptedDialogsGuard dialogs;
};

} // namespace

TEST_F(SwapWindow, StoreTwoChooseTheFirstDeleteOne)
{
    testsupport::MakeStatementDatabase(
        data, {{"IBAN", "NL01FIRST"}, {"StartDate", "2024-01-01"}, {"EndDate", "2024-02-29"}});
    SWAPwindow *w = open();
    EXPECT_TRUE(w->isModal());
    ASSERT_EQ(w->LBswapFiles()->columnCount(), 4);
    EXPECT_EQ(w->LBswapFiles()->headerItem()->text(0).toStdString(), "ID");
    EXPECT_TRUE(rows(w).empty());
    // The name field starts with the IBAN of the loaded data set.
    EXPECT_EQ(w->TFnaam()->text().toStdString(), "NL01FIRST");
    w->PBaddSWAP()->click();

    // The data set changes while the window stays open, so the test types the new name itself.
    // This set has no start or end date, which leaves a bare "/" as its period.
    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL02SECOND"}});
    w->TFnaam()->setText("NL02SECOND");
    w->PBaddSWAP()->click();
    // A code is the first four usable characters of the name plus a number: "NL01FIRST" gives NL01
    // and 01.
    EXPECT_EQ(rows(w), (std::vector<std::string>{"NL0101,NL01FIRST,2024-01-01/2024-02-29",
                                                 "NL0201,NL02SECOND,/"}));
    EXPECT_TRUE(dialogs->messages.empty());

    select(w, "NL0101");
    w->PBchooseSWAP()->click();
    testsupport::WaitUntil([] { return SWAPwindow::Existing() == nullptr; }, 10000);
    EXPECT_EQ(SWAPwindow::Existing(), nullptr) << "choosing closes the window";
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "NL01FIRST");

    w = open();
    EXPECT_EQ(w->TFnaam()->text().toStdString(), "NL01FIRST");
    select(w, "NL0201");
    w->PBdeleteSWAP()->click();
    EXPECT_EQ(rows(w), (std::vector<std::string>{"NL0101,NL01FIRST,2024-01-01/2024-02-29"}));
    EXPECT_FALSE(fs::exists(folder / "NL0201.swap"));
    EXPECT_TRUE(fs::exists(folder / "NL0101.swap"));
    // Deleting leaves no row selected, so a second click cannot delete a neighbour. The two clicks
    // that follow rely on this.
    EXPECT_TRUE(w->LBswapFiles()->selectedItems().isEmpty());
    // Without a selected row, choose and delete do nothing.
    w->PBchooseSWAP()->click();
    w->PBdeleteSWAP()->click();
    EXPECT_EQ(rows(w).size(), 1u);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SwapWindow, PathLikeNameStoresInsideTheDataFolder)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "NL01"}});
    SWAPwindow *w = open();
    w->TFnaam()->setText("/etc/x");
    w->PBaddSWAP()->click();
    // The slashes are dropped and the letters raised for the code, giving ETCX and 01, while the
    // list keeps the name as typed.
    EXPECT_EQ(rows(w), (std::vector<std::string>{"ETCX01,/etc/x,/"}));
    EXPECT_TRUE(fs::is_regular_file(folder / "ETCX01.swap"));
    EXPECT_FALSE(fs::exists("/etc/x.swap"));
}

TEST_F(SwapWindow, MissingCopyAndMissingDataSet)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "KEEP"}});
    SWAPwindow *w = open();
    w->TFnaam()->setText("weg");
    w->PBaddSWAP()->click();
    // The file goes while its row is still listed. "weg" has three letters, so its code is padded
    // to WEG0 before the number 01.
    fs::remove(folder / "WEG001.swap");
    select(w, "WEG001");
    w->PBchooseSWAP()->click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "Bestand is niet meer aanwezig!");
    // The failed choice itself removes the dead row from the list; no delete is needed.
    EXPECT_TRUE(rows(w).empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "KEEP");
    closeAndWait(w);

    // Without a data set there is nothing to store, and the window says so.
    fs::remove(data);
    dialogs->messages.clear();
    w = open();
    EXPECT_EQ(w->TFnaam()->text().toStdString(), "geen auditfile geopend");
    w->PBaddSWAP()->click();
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(rows(w).empty());
}

TEST_F(SwapWindow, ACopyThatIsNoDatabaseIsRefused)
{
    testsupport::MakeStatementDatabase(data, {{"IBAN", "KEEP"}});
    SWAPwindow *w = open();
    w->PBaddSWAP()->click();
    // The row and the file both exist, so this reaches the check of the contents and not the one
    // for a missing file.
    platform::WriteFileBytes(folder / "KEEP01.swap", "beschadigd");
    select(w, "KEEP01");
    w->PBchooseSWAP()->click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(testsupport::FactOf(data, "IBAN"), "KEEP");
}

TEST_F(SwapWindow, CentresOnTheMainWindowButNeverAboveOrLeftOfTheScreen)
{
    QWidget main;
    QWidget *previous = platform::MainWindow();
    platform::SetMainWindow(&main);
    const struct
    {
        // The window is wider apart from the main window's left edge by 27 and starts 13 above its
        // top. From (-300, -300) that would be (-273, -313), so both are raised to 0; from (-10,
        // 400) it is (17, 387), which needs no correction.
        QPoint mainAt, expected;
    } cases[] = {{{100, 100}, {127, 87}}, {{-300, -300}, {0, 0}}, {{-10, 400}, {17, 387}}};
    for (const auto &c : cases) {
        main.setGeometry(QRect(c.mainAt, QSize(740, 516)));
        SWAPwindow *w = open();
        EXPECT_EQ(w->pos(), c.expected) << c.mainAt.x() << "," << c.mainAt.y();
        closeAndWait(w);
    }
    // Put back before the local widget goes out of scope, so the program is not left with a main
    // window that no longer exists.
    platform::SetMainWindow(previous);
}

// The window's messages come from the language table in each language.
TEST_F(SwapWindow, MessagesSpeakTheInterfaceLanguage)
{
    const fs::path table = fs::path(SALDIVO_BINARY_DIR) / "resources" / "Language.db";
    if (!fs::exists(table))
        GTEST_SKIP() << "the language table is built by target resources";
    const std::pair<const char *, const char *> languages[] = {
        {"NL", "Bestand is niet meer aanwezig!"},
        {"EN", "The file is no longer there!"},
        {"DE", "Die Datei ist nicht mehr vorhanden!"},
        {"FR", "Le fichier n'est plus présent !"},
    };
    testsupport::MakeStatementDatabase(data, {{"IBAN", "KEEP"}});
    for (const auto &[code, missing] : languages) {
        SCOPED_TRACE(code);
        LanguageTexts::LanguageDatabase db;
        ASSERT_TRUE(db.Open(table));
        // The table is filled before the window opens, so window and messages both speak this
        // language.
        ASSERT_TRUE(db.ReadTexts(code, DECLenFUNCT::sTeksten));
        dialogs->messages.clear();
        SWAPwindow *w = open();
        // The failed choice of the round before dropped its row, so the number is free again and
        // the code is WEG001 in every language.
        w->TFnaam()->setText("weg");
        w->PBaddSWAP()->click();
        fs::remove(folder / "WEG001.swap");
        select(w, "WEG001");
        w->PBchooseSWAP()->click();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, missing);
        closeAndWait(w);
    }
}
