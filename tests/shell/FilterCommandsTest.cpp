// The main window's filter button and smart-filter item open their windows,
// and what those leave behind reaches the analyses and the result window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include "analysis/ADFWindowDetails.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/ModalDriver.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "filters/DatepickField.h"
#include "filters/Filter.h"
#include "filters/PivotDataset.h"
#include "filters/WindowDatepick.h"
#include "filters/WindowFilter.h"
#include "platform/text.h"
#include "shell/MainWindowFixture.h"
#include "support/Wait.h"

using namespace analysistest;

namespace {

// Fixture for tests that drive modal windows from callbacks: a callback is registered with
// WhenModal, then a menu item or button opens the window and the callback fills it in and closes
// it. Task, tick and export state are static and are reset after each test.
class FilterCommandsTest : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        WindowSTATUSgeneral::SetTickMs(20);
    }
    void TearDown() override
    {
        WindowSTATUSgeneral::SetTask(1, {});
        WindowSTATUSgeneral::SetTickMs(500);
        CAMTMT940::ResetToInitialValues();
        MainWindowFixture::TearDown();
    }
    struct Seen
    {
        std::string title;
        // Stays -1 when no window opened or the window had no data set; 0 is a window that opened
        // on an empty result.
        int64_t rows = -1;
    };
    // The result window the action opens, or rows -1 when none opens.
    Seen resultOf(const std::function<void()> &action)
    {
        Seen seen;
        // Registered before the action, because the action returns only after the window it opens
        // has been closed.
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>(
            [&seen](ADFWindowDetails *w) {
                seen.title = w->windowTitle().toStdString();
                seen.rows = w->DataSetAdd ? w->DataSetAdd->rowcount : -1;
                w->PBok()->click();
            },
            nullptr, 3000);
        action();
        testsupport::PumpEvents(50);
        // The callback writes to seen, which ends with this function, so a watcher that never met
        // its window must not live on.
        delete watcher.data();
        return seen;
    }
};

// Follows one choice from the filter window to the shared filter, the label in the main window,
// and the rows and titles of two analyses.
TEST_F(FilterCommandsTest, TheFilterButtonSetsTheFilterTheAnalysesObey)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFolder() / "data.sqlite");
    w->updateFileOpen();
    ASSERT_EQ(DECLenFUNCT::sFILTERoptionsIBAN.size(), 2u);
    WhenModal<WindowFilter>([](WindowFilter *f) {
        ASSERT_EQ(f->LBiban()->rowCount(), 2);
        // Row 1 is the second account. Clicking it takes it out of the filter, which leaves the
        // first: hence 1 of 2 accounts in the label, with kA between the brackets.
        f->LBiban_CellClick(1, 0);
        f->PBok()->click();
    });
    w->BevelBfilter()->click();
    EXPECT_FALSE(WindowFilter::IsOpen());
    EXPECT_EQ(DECLenFUNCT::sMainFilter, kFilterA);
    const std::string label = w->LBfilteractief()->text().toStdString();
    EXPECT_EQ(label, "Filter: alle datums \u00b7 1 van 2 rekeningen (" + kA + ")");

    // The list holds the five transactions the filter lets through, and both analyses carry the
    // label at the end of their title, so a printed or saved result tells what it covers.
    Seen list = resultOf([&] { w->MItoonTransactiesDetails()->trigger(); });
    EXPECT_EQ(list.rows, 5);
    EXPECT_EQ(list.title, "Details - " + DECLenFUNCT::Tekst(52) + " - " + label);
    Seen benford = resultOf([&] { w->MIbenfordLaw()->trigger(); });
    EXPECT_EQ(benford.title, "Details - " + DECLenFUNCT::Tekst(55) + " - " + label);
}

