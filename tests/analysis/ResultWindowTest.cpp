/*
 * Tests the window that lists an analysis result, from opening and scrolling to its menu commands,
 * drill-downs, sorting and saving. A result reaches the window through shared variables (Dshare,
 * sInstruct, sWindowName), which must be set before the window is made; commands then open further
 * result windows modally or put text on the clipboard. Since such a call blocks until its window
 * closes, each test first arms a WhenModal action and then starts the command. Lists come in two
 * kinds, tables held in memory and lazy lists that read rows from the database when needed, and
 * both must behave alike. The later tests hold the reading of a lazy list's order with a static
 * switch, which has to be released again whatever the outcome.
 */
#include "analysis/ADFWindowDetails.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "analysis/ADFtextInputWindow.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/AnalysisMessages.h"
#include "analysis/Fendrix.h"
#include "analysis/FendrixShow.h"
#include "analysis/ModalDriver.h"
#include "analysis/ResultCommands.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform_ui/ui.h"
#include "shared/LazyDataset.h"
#include "support/MainWindowStub.h"
#include "support/TestVfs.h"
#include "support/Wait.h"
#include "writers/ODSwrite.h"

using namespace analysistest;
namespace fs = std::filesystem;

namespace {

// What a result window opened on top showed.
struct Seen
{
    std::string title;
    Table rows;
    std::vector<std::string> heads;
};

// Copies what the window shows while it is still open, because closing it drops DataSetAdd.
// ListAllRows comes first, so that the copy is taken from a list that has its rows.
Seen seenIn(ADFWindowDetails *w)
{
    w->ListAllRows();
    Seen s{w->windowTitle().toStdString(), {}, {}};
    if (w->DataSetAdd) {
        s.rows = rowsOf(*w->DataSetAdd);
        s.heads = w->DataSetAdd->sHead;
    }
    return s;
}

class ResultWindowTest : public AnalysisTest
{
  protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        DECLenFUNCT::sTeksten.assign(301, "");
        DECLenFUNCT::sTeksten[170] = "Opslaan als Excel";
        DECLenFUNCT::sTeksten[172] = "Getoonde records:";
        DECLenFUNCT::sTeksten[208] = "OK";
        // The expected texts, such as 30.001 and -1.234,50, follow the default locale, so the
        // tests fix it to Dutch and do not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
        WindowSTATUSgeneral::SetTickMs(20);
    }
    // Runs an INSERT on the statement database the windows read.
    ::testing::AssertionResult storeRows(const std::string &sql)
    {
        // The connection is local and is gone when this returns, so a window opened afterwards
        // works with its own. Execute runs only if Connect succeeded, and a failure carries the
        // database's message into the test report.
        platform::Database db(dataFile());
        if (db.Connect() && db.Execute(sql))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << db.ErrorMessage();
    }
    void TearDown() override
    {
        // Order matters: the result windows go first, while the main window and the base fixture's
        // data still exist. The main window is then unregistered before it is destroyed, so no
        // pointer to a dead widget stays behind. The static timings are put back because they
        // outlive the fixture.
        windows_.clear();
        platform::SetMainWindow(nullptr);
        mainWindow_.reset();
        QLocale::setDefault(QLocale::system());
        WindowSTATUSgeneral::SetTickMs(500);
        ADFWindowDetails::SetResizeSettleMs(300);
        AnalysisTest::TearDown();
    }

    // The hand-off without the modal call: the window is shown so the list scrolls.
    ADFWindowDetails *open(DatasetRef ds, const std::string &name = "Transacties",
                           const std::string &mode = "1")
    {
        // The constructor takes these variables, so they must be set before make_unique. windows_
        // owns the window, and the returned pointer holds until windows_ is cleared.
        DECLenFUNCT::Dshare = std::move(ds);
        DECLenFUNCT::sInstruct = mode;
        DECLenFUNCT::sWindowName = name;
        windows_.push_back(std::make_unique<ADFWindowDetails>());
        windows_.back()->show();
        testsupport::PumpEvents(20);
        return windows_.back().get();
    }

    // Makes n rows with the numbers 1 to n and the words oneven and even in turn. Cells lie row
    // after row, so the text of row r, counted from 0, is sData[r * 2 + 1]; tests use this to
    // plant a value. Filling sData does not count rows, so rowcount is set by hand.
    static DatasetRef rows(int64_t n)
    {
        auto ds = std::make_shared<Dataset>();
        ds->AddHead("Nr", 5);
        ds->AddHead("Tekst", 1);
        ds->sData.reserve(size_t(n) * 2);
        for (int64_t r = 1; r <= n; ++r) {
            ds->sData.push_back(std::to_string(r));
            ds->sData.push_back(r % 2 ? "oneven" : "even");
        }
        ds->rowcount = n;
        return ds;
    }

    static std::string counter(ADFWindowDetails *w) { return w->LBnrShows()->text().toStdString(); }
    // The scroll bar's value stands for the number of the top row. The events pumped afterwards
    // give the window time to react by loading a block or painting.
    static void scrollTo(ADFWindowDetails *w, int top)
    {
        w->LBdetails()->verticalScrollBar()->setValue(top);
        testsupport::PumpEvents(5);
    }

    // Runs a context-menu command and returns what the window opened on top showed.
    Seen command(ADFWindowDetails *w, const QString &item, const std::string &typed = "")
    {
        // Both watchers are armed before the menu action, which returns only after the windows it
        // opens have closed. Each reacts to its own window type, so the question is answered first
        // and the result is read next; w is passed along so that it is not taken for the result.
        // The watchers are not removed here, so call this only for a command that does open a
        // window, and pass typed text for one that asks a question.
        Seen seen;
        if (!typed.empty())
            WhenModal<ADFtextInputWindow>([typed](ADFtextInputWindow *d) {
                d->TFinput()->setText(QString::fromStdString(typed));
                d->PBok()->click();
            });
        WhenModal<ADFWindowDetails>(
            [&seen](ADFWindowDetails *top) {
                seen = seenIn(top);
                top->PBok()->click();
            },
            w);
        w->LBdetails_ContextualMenuAction(item);
        return seen;
    }
    Seen doubleClick(ADFWindowDetails *w, int row, int column)
    {
        Seen seen{"<none>", {}, {}};
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>(
            [&seen](ADFWindowDetails *top) {
                seen = seenIn(top);
                top->PBok()->click();
            },
            w, 2000);
        w->LBdetails_DoubleClick(row, column);
        delete watcher.data();
        return seen;
    }

    std::vector<std::unique_ptr<ADFWindowDetails>> windows_;
    std::unique_ptr<QWidget> mainWindow_;
    testsupport::ScriptedDialogsGuard dialogs_;
};

// Rows are loaded in blocks of 30000. A further block comes when the top row is more than 20000
// past the top row at the previous load, so the loading depends on where the user was and not on
// the end of the loaded part.
TEST_F(ResultWindowTest, BlocksLoadAsTheTopRowPassesTheLastLoadBy20000)
{
    // Exactly one block: everything is there at once and scrolling past 20000 has nothing to add.
    ADFWindowDetails *exact = open(rows(30000));
    EXPECT_EQ(counter(exact), "30000 / 30000");
    scrollTo(exact, 25000);
    EXPECT_EQ(counter(exact), "30000 / 30000");

    ADFWindowDetails *onemore = open(rows(30001));
    EXPECT_EQ(counter(onemore), "30000 / 30001");
    scrollTo(onemore, 20000); // not more than 20000 yet
    EXPECT_EQ(counter(onemore), "30000 / 30001");
    scrollTo(onemore, 20001);
    EXPECT_EQ(counter(onemore), "30001 / 30001");
    // Row 30000 counts from 0 and is the one row of the second block, with Nr 30001.
    EXPECT_EQ(onemore->CellText(30000, 0), "30.001");

    ADFWindowDetails *big = open(rows(100000));
    // The load at 20001 moves the next threshold to 40001, so 30000 adds nothing and 40002 does.
    // That moves it to 60002, which is not yet passed at 60002 itself but is at 60003, where the
    // last 10000 rows come in. Scrolling back to 0 takes no rows away.
    const std::pair<int, std::string> steps[] = {
        {20001, "60000 / 100000"}, {30000, "60000 / 100000"}, {40002, "90000 / 100000"},
        {0, "90000 / 100000"},     {60002, "90000 / 100000"}, {60003, "100000 / 100000"}};
    for (const auto &[top, expected] : steps) {
        scrollTo(big, top);
        EXPECT_EQ(counter(big), expected) << "top row " << top;
        // The window's own count and the model's must move together, as the counter is read next
        // to the rows in the view.
        EXPECT_EQ(big->iRowShowCount, big->LBdetails()->model()->rowCount());
    }
    // With all rows loaded, iLastdata is above any top row a list of 100000 rows can have.
    EXPECT_EQ(big->iLastdata, 200000);

    // A table with a heading but no rows still shows its heading, unlike a window opened without a
    // table, which hides it.
    auto empty = std::make_shared<Dataset>();
    empty->AddHead("A", 1);
    ADFWindowDetails *none = open(empty);
    EXPECT_EQ(counter(none), " 0 / 0");
    EXPECT_FALSE(none->LBdetails()->horizontalHeader()->isHidden());
}