// With the date filter off, the two date fields and their labels are shown
// off (grey, no white box, no black frame or date) and a click on a field
// opens no calendar; ticking the box brings them back.
TEST_F(FilterCommandsTest, TheDateFieldsShowWhetherTheDateFilterIsOn)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFolder() / "data.sqlite");
    w->updateFileOpen();
    // Set by hand, so that the window opens with the date filter off and the click on the box
    // below turns it on.
    DECLenFUNCT::sFilteroptionDATE = "false||";
    struct Look
    {
        bool enabled = false, labelsEnabled = false, white = false, black = false;
        bool calendar = false;
    };
    // Takes everything the test wants to know about one field while the filter window is open:
    // whether it is enabled, which colours it paints, and whether a click brings up the calendar.
    auto look = [](WindowFilter *f, DatepickField *field) {
        Look l;
        l.enabled = field->isEnabled();
        // Both labels are read whichever field is asked for, as they go on and off together.
        l.labelsEnabled = f->LBstartdd()->isEnabled() && f->LBeinddd()->isEnabled();
        const QImage image = field->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // White has to be exact, so a light grey background does not count. Black is any
                // pixel with a grey value under 60, which takes in the softened edges of lines and
                // digits.
                const QRgb p = image.pixel(x, y);
                l.white = l.white || p == qRgb(255, 255, 255);
                l.black = l.black || qGray(p) < 60;
            }
        // A real click: press and release inside the field.
        QPointer<QTimer> picker = WhenModal<WindowDatepick>(
            [&l](WindowDatepick *d) {
                l.calendar = true;
                d->close();
            },
            nullptr, 300);
        // The release reports no button held, as Qt does for a real one. Both events go straight
        // to the field, and a disabled widget ignores them, which is what the off case relies on.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(
                type, QPointF(20, 10), field->mapToGlobal(QPointF(20, 10)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(field, &e);
        }
        // Longer than the 300 given to the watcher, so that the absence of a calendar is decided
        // only after it has had its time to appear.
        testsupport::PumpEvents(350);
        // The callback writes to l, so it must be gone before l is returned.
        delete picker.data();
        return l;
    };
    // Filled while the filter window is open and checked after it has closed; index 0 is the start
    // field and 1 the end field.
    Look off[2], on[2];
    WhenModal<WindowFilter>([&](WindowFilter *f) {
        off[0] = look(f, f->DatepickFieldStart());
        off[1] = look(f, f->DatepickFieldEind());
        f->CBdatum()->click();
        on[0] = look(f, f->DatepickFieldStart());
        on[1] = look(f, f->DatepickFieldEind());
        f->PBannuleren()->click();
    });
    w->BevelBfilter()->click();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "start" : "end");
        EXPECT_FALSE(off[i].enabled);
        EXPECT_FALSE(off[i].labelsEnabled);
        EXPECT_FALSE(off[i].white) << "an off field has no white box";
        EXPECT_FALSE(off[i].black) << "nor a black frame or date";
        EXPECT_FALSE(off[i].calendar);
        EXPECT_TRUE(on[i].enabled);
        EXPECT_TRUE(on[i].labelsEnabled);
        EXPECT_TRUE(on[i].white);
        EXPECT_TRUE(on[i].black);
        EXPECT_TRUE(on[i].calendar);
    }
}

// Runs the smart filter three times: with one match, with none, and cancelled.
TEST_F(FilterCommandsTest, TheSmartFilterItemShowsEveryResultOfARunAndNothingElse)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFolder() / "data.sqlite");
    // Puts a main filter text in the label, so the title checked below would show it if it were
    // added.
    w->LBfilteractief()->setText("Filter op : iets");
    // Two windows follow each other in one trigger: the callback registered here fills in the
    // filter, and the one inside resultOf then reads the result.
    auto runWith = [&](const std::string &value, bool cancel) {
        WhenModal<Filter>([value, cancel](Filter *f) {
            // The table comes first, because the field is picked from the list that belongs to it.
            f->POPMtabel()->setCurrentIndex(1);
            f->POPMveld()->setCurrentText("PartyNm");
            f->TFfilterwaarde()->setText(QString::fromStdString(value));
            f->PBtoevoegen_Action();
            // Leaves one field to show, so a single matching row makes a result of a single cell.
            f->ListBveldenAAN()->clear();
            f->ListBveldenAAN()->addItem("PartyNm");
            if (cancel)
                f->PBannuleren_Action();
            else
                f->PBuitvoeren_Action();
        });
        return resultOf([&] { w->MIsmartfilter()->trigger(); });
    };
    // One cell is a result too.
    Seen one = runWith("O'Brien", false);
    EXPECT_EQ(one.rows, 1);
    ASSERT_TRUE(DECLenFUNCT::Dshare);
    EXPECT_EQ(DECLenFUNCT::Dshare->sData, std::vector<std::string>{"O'Brien"});
    // The smart filter's title says what it is; the main filter is not added.
    EXPECT_EQ(one.title, "Details - Filter op tabel: Transactions [PartyNm|gelijk aan|{O'Brien}] ");
    // No match still opens a window, with 0 rows; cancelling opens none, which resultOf gives as
    // -1.
    EXPECT_EQ(runWith("nobody", false).rows, 0);
    EXPECT_EQ(runWith("nobody", true).rows, -1);
    EXPECT_TRUE(shown().messages.empty());
}

// Presses Run twice with something missing, then completes the same window and runs it. The state
// after each refusal is stored while the window is open, since its fields cannot be read once it
// has gone.
TEST_F(FilterCommandsTest, AHintKeepsTheSmartFilterOpenWithAllThatWasEntered)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFolder() / "data.sqlite");
    struct Hints
    {
        bool openAfterNoTable = false, openAfterNoFields = false;
        int rowsAfterNoTable = -1, rowsAfterNoFields = -1, table = -1, hidden = -1;
        QString value;
    } seen;
    // Visible and still the registered one: a new window opened in its place would not have kept
    // what was entered.
    auto stillOpen = [](Filter *f) { return f->isVisible() && Filter::Existing() == f; };
    Seen result = resultOf([&] {
        WhenModal<Filter>([&](Filter *f) {
            f->TFfilterwaarde()->setText("Jansen");
            f->PBtoevoegen_Action();
            f->PBuitvoeren_Action(); // no table chosen
            seen.openAfterNoTable = stillOpen(f);
            seen.rowsAfterNoTable = f->LBfilter()->topLevelItemCount();

            // After this second addition the list again holds one row, so the row entered before a
            // table was chosen does not remain beside it.
            f->POPMtabel()->setCurrentIndex(1);
            f->POPMveld()->setCurrentText("PartyNm");
            f->TFfilterwaarde()->setText("O'Brien");
            f->PBtoevoegen_Action();
            // Empties the list of fields to show; they move to ListBveldenUIT, where the count and
            // the search below find them.
            f->PBremoveall_Action();
            f->PBuitvoeren_Action(); // no field to show
            seen.openAfterNoFields = stillOpen(f);
            seen.rowsAfterNoFields = f->LBfilter()->topLevelItemCount();
            seen.table = f->POPMtabel()->currentIndex();
            seen.value = f->TFfilterwaarde()->text();
            seen.hidden = f->ListBveldenUIT()->count();

            // An exact match, so that another field with this text in its name is not taken.
            const auto party = f->ListBveldenUIT()->findItems("PartyNm", Qt::MatchExactly);
            ASSERT_EQ(party.size(), 1);
            party.front()->setSelected(true);
            f->PBaddField_Action();
            // The third run is complete: it closes the filter and opens the result that resultOf
            // is waiting for.
            f->PBuitvoeren_Action();
        });
        w->MIsmartfilter()->trigger();
    });
    EXPECT_TRUE(seen.openAfterNoTable);
    EXPECT_EQ(seen.rowsAfterNoTable, 1);
    EXPECT_TRUE(seen.openAfterNoFields);
    EXPECT_EQ(seen.rowsAfterNoFields, 1);
    EXPECT_EQ(seen.table, 1);
    EXPECT_EQ(seen.value, "O'Brien");
    EXPECT_GT(seen.hidden, 1);
    // One hint for each refused run, in the order of the runs, and none for the last.
    ASSERT_EQ(shown().messages.size(), 2u);
    EXPECT_EQ(shown().messages[0].text, "Kies eerst een tabel.");
    EXPECT_EQ(shown().messages[1].text, "Kies ten minste een veld om te tonen.");
    // The run that follows the hints shows its result.
    EXPECT_EQ(result.rows, 1);
    EXPECT_FALSE(Filter::IsOpen());
}