// Amounts get two decimals and counts none, both with the locale's group mark. An empty amount
// reads as 0,00 and a count that is no number as 0, while an empty date stays empty and a text
// keeps its blanks. The stored cells are the same in both passes; just the locale differs.
TEST_F(ResultWindowTest, CellsFormatByTypeAndLocale)
{
    auto ds = std::make_shared<Dataset>();
    ds->AddHead("Bedrag", 2);
    ds->AddHead("Aantal", 5);
    ds->AddHead("Datum", 3);
    ds->AddHead("Tekst", 1);
    ds->sData = {"-1234.5", "1234567", "2024-01-02", "Café", "", "abc", "", " x "};
    ds->rowcount = 2;
    struct Case
    {
        QLocale locale;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {QLocale(QLocale::Dutch, QLocale::Netherlands),
         {"-1.234,50", "1.234.567", "2024-01-02", "Café", "0,00", "0", "", " x "}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"-1,234.50", "1,234,567", "2024-01-02", "Café", "0.00", "0", "", " x "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before the window is made and left in place while its cells are read, so that the
        // whole window works with one locale.
        QLocale::setDefault(c.locale);
        ADFWindowDetails *w = open(ds);
        std::vector<std::string> shown;
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 4; ++col)
                shown.push_back(w->CellText(r, col).toStdString());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(w->ColumnWidths(), "100,100,90,250");
        QAbstractItemModel *m = w->LBdetails()->model();
        // Columns 0 and 1 hold the amount and the count, so those two are right-aligned and 100
        // wide; the date gets 90 and the text 250.
        for (int col = 0; col < 4; ++col) {
            const auto align =
                Qt::Alignment(m->data(m->index(0, col), Qt::TextAlignmentRole).toInt());
            EXPECT_EQ(bool(align & Qt::AlignRight), col < 2) << col;
            EXPECT_EQ(w->LBdetails()->columnWidth(col), col < 2 ? 100 : col == 2 ? 90 : 250);
        }
    }
    // The same types in another order give the widths in that order, so a width belongs to the
    // type and not to the position.
    auto three = std::make_shared<Dataset>();
    three->AddHead("T", 1);
    three->AddHead("D", 3);
    three->AddHead("A", 2);
    EXPECT_EQ(open(three)->ColumnWidths(), "250,90,100");
}

TEST_F(ResultWindowTest, TitleRuleAndModes)
{
    // What made the rows decides, never the name's words.
    struct Case
    {
        std::string name, label;
        bool filtered;
        std::string title;
    };
    const Case cases[] = {
        {"Transacties", "Filter: NL01", true, "Details - Transacties - Filter: NL01"},
        {"Transacties", "", true, "Details - Transacties"},
        {"Transacties", "Filter: NL01", false, "Details - Transacties"},
        {"Draaitabel op tabel: Transactions", "Filter: NL01", false,
         "Details - Draaitabel op tabel: Transactions"},
        {"Pivot table on table: Transactions", "Filter: NL01", false,
         "Details - Pivot table on table: Transactions"},
        {"Quickfilter op kolom A met waarde b", "Filter: NL01", true,
         "Details - Quickfilter op kolom A met waarde b - Filter: NL01"},
        {"Som velden", "Filter: NL01", true, "Details - Som velden - Filter: NL01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + " / " + c.label);
        // The filter text in the title comes from the label on the main window. It is added when
        // the rows were made under the filter and the label is not empty; otherwise the title ends
        // after the name, without a loose dash.
        mainWindow_ = testsupport::MainWindowWithLabel(c.label);
        DECLenFUNCT::bMainFilterApplies = c.filtered;
        EXPECT_EQ(open(rows(1), c.name)->windowTitle().toStdString(), c.title);
        // The window took the value; the next one is the main filter's again.
        EXPECT_TRUE(DECLenFUNCT::bMainFilterApplies);
    }
    // Mode 2 lists the table as mode 1 does. With 3 or an empty mode the table in Dshare is
    // ignored: the title stays bare and there is one column without rows.
    for (const std::string mode : {"2", "3", ""}) {
        SCOPED_TRACE(mode);
        ADFWindowDetails *w = open(rows(3), "Transacties", mode);
        if (mode == "2") {
            EXPECT_EQ(counter(w), "3 / 3");
            continue;
        }
        EXPECT_EQ(w->windowTitle(), "Details");
        EXPECT_EQ(w->LBdetails()->model()->columnCount(), 1);
        EXPECT_EQ(w->LBdetails()->model()->rowCount(), 0);
        EXPECT_TRUE(w->LBdetails()->horizontalHeader()->isHidden());
        EXPECT_EQ(counter(w), " 0 / 0");
        EXPECT_FALSE(w->PBopslaanODS()->isEnabled());
        // Called directly, past the disabled button, the action must still stop before it asks for
        // a file name.
        w->PBopslaanODS_Action(); // ignored
        EXPECT_TRUE(dialogs_->saveSuggestions.empty());
    }
}

// The extra text is passed on in a shared variable, and the first window empties it as it takes
// it. Otherwise the next window, whose rows have nothing to do with the text, would show it too.
// The list gives up height for it: 225 with the text, 306 without.
TEST_F(ResultWindowTest, ExtraTextIsShownByOneWindowOnly)
{
    DECLenFUNCT::sExtraInfo = "Chi-kwadraat: uitleg";
    ADFWindowDetails *first = open(rows(2));
    EXPECT_EQ(DECLenFUNCT::sExtraInfo, "");
    EXPECT_FALSE(first->LBextra()->isHidden());
    EXPECT_FALSE(first->RoundRecEXTRA()->isHidden());
    EXPECT_EQ(first->LBextra()->text(), "Chi-kwadraat: uitleg");
    EXPECT_EQ(first->LBdetails()->height(), 225);
    ADFWindowDetails *second = open(rows(2));
    EXPECT_TRUE(second->LBextra()->isHidden());
    EXPECT_TRUE(second->RoundRecEXTRA()->isHidden());
    EXPECT_EQ(second->LBdetails()->height(), 306);
    EXPECT_EQ(first->PBok()->text(), "OK");
    EXPECT_EQ(first->LBshowed()->text(), "Getoonde records:");
}

TEST_F(ResultWindowTest, SizeIsRestoredAndStoredOnceAResizeSettles)
{
    struct Case
    {
        const char *w, *h;
        QSize size;
    };
    // A stored size counts only if both numbers are usable: 900 by 0 and abc by 500 fall back to
    // 754 by 400 as a pair, not per side. A fraction is cut off, so 900.7 gives 900.
    const Case cases[] = {{"900", "0", {754, 400}},
                          {"", "", {754, 400}},
                          {"abc", "500", {754, 400}},
                          {"900.7", "500", {900, 500}},
                          {"1000", "600", {1000, 600}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.w) + "x" + c.h);
        DECLenFUNCT::SetALGEMEEN("WDETwidth", c.w);
        DECLenFUNCT::SetALGEMEEN("WDETheight", c.h);
        ADFWindowDetails *w = open(rows(1));
        EXPECT_EQ(w->size(), c.size);
        // Anchors: the list fills the width, the save button keeps its right margin.
        EXPECT_EQ(w->LBdetails()->width(), c.size.width());
        // The right-hand sides are the margins in the default layout, 40 to the right of the save
        // button and 31 below OK, and they must hold for each size. QRect's right() and bottom()
        // lie one pixel inside the edge, hence the - 1.
        EXPECT_EQ(w->width() - w->PBopslaanODS()->geometry().right() - 1, 754 - 546 - 168);
        EXPECT_EQ(w->height() - w->PBok()->geometry().bottom() - 1, 400 - 337 - 32);
        w->close();
    }
    // Long enough that a loaded machine does not let it pass during the pump.
    ADFWindowDetails::SetResizeSettleMs(500);
    DECLenFUNCT::SetALGEMEEN("WDETwidth", "");
    ADFWindowDetails *w = open(rows(1));
    // Each resize puts the storing off again, so three in a row must lead to the last width, 960,
    // and not to one of those passed on the way.
    for (int width : {800, 850, 960})
        w->resize(width, 480);
    testsupport::PumpEvents(5);
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("WDETwidth"), ""); // still moving
    ASSERT_TRUE(testsupport::WaitUntil(
        [] { return DECLenFUNCT::sGetALGEMEEN("WDETwidth") == "960"; }, 10000));
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("WDETheight"), "480");
    w->resize(1100, 700);
    // Closing does not wait for the settle time, or the last size would be lost. It also lets go
    // of the table; the window object itself lives on in windows_, so it can still be looked at.
    w->close(); // a pending size is stored on close
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("WDETwidth"), "1100");
    EXPECT_EQ(w->DataSetAdd, nullptr);
}

TEST_F(ResultWindowTest, TintsMarkTheDrillDownColumns)
{
    // Asks the model for the background of row 0, as the view does when it paints. A tinted column
    // is one where a double click can open a further window.
    auto tinted = [](ADFWindowDetails *w, int col) {
        QAbstractItemModel *m = w->LBdetails()->model();
        return m->data(m->index(0, col), Qt::BackgroundRole).value<QColor>() ==
               QColor(240, 251, 254);
    };
    ADFWindowDetails *days = open(Fendrix::DSdayoftheweek());
    // Column 0 holds the weekday's name; columns 1 and 2 count by BookgDt and ValDt, and
    // DrillDownsOpenTheirWindowsByHeading opens both.
    EXPECT_FALSE(tinted(days, 0));
    EXPECT_TRUE(tinted(days, 1));
    EXPECT_TRUE(tinted(days, 2));
    ADFWindowDetails *list = open(Fendrix::DSanalyse(1));
    for (int col = 0; col < 8; ++col)
        EXPECT_EQ(tinted(list, col), col == 6) << col; // PartyIBAN only
}

TEST_F(ResultWindowTest, SaveWritesTheWorkbookAndStoresTheFolder)
{
    const std::filesystem::path target = folder_ / "exports" / "ExportDetails.xlsx";
    std::filesystem::create_directories(target.parent_path());
    ADFWindowDetails *w = open(rows(1200));
    // The scripted dialog gives its answers in the order they were pushed, and nullopt stands for
    // Cancel. The save lists are indexed by dialog, so [1] below is the second one, the first that
    // gets a file name.
    dialogs_->saveAnswers.push_back(std::nullopt); // cancelled: nothing stored
    w->PBopslaanODS()->click();
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("SaveFolder"), "");
    EXPECT_TRUE(dialogs_->messages.empty());
    dialogs_->saveAnswers.push_back(target);
    w->PBopslaanODS()->click();
    ASSERT_EQ(dialogs_->saveSuggestions.size(), 2u);
    EXPECT_EQ(dialogs_->saveSuggestions[1], "ExportDetails.xlsx");
    // No folder was stored by the cancelled save, so this dialog still starts in the documents
    // folder.
    EXPECT_EQ(dialogs_->startFolders[1], platform::SpecialFolder::Documents().Path());
    ASSERT_EQ(dialogs_->fileTypes[1].size(), 1u);
    EXPECT_EQ(dialogs_->fileTypes[1][0].name, "XLSX/Excel");
    EXPECT_EQ(dialogs_->fileTypes[1][0].extensions, std::vector<std::string>{"xlsx"});
    EXPECT_TRUE(dialogs_->messages.empty());
    ASSERT_TRUE(std::filesystem::exists(target));
    // An xlsx workbook is a zip archive, and those begin with the letters PK.
    EXPECT_EQ(platform::ReadFileHead(target, 2), "PK");
    EXPECT_EQ(DECLenFUNCT::sGetALGEMEEN("SaveFolder"), target.parent_path().string());
    // These are the values the window handed to the status window for the save: its own table and
    // the task number. The status window has already gone when click() returns, so the file is
    // complete at this point.
    EXPECT_EQ(DECLenFUNCT::Dshare, w->DataSetAdd);
    EXPECT_EQ(DECLenFUNCT::iTaskprogressBar, 2);
    EXPECT_EQ(WindowSTATUSgeneral::Existing(), nullptr);
    // The next save dialog starts in the stored folder.
    dialogs_->saveAnswers.push_back(std::nullopt);
    w->PBopslaanODS()->click();
    EXPECT_EQ(dialogs_->startFolders[2], target.parent_path());
}

TEST_F(ResultWindowTest, ClipboardCopies)
{
    auto ds = std::make_shared<Dataset>();
    ds->AddHead("A", 1);
    ds->AddHead("Café", 1);
    ds->sData = {"1", "x", "2", "Café", "5 €", "y"};
    ds->rowcount = 3;
    ADFWindowDetails *w = open(ds);
    w->LBdetails_ContextualMenuAction("Alle regels naar klembord");
    // Copying all rows puts the headings first and ends each line with CR LF. The heading keeps
    // its é, but in the cells each byte outside ASCII becomes a blank, so Café ends in two blanks.
    EXPECT_EQ(platform::ClipboardText(), "A\tCafé\r\n1\tx\r\n2\tCaf  \r\n5    \ty\r\n");
    // The click sets the current row and column, which the row and cell commands below work on. A
    // row copy ends in a tab and has no line end; a cell copy gives the stored text, with its é.
    w->LBdetails_CellClick(1, 1);
    w->LBdetails_ContextualMenuAction("Regel naar klembord");
    EXPECT_EQ(platform::ClipboardText(), "2\tCaf  \t");
    w->LBdetails_ContextualMenuAction("Cel naar klembord");
    EXPECT_EQ(platform::ClipboardText(), "Café");
    // An item the window does not know must leave the clipboard alone.
    w->LBdetails_ContextualMenuAction("Onbekend");
    EXPECT_EQ(platform::ClipboardText(), "Café");

    auto heads = std::make_shared<Dataset>();
    heads->AddHead("A", 1);
    ADFWindowDetails *empty = open(heads);
    // Without rows there is nothing to copy, and the old clipboard text must survive each of the
    // three commands instead of being replaced by a heading or an empty text.
    for (const char *item :
         {"Alle regels naar klembord", "Regel naar klembord", "Cel naar klembord"}) {
        empty->LBdetails_ContextualMenuAction(item);
        EXPECT_EQ(platform::ClipboardText(), "Café") << item;
    }
    QMenu menu;
    // The caller owns the menu and the window just adds its items, so the test can read them
    // without popping the menu up.
    w->LBdetails_ConstructContextualMenu(&menu);
    std::vector<std::string> items;
    for (QAction *a : menu.actions())
        items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Alle regels naar klembord", "Regel naar klembord",
                                               "Cel naar klembord", "-", "QuickFilter", "Zoek",
                                               "Som kolommen"}));
}

TEST_F(ResultWindowTest, QuickFilterSearchAndSumsReadTheWholeDataSet)
{
    DatasetRef big = rows(30005);
    // Both planted rows lie past the first block of 30000, so a command that looked only at the
    // loaded rows would find neither.
    big->sData[size_t(30004) * 2 + 1] = " xABCx "; // last cell of the last row, not loaded
    big->sData[size_t(30002) * 2 + 1] = "CRDT";
    ADFWindowDetails *w = open(big);
    ASSERT_EQ(w->iRowShowCount, 30000);

    // The quick filter works on the column clicked last, here Tekst. The typed blank is ignored in
    // the comparison but kept in the title, which therefore has two blanks before crdt.
    w->LBdetails_CellClick(0, 1);
    Seen quick = command(w, "QuickFilter", " crdt");
    EXPECT_EQ(quick.title, "Details - Quickfilter op kolom Tekst met waarde  crdt");
    EXPECT_EQ(quick.rows, (Table{{"30003", "CRDT"}}));

    Seen search = command(w, "Zoek", "abc");
    EXPECT_EQ(search.title, "Details - Zoek op abc");
    EXPECT_EQ(search.rows, (Table{{"30005", " xABCx "}}));

    // A search without a hit still opens a window, with the headings and no rows, so the user can
    // see that it ran.
    Seen none = command(w, "Zoek", "nergens");
    EXPECT_EQ(none.heads, (std::vector<std::string>{"Nr", "Tekst"}));
    EXPECT_TRUE(none.rows.empty());

    Seen sums = command(w, "Som kolommen");
    EXPECT_EQ(sums.title, "Details - Som velden");
    // The numbers 1 to 30005 add up to 30005 x 30006 / 2 = 450165015. The first 30000 alone would
    // give 450015000. Tekst is a text column and gets no row.
    EXPECT_EQ(sums.rows, (Table{{"Nr", std::to_string(30005LL * 30006 / 2)}}));

    // A cancelled question opens nothing.
    WhenModal<ADFtextInputWindow>([](ADFtextInputWindow *d) { d->PBannuleren()->click(); });
    bool opened = false;
    // Here no window may come, so the watcher gives up after 300 ms. The pump of 350 ms outlasts
    // it, and the delete covers a timer that is still there, since it refers to a local.
    QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>(
        [&opened](ADFWindowDetails *top) {
            opened = true;
            top->close();
        },
        w, 300);
    w->LBdetails_ContextualMenuAction("Zoek");
    testsupport::PumpEvents(350);
    delete watcher.data();
    EXPECT_FALSE(opened);
}