// A pivot's result makes its cells when read, as a transaction list does, yet
// is a table of another kind: its window lists and counts all its rows, and a
// heading click orders them, keeping the table of its kind.
TEST_F(FilterCommandsTest, APivotResultIsListedWholeAndSortsOnAHeading)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFolder() / "data.sqlite");
    struct Listed
    {
        std::string counter;
        int rows = -1;
        std::vector<std::string> names, sortedNames;
        std::vector<double> sortedSums;
        bool sortedIsPivot = false;
    } seen;
    int64_t rowcount = -1;
    // Waits for the result window while the callback registered further down handles the filter;
    // each reacts to its own window type, so both can be registered before the one trigger.
    QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>([&](ADFWindowDetails *d) {
        ASSERT_TRUE(d->DataSetAdd);
        rowcount = d->DataSetAdd->rowcount;
        seen.counter = d->LBnrShows()->text().toStdString();
        seen.rows = d->LBdetails()->model()->rowCount();
        for (int64_t r = 0; r < rowcount; ++r)
            seen.names.push_back(d->CellText(r, 0).toStdString());
        // Sorting may put another data set in DataSetAdd, so the row count and the cells are read
        // through it again afterwards.
        d->SortOnColumn(1);
        for (int64_t r = 0; r < d->DataSetAdd->rowcount; ++r) {
            seen.sortedNames.push_back(d->DataSetAdd->Cell(r, 0));
            // Compared as numbers: as text, 100 would come before 20.
            seen.sortedSums.push_back(platform::Val(d->DataSetAdd->Cell(r, 1)));
        }
        // The cast gives null for any other kind of data set, so this shows that the sorted table
        // is still a pivot.
        seen.sortedIsPivot = dynamic_cast<const PivotDataset *>(d->DataSetAdd.get()) != nullptr;
        d->PBok()->click();
    });
    // Asks for a row per party and a column per credit or debit mark, with the sum of the amounts
    // in the cells. Column 0 of the result is therefore the party's name and column 1 the first
    // column of sums.
    WhenModal<Filter>([](Filter *f) {
        f->POPMtabel()->setCurrentIndex(1);
        f->RBdraaitabel()->click();
        f->PMdraaiCOL()->setCurrentText("CdtDbtInd");
        f->PMdraaiROW()->setCurrentText("PartyNm");
        f->PMdraaiVALUE()->setCurrentText("Amt");
        f->PMdraaiBEWERKING()->setCurrentText("Som");
        f->PBuitvoeren_Action();
    });
    w->MIsmartfilter()->trigger();
    testsupport::PumpEvents(20);
    delete watcher.data();

    ASSERT_TRUE(DECLenFUNCT::Dshare);
    ASSERT_TRUE(DECLenFUNCT::Dshare->Lazy());
    ASSERT_EQ(rowcount, 9);
    EXPECT_EQ(seen.counter, "9 / 9");
    EXPECT_EQ(seen.rows, 9);
    std::vector<std::string> names;
    // Read after the window has sorted its list, and still equal to the names seen before the
    // sort: ordering the window's table leaves the shared result in its own order.
    for (int64_t r = 0; r < rowcount; ++r)
        names.push_back(DECLenFUNCT::Dshare->Cell(r, 0));
    EXPECT_EQ(seen.names, names);
    // Every row once, ascending on the sums of the first column.
    ASSERT_EQ(seen.sortedSums.size(), 9u);
    EXPECT_TRUE(std::is_sorted(seen.sortedSums.begin(), seen.sortedSums.end()));
    // Both lists are put in the same order, so equality means that sorting lost no row and showed
    // none twice.
    std::sort(names.begin(), names.end());
    std::sort(seen.sortedNames.begin(), seen.sortedNames.end());
    EXPECT_EQ(seen.sortedNames, names);
    EXPECT_TRUE(seen.sortedIsPivot);
    EXPECT_TRUE(shown().messages.empty());
}

} // namespace