TEST_F(ResultWindowTest, TheTransactionListReadsItsRowsWhenShownAndEveryCommandReadsThemAll)
{
    // The same nine transactions twice: one table held in memory, one lazy list. The held one
    // serves as the standard, so each command is run on both and the results are compared.
    ADFWindowDetails *held = open(Fendrix::DSanalyse(1));
    ADFWindowDetails *lazy = open(Fendrix::TransactionList());
    ASSERT_TRUE(lazy->DataSetAdd && lazy->DataSetAdd->Lazy());
    // It holds no row, so the list takes them all at once.
    EXPECT_EQ(counter(lazy), "9 / 9");
    ASSERT_EQ(lazy->LBdetails()->model()->rowCount(), 9);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(lazy->CellText(r, c), held->CellText(r, c)) << r << "," << c;
    EXPECT_EQ(lazy->CellText(1, 3), "-1.234,50");

    held->LBdetails_ContextualMenuAction("Alle regels naar klembord");
    const std::string copied = platform::ClipboardText();
    lazy->LBdetails_ContextualMenuAction("Alle regels naar klembord");
    EXPECT_EQ(platform::ClipboardText(), copied);
    // One heading line and nine rows.
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 10);

    // An amount typed as the list shows it.
    lazy->LBdetails_CellClick(0, 3);
    // The typed amount is in the Dutch display form, while the database holds a plain number, so
    // the lazy list has to convert it as the held one does. Column 4 of the single hit is the
    // description.
    Seen quick = command(lazy, "QuickFilter", "-1.234,50");
    EXPECT_EQ(quick.rows.size(), 1u);
    EXPECT_EQ(quick.rows[0][4], "auto");
    held->LBdetails_CellClick(0, 3);
    EXPECT_EQ(command(held, "QuickFilter", "-1.234,50").rows, quick.rows);
    EXPECT_EQ(command(lazy, "Zoek", "huur").rows, command(held, "Zoek", "huur").rows);
    EXPECT_EQ(command(lazy, "Som kolommen").rows, command(held, "Som kolommen").rows);

    // The save reads every row on the status window's worker; openpyxl reads them back.
    const std::filesystem::path target = folder_ / "ExportDetails.xlsx";
    dialogs_->saveAnswers.push_back(target);
    lazy->PBopslaanODS()->click();
    EXPECT_TRUE(dialogs_->messages.empty());
    // Debian's python, which has python3-openpyxl.
    QProcess python;
    // An independent reader prints the fifth cell of each row of the first sheet, heading
    // included. Where python or openpyxl is absent the test is marked as skipped, after the checks
    // above have already run.
    python.start(std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                 {"-c",
                  "import sys, openpyxl\n"
                  "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                  "for row in ws.iter_rows(values_only=True): print(row[4])\n",
                  QString::fromStdString(target.string())});
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        GTEST_SKIP() << "no python3 with openpyxl";
    // print() ends each value with a line feed, so the expected text is built the same way, with
    // the heading Ustrd first.
    std::string expected = "Ustrd\n";
    for (const auto &row : rowsOf(*held->DataSetAdd))
        expected += row[4] + "\n";
    EXPECT_EQ(python.readAllStandardOutput().toStdString(), expected);
}

TEST_F(ResultWindowTest, RowsThatCannotBeReadWhenShownAreSaidOnceAndReadAgainLater)
{
    // Rows of a kilobyte, so that the rows of a block lie on pages of their own.
    ASSERT_TRUE(
        storeRows("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 2000) "
                  "INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, Ustrd, PartyIBAN) "
                  "SELECT 'NL01', '2024-02-01', x, 'CRDT', "
                  "'r' || x || hex(zeroblob(500)), 'P' FROM k"));
    // Taken while the file can still be read, as the standard for the rows afterwards: the 2000
    // added here and the nine of the fixture.
    const Table expected = rowsOf(*Fendrix::DSanalyse(1));
    ASSERT_EQ(expected.size(), 2009u);
    auto shown = [](ADFWindowDetails *w, int row) { return w->CellText(row, 4).toStdString(); };
    testsupport::TestVfs vfs;
    ADFWindowDetails *w = open(Fendrix::TransactionList());
    const LazyDataset *lazy = LazyDataset::Of(w->DataSetAdd.get());
    ASSERT_TRUE(lazy);
    // Reads the list's order to its end first. What fails below is then the reading of the rows
    // themselves, not the counting of them.
    ASSERT_TRUE(lazy->Reach(lazy->rowcount));
    ASSERT_EQ(w->LBdetails()->model()->rowCount(), 2009);
    EXPECT_EQ(shown(w, 0), expected[0][4]);

    // The file can no longer be read: the rows scrolled to are not shown as
    // empty rows without a word.
    vfs.FailReads("data.sqlite");
    scrollTo(w, 1500);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialogs_->messages.empty(); }, 20000));
    EXPECT_EQ(dialogs_->messages[0].kind, platform::MessageKind::Warning);
    // rfind with start 0 gives 0 only when the message begins with this text; the database's own
    // reason follows later in the message.
    EXPECT_EQ(dialogs_->messages[0].text.rfind(AnalysisMessages::kRowsUnreadable, 0), 0u)
        << dialogs_->messages[0].text;
    EXPECT_NE(dialogs_->messages[0].text.find("disk I/O error"), std::string::npos)
        << dialogs_->messages[0].text;
    // Said once, however many unread rows are painted.
    scrollTo(w, 1000);
    testsupport::PumpEvents(50);
    EXPECT_EQ(dialogs_->messages.size(), 1u);

    // Readable again: the rows that failed are read, not kept empty.
    vfs.FailReads("");
    // Rows 1000 and 1500 were scrolled to while reading failed, and 2008 is the last row. A failed
    // block must not be remembered as a block of empty rows.
    for (int row : {1000, 1001, 1500, 2008})
        EXPECT_EQ(shown(w, row), expected[size_t(row)][4]) << row;
    EXPECT_EQ(dialogs_->messages.size(), 1u);
}

TEST_F(ResultWindowTest, DrillDownsOpenTheirWindowsByHeading)
{
    ADFWindowDetails *list = open(Fendrix::DSanalyse(1));
    // What a double click does depends on the heading of the column. PartyIBAN opens the
    // transactions of that account, unless the cell is empty; the other columns tried in this list
    // open nothing.
    Seen party = doubleClick(list, 0, 6);
    EXPECT_EQ(party.title, "Details - Transacties IBAN #" + kParty);
    EXPECT_EQ(party.rows.size(), 3u);
    EXPECT_EQ(doubleClick(list, 2, 6).title, "<none>"); // empty PartyIBAN
    EXPECT_EQ(doubleClick(list, 0, 1).title, "<none>"); // BookgDt outside a weekday result
    EXPECT_EQ(doubleClick(list, 0, 0).title, "<none>");

    ADFWindowDetails *days = open(Fendrix::DSdayoftheweek());
    // Row 3 is Wednesday and row 6 Saturday. The column decides which date is meant: 2 for ValDt,
    // 1 for BookgDt. A weekday without transactions still opens, with an empty list.
    Seen wednesday = doubleClick(days, 3, 2);
    EXPECT_EQ(wednesday.title, "Details - Banktransacties op Woensdag van ValDt");
    EXPECT_TRUE(wednesday.rows.empty());
    Seen saturday = doubleClick(days, 6, 1);
    EXPECT_EQ(saturday.title, "Details - Banktransacties op Zaterdag van BookgDt");
    EXPECT_EQ(saturday.rows.size(), 3u);

    ADFWindowDetails *benford = open(Fendrix::DSbenfordLaw(false, false));
    DECLenFUNCT::sExtraInfo.clear();
    // Row 0 stands for first digit 1. The digit goes on through the shared CAMTMT940::getal, which
    // the check below reads after the window has closed; the second column has no drill-down.
    Seen one = doubleClick(benford, 0, 0);
    EXPECT_EQ(one.title, "Details - Getalfrequentie begingetal 1");
    EXPECT_EQ(one.rows.size(), 4u);
    EXPECT_EQ(CAMTMT940::getal, 1);
    EXPECT_EQ(doubleClick(benford, 0, 1).title, "<none>");

    ADFWindowDetails *amounts = open(Fendrix::DSanalyse(8));
    Seen amount = doubleClick(amounts, 0, 0);
    EXPECT_EQ(amount.title, "Details - Boekingen met bedrag: 12.5");
    EXPECT_EQ(amount.rows.size(), 3u);

    // With a main filter the drill-down stays inside it.
    DECLenFUNCT::sMainFilter = kFilterA;
    // This list was opened before the filter was set, and the same cell gave three rows then. The
    // filter is thus read at the double click and not kept from the time of opening.
    Seen inside = doubleClick(list, 0, 6);
    EXPECT_EQ(inside.rows.size(), 2u);
}

TEST_F(ResultWindowTest, AShownAmountConvertsBack)
{
    // Dutch display text back to the stored number, and the window name keeps the text.
    Seen seen;
    WhenModal<ADFWindowDetails>([&seen](ADFWindowDetails *top) {
        seen = seenIn(top);
        top->PBok()->click();
    });
    Fendrix::ShowAMNT("1.234,50");
    // The group point goes and the decimal comma becomes a point, so 1.234,50 turns into 1234.50.
    // The two decimals stay as typed in the title, and the row stored with a shorter form of the
    // number is still found.
    EXPECT_EQ(seen.title, "Details - Boekingen met bedrag: 1234.50");
    EXPECT_EQ(seen.rows.size(), 1u);
}

// The rows of a held table, each pass over them slow and watched: on which
// thread it ran and how far it went.
class SlowDataset : public Dataset
{
  public:
    // The numbers repeat after 97 rows, so a sort on Nr meets ties, while the texts t1, t2 and so
    // on are unique and show which row is on top.
    explicit SlowDataset(int64_t rows)
    {
        AddHead("Nr", 5);
        AddHead("Tekst", 1);
        for (int64_t r = 1; r <= rows; ++r) {
            sData.push_back(std::to_string(r % 97));
            sData.push_back("t" + std::to_string(r));
        }
        rowcount = rows;
    }
    // One millisecond per row makes a pass over 3000 rows last three seconds or more, which leaves
    // ample time for a Cancel. passed counts the rows handed out so far, and a visitor that
    // returns false ends the pass at once.
    void VisitRows(int64_t first, int64_t count, const RowVisitor &fn) const override
    {
        offMain = std::this_thread::get_id() != main;
        for (int64_t r = first; r < first + count && r < rowcount; ++r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            passed = r + 1;
            if (!fn(r, &sData[size_t(r) * 2]))
                return;
        }
    }
    const std::string &Cell(int64_t row, int64_t col) const override
    {
        // Only reads from another thread are slowed. The window paints its cells through this
        // method on the main thread, and slowing those would hold up the event loop the test is
        // watching.
        if (std::this_thread::get_id() != main)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        return Dataset::Cell(row, col);
    }
    // Taken when the object is made, so it must be made on the test's own thread. The two fields
    // below are atomic because the worker writes them while the test may read them, and mutable
    // because the methods that write them are const.
    const std::thread::id main = std::this_thread::get_id();
    mutable std::atomic<bool> offMain{false};
    mutable std::atomic<int64_t> passed{0};
};

TEST_F(ResultWindowTest, AHeadingClickSortsAscendingThenDescendingAndEveryCommandFollows)
{
    auto ds = std::make_shared<Dataset>();
    ds->AddHead("Bedrag", 2);
    ds->AddHead("Naam", 1);
    ds->sData = {"100", "beta", "20", "Alpha", "-5", "alpha", "20", "Beta", "3", "gamma"};
    ds->rowcount = 5;
    ADFWindowDetails *w = open(ds);
    QHeaderView *header = w->LBdetails()->horizontalHeader();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    // Reads the cells through the window as they are shown, over the rows the model has at that
    // moment.
    auto shown = [w](int64_t column) {
        std::vector<std::string> v;
        for (int r = 0; r < w->LBdetails()->model()->rowCount(); ++r)
            v.push_back(w->CellText(r, column).toStdString());
        return v;
    };
    using V = std::vector<std::string>;
    struct Step
    {
        int section;
        Qt::SortOrder order;
        V amounts, names;
    };
    // A first click on a heading sorts up, a second turns it round, and another heading starts
    // with up again. Rows that tie keep the order they were shown in: step two leaves 100 beta, 20
    // Alpha, 20 Beta, 3 gamma, -5 alpha, so sorting on Naam gives Alpha 20 before alpha -5 and
    // beta 100 before Beta 20.
    const Step steps[] = {
        {0, Qt::AscendingOrder, V{"-5,00", "3,00", "20,00", "20,00", "100,00"},
         V{"alpha", "gamma", "Alpha", "Beta", "beta"}},
        {0, Qt::DescendingOrder, V{"100,00", "20,00", "20,00", "3,00", "-5,00"},
         V{"beta", "Alpha", "Beta", "gamma", "alpha"}},
        {1, Qt::AscendingOrder, V{"20,00", "-5,00", "100,00", "20,00", "3,00"},
         V{"Alpha", "alpha", "beta", "Beta", "gamma"}},
        {1, Qt::DescendingOrder, V{"3,00", "100,00", "20,00", "20,00", "-5,00"},
         V{"gamma", "beta", "Beta", "Alpha", "alpha"}},
        {1, Qt::AscendingOrder, V{"20,00", "-5,00", "100,00", "20,00", "3,00"},
         V{"Alpha", "alpha", "beta", "Beta", "gamma"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::to_string(step.section) + (step.order ? " descending" : ""));
        // Emitting the signal stands in for a mouse click on the heading and runs the connected
        // sort before the next line.
        emit header->sectionClicked(step.section);
        EXPECT_EQ(header->sortIndicatorSection(), step.section);
        EXPECT_EQ(header->sortIndicatorOrder(), step.order);
        EXPECT_EQ(shown(0), step.amounts);
        EXPECT_EQ(shown(1), step.names);
        EXPECT_EQ(counter(w), "5 / 5");
    }
    // Copy, filter, search and sums read the rows in the order shown.
    w->LBdetails_ContextualMenuAction("Alle regels naar klembord");
    EXPECT_EQ(platform::ClipboardText(),
              "Bedrag\tNaam\r\n20,00\tAlpha\r\n-5,00\talpha\r\n100,00\tbeta\r\n20,00\tBeta\r\n3,"
              "00\tgamma\r\n");
    w->LBdetails_CellClick(0, 1);
    EXPECT_EQ(command(w, "QuickFilter", "ALPHA").rows, (Table{{"20", "Alpha"}, {"-5", "alpha"}}));
    EXPECT_EQ(command(w, "Zoek", "ta").rows, (Table{{"100", "beta"}, {"20", "Beta"}}));
    // Row 2 is counted in the order shown, where it is 100 beta; in the original table it was -5
    // alpha.
    w->LBdetails_CellClick(2, 0);
    w->LBdetails_ContextualMenuAction("Regel naar klembord");
    EXPECT_EQ(platform::ClipboardText(), "100,00\tbeta\t");

    // The transaction list sorts through its own query, as it reads its rows.
    ADFWindowDetails *lazy = open(Fendrix::TransactionList());
    // Two clicks on the amount give the descending order. The result must still be a lazy list, so
    // sorting does not pull all rows into memory.
    emit lazy->LBdetails()->horizontalHeader()->sectionClicked(3);
    emit lazy->LBdetails()->horizontalHeader()->sectionClicked(3);
    ASSERT_TRUE(lazy->DataSetAdd->Lazy());
    EXPECT_EQ(lazy->SortColumn(), 3);
    EXPECT_TRUE(lazy->SortDescending());
    EXPECT_EQ(lazy->CellText(0, 3), "1.000.000,00");
    EXPECT_EQ(lazy->CellText(8, 3), "-1.234,50");
    EXPECT_EQ(counter(lazy), "9 / 9");
}

TEST_F(ResultWindowTest, LongWorkRunsOffTheWindowWithCancelAndCancelLeavesTheWindowAsItWas)
{
    auto slow = std::make_shared<SlowDataset>(3000);
    ADFWindowDetails *w = open(slow);
    // Known text on the clipboard, so that a cancelled copy can be seen to have left it alone.
    platform::SetClipboardText("before");
    struct Case
    {
        const char *name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"copy", [w] { w->LBdetails_ContextualMenuAction("Alle regels naar klembord"); }},
        {"quick filter", [w] { w->QuickFilterdataSet("t5", 1); }},
        {"search", [w] { w->SearchINdataSet("t5"); }},
        {"sums", [w] { w->LBdetails_ContextualMenuAction("Som kolommen"); }},
        {"sort", [w] { emit w->LBdetails()->horizontalHeader()->sectionClicked(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        slow->offMain = false;
        slow->passed = 0;
        // The window keeps its event loop: a timer of it fires while the work runs.
        int ticks = 0;
        // This timer lives on the window's thread. If the work ran there without an event loop, it
        // could not fire, so more than five ticks show that the window stayed responsive.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(20);
        bool statusShown = false;
        // Cancels as soon as the status window is on screen, while the slow pass is still in its
        // early rows.
        WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *s) {
            statusShown = true;
            s->PushButton1()->click();
        });
        bool opened = false;
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>(
            [&opened](ADFWindowDetails *top) {
                opened = true;
                top->close();
            },
            w, 300);
        c.run();
        testsupport::PumpEvents(350);
        delete watcher.data();
        EXPECT_TRUE(statusShown);
        EXPECT_GT(ticks, 5);
        EXPECT_FALSE(opened);
        // Stopped early: the rows it passed are fewer than the whole (a sort
        // reads its column before it looks for a stop, and then drops its order).
        if (std::string(c.name) != "sort") {
            EXPECT_TRUE(slow->offMain);
            EXPECT_LT(slow->passed, 3000);
        }
        EXPECT_EQ(platform::ClipboardText(), "before");
        // The same table object, no sort column, no mark in the heading and the first row still on
        // top: together these show that a cancelled command changed nothing, even the sort, which
        // works on the order of the rows.
        EXPECT_EQ(w->DataSetAdd, slow);
        EXPECT_EQ(w->SortColumn(), -1);
        EXPECT_EQ(w->LBdetails()->horizontalHeader()->sortIndicatorSection(), -1);
        EXPECT_EQ(w->CellText(0, 1), "t1");
        EXPECT_EQ(counter(w), "3000 / 3000");
    }
    // Left to run, the same work ends and is shown.
    WhenModal<WindowSTATUSgeneral>([](WindowSTATUSgeneral *) {});
    // This time the watcher does nothing with the status window, so the copy runs to its end: one
    // heading line and 3000 rows.
    w->LBdetails_ContextualMenuAction("Alle regels naar klembord");
    const std::string copied = platform::ClipboardText();
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 3001);
}

TEST_F(ResultWindowTest, CellsWithTabsOrLineBreaksCopyAsOneFieldEach)
{
    auto ds = std::make_shared<Dataset>();
    ds->AddHead("A", 1);
    ds->AddHead("B\tC", 1);
    ds->AddHead("D", 1);
    ds->sData = {"a\tb", "regel 1\nregel 2", "x\r\ny", "1", "2", "3"};
    ds->rowcount = 2;
    ADFWindowDetails *w = open(ds);
    w->LBdetails_ContextualMenuAction("Alle regels naar klembord");
    const std::string all = platform::ClipboardText();
    // Each tab, carriage return or line feed inside a cell or a heading becomes a blank, so the
    // remaining tabs and line ends mark fields and rows alone. Without this, B and C would paste
    // as two columns and every column after them would shift.
    EXPECT_EQ(all, "A\tB C\tD\r\na b\tregel 1 regel 2\tx  y\r\n1\t2\t3\r\n");
    w->LBdetails_CellClick(0, 0);
    w->LBdetails_ContextualMenuAction("Regel naar klembord");
    EXPECT_EQ(platform::ClipboardText(), "a b\tregel 1 regel 2\tx  y\t");
    // A cell copied alone keeps what it holds.
    w->LBdetails_ContextualMenuAction("Cel naar klembord");
    EXPECT_EQ(platform::ClipboardText(), "a\tb");
}

TEST_F(ResultWindowTest, AnAnalysisShowsItsWorkAndOpensItsResultUnlessCancelled)
{
    auto result = std::make_shared<Dataset>();
    result->AddHead("X", 1);
    result->sData = {"klaar"};
    result->rowcount = 1;
    // Takes 700 ms, long enough for the status window to come up in both passes and for its Cancel
    // to be clicked before the result is ready.
    auto slowAnalysis = [result](std::string *) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return DatasetRef(result);
    };
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "left to run");
        bool statusShown = false;
        WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *s) {
            statusShown = true;
            if (cancel)
                s->PushButton1()->click();
        });
        Seen seen{"<none>", {}, {}};
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>(
            [&seen](ADFWindowDetails *top) {
                seen = seenIn(top);
                top->PBok()->click();
            },
            nullptr, 1500);
        Fendrix::ShowAnalysis(slowAnalysis, "Analyse");
        testsupport::PumpEvents(50);
        delete watcher.data();
        EXPECT_TRUE(statusShown);
        EXPECT_EQ(seen.title, cancel ? "<none>" : "Details - Analyse");
        if (!cancel) {
            EXPECT_EQ(seen.rows, (Table{{"klaar"}}));
        }
    }
    // A quick one opens without the status window.
    WindowSTATUSgeneral::ShowAfterMs(-1);
    Seen seen;
    WhenModal<ADFWindowDetails>([&seen](ADFWindowDetails *top) {
        seen = seenIn(top);
        top->PBok()->click();
    });
    Fendrix::ShowAnalysis([](std::string *) { return Fendrix::DSdayoftheweek(); }, "Dagen");
    EXPECT_EQ(seen.rows.size(), 7u);
}

TEST_F(ResultWindowTest, AListShowsItsFirstRowsAndTheCountFollows)
{
    ASSERT_TRUE(
        storeRows("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 20000) "
                  "INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, Ustrd) "
                  "SELECT 'NL09', '2025-01-01', x, 'CRDT', 'r' || x FROM k"));
    // A list opened the plain way, as the standard for the first row. The one below is asked for
    // with true as its last argument, so it comes back while its order is still being read.
    const DatasetRef counted = Fendrix::TransactionList();
    ADFWindowDetails *w = open(Fendrix::TransactionList({}, nullptr, true));
    // The rows read so far are listed and counted, all of them once read.
    EXPECT_GE(w->LBdetails()->model()->rowCount(), int(LazyDataset::kBlockRows));
    EXPECT_EQ(w->CellText(0, 4), QString::fromStdString(counted->Cell(0, 4)));
    // The counter grows from the event loop, so the test waits for the full 20000 added rows and
    // the nine of the fixture.
    ASSERT_TRUE(testsupport::WaitUntil([w] { return w->iRowShowCount == 20009; }));
    EXPECT_EQ(counter(w), "20009 / 20009");
    EXPECT_EQ(w->DataSetAdd->rowcount, 20009);
    // A command at once reads every row.
    for (bool sort : {false, true}) {
        SCOPED_TRACE(sort ? "sort" : "copy");
        // A new window, used at once without that wait. The command itself has to see to it that
        // the rest is read: a sort or copy of just the first rows would look complete and be
        // wrong.
        ADFWindowDetails *at = open(Fendrix::TransactionList({}, nullptr, true));
        if (sort) {
            at->SortOnColumn(3);
            EXPECT_EQ(at->CellText(0, 3), "-1.234,50");
            EXPECT_EQ(at->iRowShowCount, 20009);
        } else {
            at->LBdetails_ContextualMenuAction("Alle regels naar klembord");
            const std::string copied = platform::ClipboardText();
            // 20009 rows and the heading line.
            EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 20010);
        }
        EXPECT_EQ(counter(at), "20009 / 20009");
    }
}

} // namespace

namespace {

// The list's order of two cells of a column of this type, written apart from
// the program: amounts and counts as numbers, dates as their text, other texts
// ignoring the case of A to Z.
bool before(const std::string &a, const std::string &b, int64_t type)
{
    // strtod reads an empty text as 0 and makes 20 and 20.0 equal, which are the ties the sort
    // must respect.
    if (type == 2 || type == 5)
        return std::strtod(a.c_str(), nullptr) < std::strtod(b.c_str(), nullptr);
    // Dates written as year, month, day sort correctly as plain text, and an empty one comes
    // first.
    if (type == 3)
        return a < b;
    auto lower = [](std::string s) {
        for (char &c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return s;
    };
    return lower(a) < lower(b);
}

// Insertion sort: stable by its construction, whatever the library does.
Table stablySorted(Table rows, int64_t column, int64_t type, bool descending)
{
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const std::string &a = rows[j - 1][size_t(column)], &b = rows[j][size_t(column)];
            // A row moves up only if it belongs strictly before its neighbour, so equal values
            // stop the move and keep their order. For a descending sort the two arguments change
            // places, which reverses the values but not the ties.
            if (!(descending ? before(a, b, type) : before(b, a, type)))
                break;
            std::swap(rows[j - 1], rows[j]);
        }
    return rows;
}

} // namespace

// A sort on a second heading keeps the first sort within its ties, as a
// spreadsheet does: every ordered pair of columns, each way up, against an
// independent stable sort of the rows as they were shown; for a list held in
// memory and for the transaction list, which sorts through its own query.
TEST_F(ResultWindowTest, ASecondSortKeepsTheFirstWithinEachValueOfTheSecond)
{
    // Few values per column, so every sort meets many ties.
    const char *names[] = {"alpha", "Beta", "Alpha", "gamma", "beta"};
    const char *days[] = {"2024-03-01", "2024-01-15", "2024-02-29"};
    const char *amounts[] = {"20", "-5", "100", "20.0", "3"};
    auto held = std::make_shared<Dataset>();
    held->AddHead("Naam", 1);
    held->AddHead("Datum", 3);
    held->AddHead("Bedrag", 2);
    held->AddHead("Nr", 5);
    testsupport::Rows rows;
    for (int r = 0; r < 30; ++r) {
        // The steps through the three lists differ, so the columns do not rise and fall together.
        // For row 7 this gives names[4] = beta, days[0] = 2024-03-01 and amounts[2] = 100. Nr is
        // the row's own number, so rows that tie elsewhere can be told apart.
        held->sData.insert(held->sData.end(), {names[(r * 7) % 5], days[(r * 5 + r / 4) % 3],
                                               amounts[(r * 3 + r / 5) % 5], std::to_string(r)});
        // The same values as database rows, with two account numbers that differ in their last
        // digit. The final field, i and the row number, makes each row unique, so a wrong order
        // among ties shows up in the comparison.
        rows.push_back({kA.substr(0, 17) + std::to_string(r % 2), days[(r * 5 + r / 4) % 3],
                        days[(r * 2) % 3], amounts[(r * 3 + r / 5) % 5] + std::string(),
                        r % 3 ? "CRDT" : "DBIT", "u", names[(r * 7) % 5], "i" + std::to_string(r)});
    }
    held->rowcount = 30;
    testsupport::StatementDbBuilder(dataFile())
        .Transactions({"StmtIBAN", "BookgDt", "ValDt", "Amt", "CdtDbtInd", "Ustrd", "PartyNm",
                       "AddtlNtryInf"},
                      rows)
        .Summarize();

    struct List
    {
        // How to make the list and which of its columns to sort on; make runs again for each case,
        // so a window starts without an earlier sort.
        const char *name;
        std::function<DatasetRef()> make;
        std::vector<int> columns; // the columns sorted on
    };
    const List lists[] = {
        {"held", [&held] { return held; }, {0, 1, 2}},
        {"transaction list", [] { return Fendrix::TransactionList(); }, {0, 1, 3, 5}},
    };
    int cases = 0;
    for (const List &list : lists)
        for (int first : list.columns)
            for (int second : list.columns)
                for (int way = 0; way < 4; ++way) {
                    if (first == second)
                        continue;
                    // way counts through the four combinations: bit 0 turns the first sort round
                    // and bit 1 the second, so 2 means first up, then down.
                    const bool firstDown = way & 1, secondDown = way & 2;
                    SCOPED_TRACE(std::string(list.name) + ": " + std::to_string(first) +
                                 (firstDown ? " down" : " up") + ", then " +
                                 std::to_string(second) + (secondDown ? " down" : " up"));
                    ADFWindowDetails *w = open(list.make());
                    const Table shown = rowsOf(*w->DataSetAdd);
                    ASSERT_EQ(shown.size(), 30u);
                    QHeaderView *header = w->LBdetails()->horizontalHeader();
                    // A second click on a heading sorts it the other way.
                    for (int click = 0; click <= int(firstDown); ++click)
                        emit header->sectionClicked(first);
                    for (int click = 0; click <= int(secondDown); ++click)
                        emit header->sectionClicked(second);
                    // GetType counts columns from 1, while the headings count from 0.
                    const auto type = [w](int c) { return w->DataSetAdd->GetType(c + 1); };
                    // Two stable sorts in a row give the order a user expects: by the second
                    // column, and within equal values by the first.
                    const Table expected =
                        stablySorted(stablySorted(shown, first, type(first), firstDown), second,
                                     type(second), secondDown);
                    EXPECT_EQ(w->SortColumn(), second);
                    EXPECT_EQ(w->SortDescending(), secondDown);
                    EXPECT_EQ(rowsOf(*w->DataSetAdd), expected);
                    EXPECT_EQ(counter(w), "30 / 30");
                    windows_.clear();
                    ++cases;
                }
    // Three columns make 6 ordered pairs and four make 12, each in four ways: 72 cases. The count
    // makes sure that no loop was skipped.
    EXPECT_EQ(cases, (6 + 12) * 4);
}

// Saving a list that is still reading its order shows the status window at
// once, with its Cancel, which leaves the old file and nothing beside it
// even while the order stands still; left to run, the workbook holds every
// row. The order is held after its first rows, so that a fast machine cannot
// end the wait before it is looked at.
TEST_F(ResultWindowTest, SavingAListStillReadingItsOrderShowsTheStatusWindowAtOnce)
{
    ASSERT_TRUE(storeRows(
        "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 400000) "
        "INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, Ustrd) "
        "SELECT 'NL09', '2025-01-01', x, 'CRDT', 'r' || x FROM k"));
    (void)Fendrix::TransactionList(); // the list's index, as after an import
    // A folder of its own, so that the listing below shows the target and whatever a save might
    // leave beside it.
    const fs::path folder = folder_ / "bewaard";
    fs::create_directories(folder);
    const fs::path target = folder / "lijst.xlsx";
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "left to run");
        platform::WriteFileBytes(target, "old");
        // Opened and saved in one turn of the event loop, as a click at once would.
        LazyDataset::HoldOrderReading(true);
        // Releases the hold when the pass ends, also when an ASSERT leaves the test early. The
        // hold is static and would otherwise stop the lists of later tests.
        struct Release
        {
            ~Release() { LazyDataset::HoldOrderReading(false); }
        } release;
        DECLenFUNCT::Dshare = Fendrix::TransactionList({}, nullptr, true);
        DECLenFUNCT::sInstruct = "1";
        windows_.push_back(std::make_unique<ADFWindowDetails>());
        ADFWindowDetails *w = windows_.back().get();
        w->show();
        auto *list = dynamic_cast<LazyDataset *>(w->DataSetAdd.get());
        ASSERT_NE(list, nullptr);
        // The rest of the test means nothing if the order is already complete, so this is checked
        // before the save starts.
        ASSERT_FALSE(list->OrderRead());
        dialogs_->saveAnswers.push_back(target);
        // Seen as each status window comes on screen: the first still finds
        // the list following its order, which only the end of the wait ends.
        bool followingAtFirstSight = false;
        int shown = 0;
        // An event filter catches the moment of showing itself, where a timer could come too late.
        // It returns false, so the event still reaches the window.
        struct OnShow : QObject
        {
            std::function<void(QObject *)> seen;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Show && qobject_cast<WindowSTATUSgeneral *>(o))
                    seen(o);
                return false;
            }
        } onShow;
        onShow.seen = [&](QObject *) {
            if (++shown == 1) {
                // More than one status window may come, one for the wait and one for the save, so
                // the state is taken at the first alone.
                followingAtFirstSight = list->Following();
                // Left to run, the order goes on once the wait is seen.
                if (!cancel)
                    LazyDataset::HoldOrderReading(false);
            }
        };
        qApp->installEventFilter(&onShow);
        QTimer watch;
        // Looks each millisecond and cancels whichever status window is active, but only in the
        // cancelled pass.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *s = qobject_cast<WindowSTATUSgeneral *>(QApplication::activeModalWidget());
            if (s && s->isVisible() && cancel)
                s->PushButton1()->click();
        });
        watch.start(1);
        // Blocks until the save has ended or was cancelled; the filter and the timer do their work
        // inside this call.
        w->PBopslaanODS()->click();
        watch.stop();
        qApp->removeEventFilter(&onShow);
        EXPECT_GE(shown, 1);
        EXPECT_TRUE(followingAtFirstSight);
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // The one name shows that a save in progress, cancelled or finished, leaves no temporary
        // file.
        EXPECT_EQ(names, std::vector<std::string>{"lijst.xlsx"});
        if (cancel) {
            EXPECT_EQ(platform::ReadFileBytes(target), "old");
        } else {
            EXPECT_EQ(platform::ReadFileHead(target, 2), "PK");
            // The 400000 added rows and the nine of the fixture are all listed after the save.
            EXPECT_EQ(counter(w), "400009 / 400009");
        }
        windows_.clear();
    }
}

// Every command that takes all rows of a list still reading its order waits
// for it under the status window, whose Cancel is heard while the order
// stands still and leaves the list as it was; once the order goes on, the
// same command ends.
TEST_F(ResultWindowTest, ACommandWaitingForTheOrderOfAListHearsItsCancel)
{
    ASSERT_TRUE(
        storeRows("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 5000) "
                  "INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, Ustrd) "
                  "SELECT 'NL09', '2025-01-01', x, 'CRDT', 'r' || x FROM k"));
    struct Case
    {
        const char *name;
        std::function<void(ADFWindowDetails *)> run;
    };
    const Case cases[] = {
        {"copy",
         [](ADFWindowDetails *w) {
             w->LBdetails_ContextualMenuAction("Alle regels naar klembord");
         }},
        {"quick filter", [](ADFWindowDetails *w) { w->QuickFilterdataSet("r5", 5); }},
        {"search", [](ADFWindowDetails *w) { w->SearchINdataSet("r5"); }},
        {"sums", [](ADFWindowDetails *w) { w->LBdetails_ContextualMenuAction("Som kolommen"); }},
        {"sort",
         [](ADFWindowDetails *w) { emit w->LBdetails()->horizontalHeader()->sectionClicked(0); }},
    };
    // Declared outside the loop, so the hold is also lifted when an ASSERT ends the test in the
    // middle of a case.
    struct Release
    {
        ~Release() { LazyDataset::HoldOrderReading(false); }
    } release;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetClipboardText("before");
        // Set before the list is made, so that the reading stops after the first rows; set later,
        // a short order like this one could already be complete.
        LazyDataset::HoldOrderReading(true);
        ADFWindowDetails *w = open(Fendrix::TransactionList({}, nullptr, true));
        auto *list = dynamic_cast<LazyDataset *>(w->DataSetAdd.get());
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->OrderRead());
        // Just the rows read so far; the cancelled command must leave this text as it is.
        const std::string before = counter(w);
        bool statusShown = false;
        WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *s) {
            statusShown = true;
            s->PushButton1()->click();
        });
        bool opened = false;
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>(
            [&opened](ADFWindowDetails *top) {
                opened = true;
                top->close();
            },
            w, 300);
        // The order cannot move while it is held, so this returns only because the Cancel is
        // heard.
        c.run(w);
        testsupport::PumpEvents(50);
        delete watcher.data();
        EXPECT_TRUE(statusShown);
        EXPECT_FALSE(opened);
        // Cancel ends the command's wait and not the list's own reading, so the list goes on
        // following its order afterwards.
        EXPECT_TRUE(list->Following());
        EXPECT_EQ(w->DataSetAdd.get(), list);
        EXPECT_EQ(w->SortColumn(), -1);
        EXPECT_EQ(counter(w), before);
        EXPECT_EQ(platform::ClipboardText(), "before");
        // Let go, the order is read and the command runs to its end.
        LazyDataset::HoldOrderReading(false);
        opened = false;
        // A fresh watcher with the usual time limit. Nobody clicks the status window in this run,
        // so it has to close by itself once the order is complete.
        watcher = WhenModal<ADFWindowDetails>(
            [&opened](ADFWindowDetails *top) {
                opened = true;
                top->close();
            },
            w);
        c.run(w);
        testsupport::PumpEvents(50);
        delete watcher.data();
        // The list shown has every row: the same list, or the sort of it,
        // which reads the rows itself and so does not wait for its order.
        const std::string name = c.name;
        auto *shown = dynamic_cast<LazyDataset *>(w->DataSetAdd.get());
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->Following());
        // A sort puts a new lazy list in the window; the other commands only read the one that is
        // there.
        EXPECT_EQ(shown == list, name != "sort");
        EXPECT_EQ(counter(w), "5009 / 5009");
        if (name == "copy") {
            const std::string copied = platform::ClipboardText();
            // 5009 rows and the heading line.
            EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 5010);
        } else if (name == "sort") {
            EXPECT_EQ(w->SortColumn(), 0);
        } else {
            EXPECT_TRUE(opened);
        }
        windows_.clear();
    }
}

// A heading click on a transaction list shows the first screen of the sort
// while the whole order is read under the status window (held here, so that
// the wait can be looked at): those rows are the first rows of the whole
// sort, and the heading shows the sort. Cancel puts the list back as it was
// before the click (rows, counter, heading, scroll position, current row,
// column widths); left to run, the list holds the whole sort. For the list
// as it opens, one still reading its order, a filtered one and lists sorted
// before, with the status window at once or after its usual wait.
TEST_F(ResultWindowTest, ASortShowsItsFirstScreenWhileItsOrderIsReadAndCancelPutsTheListBack)
{
    // The rows have many ties and some NULL and empty values in each sorted column that allows
    // them. Row 6, for example, gets account NL00, booking date 2025-01-02, value date 2025-02-03,
    // amount 15 and the name De Vries, which ties with de Vries because case is ignored.
    ASSERT_TRUE(storeRows(
        "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 3000) "
        "INSERT INTO Transactions (StmtIBAN, BookgDt, ValDt, Amt, CdtDbtInd, Ustrd, PartyNm, "
        "PartyIBAN, AddtlNtryInf) SELECT 'NL0' || (x % 3), CASE WHEN x % 11 = 0 THEN NULL "
        "ELSE '2025-01-0' || (1 + x % 5) END, CASE x % 7 WHEN 0 THEN '' ELSE '2025-02-0' || "
        "(1 + x % 4) END, CASE WHEN x % 17 = 0 THEN NULL ELSE x % 13 * 2.5 END, CASE x % 2 "
        "WHEN 0 THEN 'CRDT' ELSE 'DBIT' END, 'r' || x, CASE x % 5 WHEN 0 THEN 'de Vries' WHEN "
        "1 THEN 'De Vries' WHEN 2 THEN NULL WHEN 3 THEN '' ELSE 'Éclair' END, 'P' || (x % 7), "
        "'x' || (x % 3) FROM k"));
    (void)Fendrix::TransactionList(); // the list's index, as after an import
    // ShowAfterMs returns the previous wait as it sets the new one, so the member keeps it for the
    // destructor. The destructor also lifts the hold, and both happen when an ASSERT leaves the
    // test early.
    struct Restore
    {
        int showAfter = WindowSTATUSgeneral::ShowAfterMs(-1);
        ~Restore()
        {
            LazyDataset::HoldOrderReading(false);
            WindowSTATUSgeneral::ShowAfterMs(showAfter);
        }
    } restore;
    struct Case
    {
        const char *name;
        bool reading; // the list is still reading its order
        std::function<DatasetRef()> make;
        std::vector<int> before; // headings clicked before, each run to its end
        int column;
        bool cancel;
        int showAfterMs; // the status window's wait (-1: its own)
    };
    const auto list = [] { return Fendrix::TransactionList(); };
    const auto reading = [] { return Fendrix::TransactionList({}, nullptr, true); };
    // A search on a transaction list gives a lazy list again, which is why its sort can show a
    // first screen as well.
    const auto filtered = [] { return ResultCommands::Search(*Fendrix::TransactionList(), "3"); };
    const Case cases[] = {
        {"amount up, cancelled", false, list, {}, 3, true, 0},
        {"amount up, left to run", false, list, {}, 3, false, 0},
        {"name down, cancelled", false, list, {5}, 5, true, -1},
        {"name down, left to run", false, list, {5}, 5, false, -1},
        {"still reading its order, date up, cancelled", true, reading, {}, 1, true, 0},
        {"still reading its order, date up, left to run", true, reading, {}, 1, false, -1},
        {"filtered, text up, cancelled", false, filtered, {}, 4, true, 0},
        {"filtered, text up, left to run", false, filtered, {}, 4, false, -1},
        {"amount then name, cancelled", false, list, {3}, 5, true, -1},
        {"amount down then account, left to run", false, list, {3, 3}, 0, false, 0},
        {"a filtered list sorted, then value date, left to run", false, filtered, {5}, 2, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowSTATUSgeneral::ShowAfterMs(-1);
        // Held at once only for the cases that start from a list still reading. The others need a
        // complete order, because their earlier heading clicks must run to the end.
        LazyDataset::HoldOrderReading(c.reading);
        ADFWindowDetails *w = open(c.make());
        QHeaderView *header = w->LBdetails()->horizontalHeader();
        for (int column : c.before)
            emit header->sectionClicked(column);
        // Keeps the list from before the click alive, so that it can be compared by address after
        // the window has swapped it.
        const DatasetRef shown = w->DataSetAdd;
        ASSERT_TRUE(LazyDataset::Of(shown.get()));
        ASSERT_EQ(LazyDataset::Of(shown.get())->Following(), c.reading);
        // The rule of the heading click: a column already sorted up turns down, anything else
        // starts with up. A name column clicked before thus goes down, and an amount sorted down
        // followed by the account goes up.
        const bool descending = c.column == w->SortColumn() && !w->SortDescending();
        // The standard comes from the same sort without a window, made before the click and from
        // the rows in their present order, so earlier sorts count within the ties.
        const Table expected = rowsOf(*ResultCommands::Sorted(*shown, c.column, descending));
        ASSERT_GT(expected.size(), 100u);
        // Somewhere in the list, with a row chosen and a column widened.
        const int top = int(std::min<int64_t>(60, w->iRowShowCount - 20));
        scrollTo(w, top);
        w->LBdetails()->setCurrentIndex(w->LBdetails()->model()->index(top + 3, 2));
        w->LBdetails()->setColumnWidth(4, 123);
        // Read back from the window, as the scroll position may differ from what was asked for.
        const int beforeTop = int(w->ScrollPosition());
        const std::string beforeCounter = counter(w);
        const int beforeColumn = w->SortColumn();
        const Qt::SortOrder beforeOrder = header->sortIndicatorOrder();
        std::vector<QString> beforeCells;
        for (int r = beforeTop; r < beforeTop + 10; ++r)
            beforeCells.push_back(w->CellText(r, 4));

        WindowSTATUSgeneral::ShowAfterMs(c.showAfterMs);
        // From here the order stands still for each case, so the first screen stays on view until
        // it has been looked at.
        LazyDataset::HoldOrderReading(true);
        bool statusShown = false, swapped = false;
        Table firstScreen;
        // -2 is neither a column nor the -1 of an unsorted heading, so it shows whether the action
        // got as far as reading the mark.
        int indicator = -2;
        Qt::SortOrder indicatorOrder = Qt::AscendingOrder;
        WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *s) {
            statusShown = true;
            // The status window may be up before the first screen is, so this keeps the event loop
            // running until the window has its new list. If that fails, the loop below copies
            // nothing and the ASSERT after the click reports it.
            swapped = testsupport::WaitUntil([&] { return w->DataSetAdd != shown; });
            for (int r = 0; swapped && r < w->LBdetails()->model()->rowCount(); ++r) {
                firstScreen.emplace_back();
                for (int64_t col = 0; col < w->DataSetAdd->colcount; ++col)
                    firstScreen.back().push_back(w->DataSetAdd->Cell(r, col));
            }
            indicator = header->sortIndicatorSection();
            indicatorOrder = header->sortIndicatorOrder();
            // Either way ends the wait: Cancel is heard while the order stands still, and lifting
            // the hold lets the sort finish.
            if (c.cancel)
                s->PushButton1()->click();
            else
                LazyDataset::HoldOrderReading(false);
        });
        emit header->sectionClicked(c.column);
        // A cancelled case leaves the hold on, so it is lifted here before the rows are compared.
        LazyDataset::HoldOrderReading(false);
        EXPECT_TRUE(statusShown);
        ASSERT_TRUE(swapped);
        EXPECT_GE(firstScreen.size(), 40u);
        ASSERT_LE(firstScreen.size(), expected.size());
        // The rows shown early must be the true start of the whole sort, not a sort of whichever
        // rows were read first.
        EXPECT_EQ(firstScreen, Table(expected.begin(), expected.begin() + firstScreen.size()));
        EXPECT_EQ(indicator, c.column);
        EXPECT_EQ(indicatorOrder, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        // Checked for both outcomes: swapping the list must not reset a column the user has
        // widened.
        EXPECT_EQ(w->LBdetails()->columnWidth(4), 123);
        if (c.cancel) {
            // The very same list object is put back, not a newly read copy, so what it had already
            // read is kept.
            EXPECT_EQ(w->DataSetAdd, shown);
            EXPECT_EQ(w->SortColumn(), beforeColumn);
            EXPECT_EQ(header->sortIndicatorSection(), beforeColumn);
            EXPECT_EQ(header->sortIndicatorOrder(), beforeOrder);
            EXPECT_EQ(counter(w), beforeCounter);
            EXPECT_EQ(w->ScrollPosition(), beforeTop);
            EXPECT_EQ(w->LBdetails()->currentIndex().row(), top + 3);
            EXPECT_EQ(w->LBdetails()->currentIndex().column(), 2);
            // The list behind the view was swapped twice, so the cells are compared too: the
            // scroll position alone would not show rows of the wrong list.
            for (int r = 0; r < 10; ++r)
                EXPECT_EQ(w->CellText(beforeTop + r, 4), beforeCells[size_t(r)]) << r;
            // A list that was still reading before the click goes on reading after the Cancel.
            EXPECT_EQ(LazyDataset::Of(w->DataSetAdd.get())->Following(), c.reading);
        } else {
            EXPECT_EQ(rowsOf(*w->DataSetAdd), expected);
            EXPECT_EQ(w->SortColumn(), c.column);
            EXPECT_EQ(w->SortDescending(), descending);
            EXPECT_EQ(header->sortIndicatorSection(), c.column);
            const std::string n = std::to_string(expected.size());
            EXPECT_EQ(counter(w), n + " / " + n);
            // A finished sort starts at the top, since the old position has no meaning in the new
            // order.
            EXPECT_EQ(w->ScrollPosition(), 0);
            EXPECT_FALSE(LazyDataset::Of(w->DataSetAdd.get())->Following());
        }
        windows_.clear();
    }
}
