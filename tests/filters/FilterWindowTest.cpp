/*
 * Drives the filter window and its value chooser through their widgets against a test database,
 * and checks both what they show and what a run leaves behind. A test opens the window, fills
 * pop-ups and lists, calls a button's action, then processes events so that closing takes effect.
 * Results are read from static state: the dataset in DECLenFUNCT, the saved definition in
 * CAMTMT940 and Filter::LastRunPublished(). That state outlives one opening, so several tests
 * reopen the window to see what is restored. A modal dialog blocks the action that opens it, so
 * its handler is armed with WhenModal beforehand.
 */
#include "filters/Filter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>

#include "analysis/ADFtextInputWindow.h"
#include "analysis/ModalDriver.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "filters/FilterQuery.h"
#include "filters/GuiFixture.h"
#include "filters/PivotFixture.h"
#include "filters/ValueListModel.h"
#include "filters/WindowFilterSelWaarde.h"
#include "support/Wait.h"

namespace {

using namespace filtertest;

// Returns the texts in row order, so one comparison with a vector checks content, order and count
// together.
std::vector<std::string> items(const QListWidget *l)
{
    std::vector<std::string> v;
    for (int i = 0; i < l->count(); ++i)
        v.push_back(l->item(i)->text().toStdString());
    return v;
}

std::vector<std::string> items(const QComboBox *c)
{
    std::vector<std::string> v;
    for (int i = 0; i < c->count(); ++i)
        v.push_back(c->itemText(i).toStdString());
    return v;
}

// Takes columns 0 to 2 of the top-level rows: field, operation and value, in the order in which a
// run would see them.
Table rows(const QTreeWidget *t)
{
    Table out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out.push_back({t->topLevelItem(i)->text(0).toStdString(),
                       t->topLevelItem(i)->text(1).toStdString(),
                       t->topLevelItem(i)->text(2).toStdString()});
    return out;
}

// Replaces the selection rather than adding to it. The rows must exist, because item() returns
// null past the end and the result is used unchecked.
void select(QListWidget *l, std::initializer_list<int> rows)
{
    l->clearSelection();
    for (int r : rows)
        l->item(r)->setSelected(true);
}

// The columns of Balansen in table order, as the field list shows them. The pop-ups show the same
// nine names sorted, so the two orders need separate expectations.
const std::vector<std::string> kBalansen = {
    "StmtIBAN", "Tp", "Amt", "Ccy", "CdtDbtInd", "Dt", "StmtId", "StmtElctrncSeqNb", "FileName"};

// Gives the tests a pivot data set and a fast status window, and makes sure no filter window is
// carried over into the next test.
class FilterWindowTest : public GuiTest
{
  protected:
    // The base set-up comes first, then the database is built at data(), before a test can open
    // the window. The tick of 20 ms is static state and shortens waiting; TearDown puts back 500.
    void SetUp() override
    {
        GuiTest::SetUp();
        buildPivotSet(data());
        WindowSTATUSgeneral::SetTickMs(20);
    }
    // Undoes things in reverse: first the window, then the static settings of the status window,
    // then the base fixture.
    void TearDown() override
    {
        // Existing() is used instead of Instance() so that a test which closed its window does not
        // get a new one here. The result may be null.
        if (Filter *f = Filter::Existing())
            f->PBannuleren_Action();
        QApplication::processEvents();
        WindowSTATUSgeneral::SetTask(1, {});
        WindowSTATUSgeneral::SetTickMs(500);
        GuiTest::TearDown();
    }
    // Pending events are handled first, so that a window closed just before has finished closing
    // when Instance() is asked for one.
    Filter *open()
    {
        QApplication::processEvents();
        Filter *f = Filter::Instance();
        f->show();
        return f;
    }
    // Closes the window the way its title bar would, and lets the events that follow from it run
    // before the next step.
    void closeBox(Filter *f)
    {
        f->close();
        QApplication::processEvents();
    }
};

TEST_F(FilterWindowTest, TheFirstOpeningIsEmptyInFilterMode)
{
    Filter *f = open();
    EXPECT_EQ(f->windowTitle(), "Saldivo Analyser - Filter");
    EXPECT_EQ(f->size(), QSize(920, 602));
    EXPECT_EQ(items(f->POPMtabel()), (std::vector<std::string>{"", "Transactions", "Balansen"}));
    EXPECT_EQ(f->POPMtabel()->currentIndex(), 0);
    EXPECT_EQ(f->sTabel, "");
    // Counts cannot be negative, so a sum of zero proves that each of these five widgets is empty.
    EXPECT_EQ(f->ListBveldenAAN()->count() + f->ListBveldenUIT()->count() + f->POPMveld()->count() +
                  f->PMdraaiCOL()->count() + f->LBfilter()->topLevelItemCount(),
              0);
    EXPECT_TRUE(f->RBfilter()->isChecked());
    EXPECT_EQ(f->PPFilterDraai()->currentIndex(), 0);
    EXPECT_EQ(f->POPMbewerking()->currentText(), "gelijk aan");
    EXPECT_EQ(f->PMdraaiBEWERKING()->currentText(), "Som");
    EXPECT_TRUE(f->CBamt2saldo()->isChecked());
    // The box is hidden yet checked, so both states are tested: its value can matter even while
    // the user cannot see it.
    EXPECT_TRUE(f->CBamt2saldo()->isHidden());
    EXPECT_EQ(f->LBveld()->text(), "Veld:");
    EXPECT_EQ(f->LBfilter()->headerItem()->text(0), "Veld");
    closeBox(f);
}

TEST_F(FilterWindowTest, ATableListsItsColumnsAndAChangeEmptiesWhatDependsOnIt)
{
    Filter *f = open();
    f->POPMtabel()->setCurrentIndex(2);
    EXPECT_EQ(f->sTabel, "Balansen");
    EXPECT_EQ(items(f->ListBveldenAAN()), kBalansen);
    const std::vector<std::string> sorted = {"Amt",      "Ccy",      "CdtDbtInd",
                                             "Dt",       "FileName", "StmtElctrncSeqNb",
                                             "StmtIBAN", "StmtId",   "Tp"};
    // Filling a pop-up normally makes Qt select its first entry. The expected -1 means the window
    // must clear that choice, or a field would seem chosen that the user never picked.
    for (QComboBox *c : {f->POPMveld(), f->PMdraaiCOL(), f->PMdraaiROW(), f->PMdraaiVALUE()}) {
        EXPECT_EQ(items(c), sorted);
        EXPECT_EQ(c->currentIndex(), -1);
    }
    EXPECT_EQ(f->sSelVelden, sorted);

    // Puts something in every kind of place before the switch: a filter row and a removed field,
    // which belong to the table, and two operations and a typed value, which do not. Position 4 is
    // "bevat" and position 2 is "Gemiddeld", as the checks below show.
    f->POPMtabel()->setCurrentIndex(1);
    f->POPMveld()->setCurrentText("PartyNm");
    f->POPMbewerking()->setCurrentIndex(4);
    f->PMdraaiBEWERKING()->setCurrentIndex(2);
    f->TFfilterwaarde()->setText("x");
    f->PBtoevoegen_Action();
    select(f->ListBveldenAAN(), {0});
    f->PBremoveField_Action();
    ASSERT_EQ(f->LBfilter()->topLevelItemCount(), 1);
    f->POPMtabel()->setCurrentIndex(2);
    EXPECT_EQ(f->LBfilter()->topLevelItemCount(), 0);
    EXPECT_EQ(f->ListBveldenUIT()->count(), 0);
    EXPECT_EQ(f->POPMbewerking()->currentText(), "bevat");
    EXPECT_EQ(f->PMdraaiBEWERKING()->currentText(), "Gemiddeld");
    EXPECT_EQ(f->TFfilterwaarde()->text(), "x");

    // Entry 0 is the blank one, so choosing it must take the window back to having no table and no
    // fields.
    f->POPMtabel()->setCurrentIndex(0);
    EXPECT_EQ(f->sTabel, "");
    EXPECT_EQ(f->ListBveldenAAN()->count() + f->POPMveld()->count(), 0);
    closeBox(f);
}

TEST_F(FilterWindowTest, WithoutADatabaseChoosingATableChangesNothing)
{
    // The file goes before the window opens. Choosing a table must then leave sTabel empty and
    // stay silent, which the empty message list proves.
    std::filesystem::remove(data());
    Filter *f = open();
    f->POPMtabel()->setCurrentIndex(1);
    EXPECT_EQ(f->sTabel, "");
    EXPECT_EQ(f->ListBveldenAAN()->count(), 0);
    EXPECT_TRUE(dialogs->messages.empty());
    closeBox(f);
}

TEST_F(FilterWindowTest, FieldsMoveInOrderBetweenTheLists)
{
    Filter *f = open();
    QListWidget *in = f->ListBveldenAAN();
    QListWidget *out = f->ListBveldenUIT();
    in->addItems({"a", "b", "c", "d"});
    // Row 2 is "c". It is moved first, so the remaining a, b and d land behind it and the target
    // reads c, a, b, d: moved fields are appended, not sorted back into place.
    select(in, {2});
    f->PBremoveField_Action();
    f->PBremoveall_Action();
    EXPECT_EQ(items(out), (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(in->count(), 0);
    f->PBremoveall_Action();
    f->PBaddAll_Action();
    EXPECT_EQ(items(in), (std::vector<std::string>{"c", "a", "b", "d"}));

    in->clear();
    in->addItems({"a", "b", "c", "d"});
    select(in, {1, 3});
    f->PBremoveField_Action();
    EXPECT_EQ(items(in), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(items(out), (std::vector<std::string>{"b", "d"}));
    // With nothing selected, both move buttons must leave both lists as they are.
    in->clearSelection();
    out->clearSelection();
    f->PBremoveField_Action();
    f->PBaddField_Action();
    EXPECT_EQ(items(in), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(items(out), (std::vector<std::string>{"b", "d"}));
    f->RBdraaitabel()->setChecked(true);
    EXPECT_EQ(f->PPFilterDraai()->currentIndex(), 1);
    f->RBfilter()->setChecked(true);
    EXPECT_EQ(f->PPFilterDraai()->currentIndex(), 0);

    // A drag within the fields to show reorders them, and a run takes that order.
    EXPECT_EQ(in->dragDropMode(), QAbstractItemView::InternalMove);
    // Moves a row through the model, as a drag inside the list would: row 1 goes before row 0, so
    // a, c becomes c, a.
    ASSERT_TRUE(in->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
    EXPECT_EQ(items(in), (std::vector<std::string>{"c", "a"}));
    f->POPMtabel()->setCurrentIndex(1);
    // Choosing the table has refilled the list, so it is replaced after that. Moving row 2 to the
    // front turns PartyNm, StmtCcy, Amt into Amt, PartyNm, StmtCcy, and both the saved definition
    // and the result's header must follow.
    in->clear();
    in->addItems({"PartyNm", "StmtCcy", "Amt"});
    in->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0);
    f->PBuitvoeren_Action();
    QApplication::processEvents();
    EXPECT_EQ(CAMTMT940::filterveldenAAN, (std::vector<std::string>{"Amt", "PartyNm", "StmtCcy"}));
    ASSERT_TRUE(DECLenFUNCT::Dshare);
    EXPECT_EQ(DECLenFUNCT::Dshare->sHead, CAMTMT940::filterveldenAAN);
}

TEST_F(FilterWindowTest, RowsAndTableSurviveCancelAndReturnAndEscapePressNothing)
{
    Filter *f = open();
    f->POPMtabel()->setCurrentIndex(1);
    f->POPMveld()->setCurrentText("StmtCcy");
    f->TFfilterwaarde()->setText("EUR|USD");
    f->PBtoevoegen_Action();
    f->POPMveld()->setCurrentText("PartyNm");
    f->POPMbewerking()->setCurrentText("bevat");
    f->TFfilterwaarde()->setText("O'Brien");
    f->PBtoevoegen_Action();
    // Adds the same row a second time, since duplicates are accepted. Row 2 is that duplicate and
    // is removed; the second removal finds nothing selected and must not take another row with it.
    f->PBtoevoegen_Action();
    f->LBfilter()->topLevelItem(2)->setSelected(true);
    f->PBremove_Action();
    f->PBremove_Action();
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // The keys go straight to the window, not to a child with focus, so what is tested is the
        // window's own handling. It must still be open afterwards.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(f, &press);
    }
    QApplication::processEvents();
    ASSERT_TRUE(Filter::IsOpen());
    // Set to null so that the dataset found afterwards must come from the cancel itself, which
    // publishes an empty one instead of leaving null.
    DECLenFUNCT::Dshare = nullptr;
    f->PBannuleren_Action();
    QApplication::processEvents();
    EXPECT_FALSE(Filter::IsOpen());
    ASSERT_TRUE(DECLenFUNCT::Dshare);
    EXPECT_TRUE(DECLenFUNCT::Dshare->sData.empty());
    EXPECT_FALSE(Filter::LastRunPublished());

    f = open();
    EXPECT_EQ(f->POPMtabel()->currentText(), "Transactions");
    EXPECT_EQ(rows(f->LBfilter()),
              (Table{{"StmtCcy", "gelijk aan", "EUR|USD"}, {"PartyNm", "bevat", "O'Brien"}}));
    EXPECT_EQ(f->ListBveldenAAN()->count(), 46);
    closeBox(f);
}

TEST_F(FilterWindowTest, ADoubleClickEditsANonEmptyValue)
{
    Filter *f = open();
    f->POPMtabel()->setCurrentIndex(1);
    // Row 0 now has an empty value and row 1, added next, has "EUR". The double clicks below
    // depend on these positions.
    f->PBtoevoegen_Action(); // empty field and value
    f->TFfilterwaarde()->setText("EUR");
    f->PBtoevoegen_Action();
    int dialogsSeen = 0;
    // This handler should never fire. If a dialog did open, it would be counted and cancelled, so
    // the test would fail instead of hanging in a modal loop.
    QPointer<QTimer> none = analysistest::WhenModal<ADFtextInputWindow>(
        [&](ADFtextInputWindow *w) {
            ++dialogsSeen;
            w->PBannuleren_Action();
        },
        nullptr, 300);
    f->LBfilter_DoubleClick(0);
    f->LBfilter_DoubleClick(-1);
    // Waits longer than the 300 ms given to the handler, so a dialog that opens late is noticed
    // too.
    testsupport::PumpEvents(350);
    EXPECT_EQ(dialogsSeen, 0);
    // The QPointer is null if the timer has already gone, and deleting null does nothing.
    // Otherwise this keeps the watcher from catching the dialog opened next.
    delete none.data();

    std::string prompt;
    // Must be armed before the double click, which returns only after the dialog has closed. The
    // captured prompt can therefore be checked right after the call.
    analysistest::WhenModal<ADFtextInputWindow>([&](ADFtextInputWindow *w) {
        prompt = w->LBdialoog()->text().toStdString();
        EXPECT_EQ(w->TFinput()->text(), "EUR");
        w->TFinput()->setText("USD");
        w->PBok_Action();
    });
    f->LBfilter_DoubleClick(1);
    EXPECT_EQ(prompt, "Pas filter waarde aan");
    EXPECT_EQ(f->LBfilter()->topLevelItem(1)->text(2), "USD");
    // An empty answer leaves the value.
    analysistest::WhenModal<ADFtextInputWindow>([&](ADFtextInputWindow *w) {
        w->TFinput()->setText("");
        w->PBok_Action();
    });
    f->LBfilter_DoubleClick(1);
    EXPECT_EQ(f->LBfilter()->topLevelItem(1)->text(2), "USD");
    closeBox(f);
}

TEST_F(FilterWindowTest, ARunWritesTheDefinitionPublishesAndNamesTheResult)
{
    Filter *f = open();
    f->POPMtabel()->setCurrentIndex(1);
    f->POPMveld()->setCurrentText("StmtCcy");
    f->TFfilterwaarde()->setText("EUR|USD");
    f->PBtoevoegen_Action();
    // Narrows the fields to two, in an order of their own, so the header check below shows that a
    // run follows this list and not the table.
    f->ListBveldenAAN()->clear();
    f->ListBveldenAAN()->addItems({"PartyNm", "Amt"});
    f->PBuitvoeren_Action();
    QApplication::processEvents();
    EXPECT_FALSE(Filter::IsOpen());
    EXPECT_TRUE(Filter::LastRunPublished());
    // A filter row appears as field, operation and value in brackets, with the alternatives in
    // braces, and one blank follows each row.
    EXPECT_EQ(DECLenFUNCT::sWindowName,
              "Filter op tabel: Transactions [StmtCcy|gelijk aan|{EUR|USD}] ");
    ASSERT_TRUE(DECLenFUNCT::Dshare);
    EXPECT_EQ(DECLenFUNCT::Dshare->sHead, (std::vector<std::string>{"PartyNm", "Amt"}));
    EXPECT_EQ(DECLenFUNCT::Dshare->rowcount, 7);
    EXPECT_EQ(CAMTMT940::filterveldenAAN, (std::vector<std::string>{"PartyNm", "Amt"}));
    EXPECT_EQ(CAMTMT940::filterTABLElistindex, 1);
    EXPECT_FALSE(CAMTMT940::filterDRAAIaan);
    EXPECT_FALSE(CAMTMT940::filterBamt2saldo);
    // The first three numbers are positions in the column, row and value pop-ups, with -1 for no
    // choice; the last is the position of the operation, where 0 is "Som".
    EXPECT_EQ(CAMTMT940::filterDRAAIproperties, (std::vector<int64_t>{-1, -1, -1, 0}));

    // No rows: the title ends in one blank; an empty result is still a result.
    f = open();
    // Nothing is selected in the reopened window, so this must be harmless; clear() then really
    // removes the restored row.
    f->PBremove_Action();
    f->LBfilter()->clear();
    f->POPMveld()->setCurrentText("PartyNm");
    f->TFfilterwaarde()->setText("nobody");
    f->PBtoevoegen_Action();
    f->PBuitvoeren_Action();
    QApplication::processEvents();
    EXPECT_TRUE(Filter::LastRunPublished());
    EXPECT_EQ(DECLenFUNCT::Dshare->rowcount, 0);
    // The last run showed two fields, yet this one has 46 columns: a reopened window starts again
    // from the full field list.
    EXPECT_EQ(DECLenFUNCT::Dshare->colcount, 46);
}

TEST_F(FilterWindowTest, APivotRunIsRestoredAndAFailedRunSaysWhy)
{
    Filter *f = open();
    f->POPMtabel()->setCurrentIndex(1);
    f->RBdraaitabel()->setChecked(true);
    // The same pointer is kept in two places, so the later comparison shows that a refused run did
    // not replace the dataset at all, not merely that it is empty.
    const DatasetRef empty = DECLenFUNCT::Dshare = std::make_shared<Dataset>();
    f->PBuitvoeren_Action();
    QApplication::processEvents();
    // The hint keeps the window open on its page, with nothing named yet.
    EXPECT_TRUE(Filter::IsOpen());
    EXPECT_EQ(DECLenFUNCT::sWindowName, "");
    EXPECT_EQ(CAMTMT940::filterDRAAIproperties, (std::vector<int64_t>{-1, -1, -1, 0}));
    EXPECT_FALSE(Filter::LastRunPublished());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(DECLenFUNCT::Dshare, empty);

    f = open();
    EXPECT_EQ(f->PPFilterDraai()->currentIndex(), 1);
    f->PMdraaiCOL()->setCurrentText("StmtCcy");
    f->PMdraaiROW()->setCurrentText("StmtIBAN");
    f->PMdraaiVALUE()->setCurrentText("Amt");
    f->PMdraaiBEWERKING()->setCurrentText("Aantal");
    // The position is kept instead of the name, because the definition stores positions; the
    // reopened window must show the same one.
    const int col = f->PMdraaiCOL()->currentIndex();
    f->PBuitvoeren_Action();
    QApplication::processEvents();
    EXPECT_TRUE(Filter::LastRunPublished());
    EXPECT_EQ(DECLenFUNCT::sWindowName,
              "Draaitabel op tabel: Transactions|StmtCcy|StmtIBAN|Amt|Aantal");
    // The row field heads the first column, followed by one column per currency. LEEG is the
    // heading for transactions without a currency.
    EXPECT_EQ(DECLenFUNCT::Dshare->sHead,
              (std::vector<std::string>{"StmtIBAN", "LEEG", "EUR", "USD"}));

    // A cancelled opening in filter mode changes neither mode nor choices.
    f = open();
    EXPECT_TRUE(f->RBdraaitabel()->isChecked());
    EXPECT_EQ(f->PMdraaiCOL()->currentIndex(), col);
    EXPECT_EQ(f->PMdraaiBEWERKING()->currentText(), "Aantal");
    f->RBfilter()->setChecked(true);
    f->PBannuleren_Action();
    QApplication::processEvents();
    f = open();
    EXPECT_EQ(f->PPFilterDraai()->currentIndex(), 1);

    // Positions that Balansen's shorter pop-ups lack leave them without a choice.
    f->POPMtabel()->setCurrentIndex(2);
    closeBox(f);
    // Balansen has nine columns, so its valid positions are 0 to 8 and 20, 30 and 40 all fall
    // outside. The last number, 1, is still valid and must select "Aantal" regardless.
    CAMTMT940::filterDRAAIproperties = {20, 30, 40, 1};
    f = open();
    EXPECT_EQ(f->PMdraaiCOL()->currentIndex(), -1);
    EXPECT_EQ(f->PMdraaiVALUE()->currentIndex(), -1);
    EXPECT_EQ(f->PMdraaiBEWERKING()->currentText(), "Aantal");
    closeBox(f);
}

TEST_F(FilterWindowTest, ValuesLeftOutAndADatabaseErrorAreTold)
{
    {
        // The inner block ends the builder's life before a window reads the same file.
        testsupport::StatementDbBuilder db(data());
        testsupport::Rows rows;
        for (int i = 0; i < 300; ++i)
            rows.push_back({"NL01", "r" + std::to_string(i), "1"});
        // This is the largest signed 64-bit integer. Two of them under one reference make SQLite's
        // sum() fail with an integer overflow, while the other references add up normally.
        rows.push_back({"NL01", "big", "9223372036854775807"});
        rows.push_back({"NL01", "big", "9223372036854775807"});
        db.Transactions({"StmtIBAN", "NtryRef", "NTRYcount"}, rows);
    }
    // Runs a pivot with references as columns and leaves the operation at "Som". The table is
    // chosen first because that empties the other pop-ups. A new dataset before each run keeps the
    // previous result from being mistaken for this one.
    auto runPivot = [&](const char *value) {
        Filter *f = open();
        f->POPMtabel()->setCurrentIndex(1);
        f->RBdraaitabel()->setChecked(true);
        f->PMdraaiCOL()->setCurrentText("NtryRef");
        f->PMdraaiROW()->setCurrentText("StmtIBAN");
        f->PMdraaiVALUE()->setCurrentText(value);
        DECLenFUNCT::Dshare = std::make_shared<Dataset>();
        f->PBuitvoeren_Action();
        QApplication::processEvents();
    };
    runPivot("Amt");
    EXPECT_TRUE(Filter::LastRunPublished());
    EXPECT_EQ(DECLenFUNCT::Dshare->colcount, 256);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, testsupport::MessageKind::Information);
    // There are 301 references: r0 to r299 and "big". Of the 256 columns one is the row heading,
    // which leaves room for 255 references, so 301 - 255 = 46 are reported as left out.
    EXPECT_NE(dialogs->messages[0].text.find("46"), std::string::npos) << dialogs->messages[0].text;

    runPivot("NTRYcount");
    EXPECT_FALSE(Filter::LastRunPublished());
    EXPECT_TRUE(DECLenFUNCT::Dshare->sData.empty());
    // Messages accumulate over both runs, so the failure is the second entry.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[1].kind, testsupport::MessageKind::Warning);
    EXPECT_NE(dialogs->messages[1].text.find("integer overflow"), std::string::npos);
}

TEST_F(FilterWindowTest, CancelInALongQueryComesBackAtOnceWithNothing)
{
    {
        platform::Database db(data());
        ASSERT_TRUE(db.Connect());
        // SQLite generates 1.5 million rows itself, which is much faster than inserting them one
        // by one. The remainders give 97 accounts and 1999 parties, enough grouping work for the
        // query to be still running when Cancel is clicked.
        ASSERT_TRUE(db.Execute(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1500000) "
            "INSERT INTO Transactions (StmtIBAN, PartyNm, Amt) "
            "SELECT 'NL' || (x % 97), 'P' || (x % 1999), x * 0.01 FROM n"));
    }
    Filter *f = open();
    f->POPMtabel()->setCurrentIndex(1);
    f->RBdraaitabel()->setChecked(true);
    f->PMdraaiCOL()->setCurrentText("StmtIBAN");
    f->PMdraaiROW()->setCurrentText("PartyNm");
    f->PMdraaiVALUE()->setCurrentText("Amt");
    auto empty = DECLenFUNCT::Dshare = std::make_shared<Dataset>();
    using Clock = std::chrono::steady_clock;
    Clock::time_point pressed;
    // Runs inside the modal status window. Pumping events for 200 ms lets the query get going
    // first; the time is taken just before the click so that the whole wait after Cancel is
    // measured.
    analysistest::WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *w) {
        testsupport::PumpEvents(200);
        pressed = Clock::now();
        w->PushButton1()->click();
    });
    // Returns only when the status window is done, so the clock read on the next line gives the
    // time between the click and control coming back.
    f->PBuitvoeren_Action();
    const auto back = Clock::now() - pressed;
    EXPECT_EQ(DECLenFUNCT::Dshare, empty);
    EXPECT_FALSE(Filter::LastRunPublished());
    EXPECT_TRUE(dialogs->messages.empty());
    // At once: the same query run again right after, on the same machine
    // under the same load, is still running when ten times the wait after
    // Cancel has passed (that wait is about 1 ms here, the query some seconds).
    class Deadline : public Progress
    {
      public:
        // The query asks this while it works. A true answer ends it with status Cancelled; had it
        // finished before the deadline, the status would differ and the check would fail.
        bool StopRequested() const override { return Clock::now() >= until; }
        Clock::time_point until;
    } again;
    // The deadline is an absolute time, so it is set right before the query starts. A wait of 1 ms
    // gives the query 10 ms, and a slower machine stretches both.
    again.until = Clock::now() + 10 * back;
    EXPECT_EQ(
        FilterQuery::Uitvoeren(data(), FilterQueryInput::FromDefinition("Transactions"), again)
            .status,
        FilterQueryResult::Status::Cancelled)
        << std::chrono::duration<double>(back).count() << " s after Cancel";
}

// --- The value chooser ---

class ChooserTest : public FilterWindowTest
{
  protected:
    // The order matters: choosing a table leaves the field pop-up without a choice, so the field
    // comes after it, and the chooser is created last, when both are known.
    WindowFilterSelWaarde *chooser(const char *field)
    {
        Filter *f = open();
        f->POPMtabel()->setCurrentIndex(1);
        f->POPMveld()->setCurrentText(field);
        WindowFilterSelWaarde *w = WindowFilterSelWaarde::Instance();
        w->show();
        return w;
    }
    // Clears first and then adds row by row, so an empty list means no selection. The Rows flag
    // widens a single cell to its whole row.
    static void selectRows(QTableView *v, std::initializer_list<int> rows)
    {
        v->clearSelection();
        for (int r : rows)
            v->selectionModel()->select(v->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(ChooserTest, ListsAtMost30000DistinctValuesNullFirst)
{
    {
        testsupport::StatementDbBuilder db(data());
        testsupport::Rows many;
        // Starting at 100000 gives all numbers six digits, so text order equals numeric order and
        // the last value can be predicted.
        for (int i = 0; i < 30010; ++i)
            many.push_back({"x" + std::to_string(100000 + i)});
        many.push_back({std::nullopt});
        many.push_back({""});
        db.Transactions({"PartyNm"}, many);
    }
    WindowFilterSelWaarde *w = chooser("PartyNm");
    const auto &values = w->UniekModel()->Values();
    // Null and "" share one entry at the front. That leaves 29999 places for the others, x100000
    // up to x129998; the remaining eleven are cut off.
    ASSERT_EQ(values.size(), 30000u);
    EXPECT_EQ(values[0], "");
    EXPECT_EQ(values[1], "x100000");
    EXPECT_EQ(values.back(), "x129998");
    EXPECT_EQ(w->UniekModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Veld");
    // Named after the button that opens it.
    EXPECT_EQ(w->windowTitle(), "Selecteer waarden");
    selectRows(w->LBuniekwaarde(), {});
    // Selects every second row, which gives 15000 separate ranges instead of one block. Row 0 is
    // the empty value and row 2 is x100001, hence the second collected value below.
    for (int r = 0; r < 30000; r += 2)
        w->LBuniekwaarde()->selectionModel()->select(
            w->UniekModel()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->PBremoveField_Action();
    EXPECT_EQ(w->UniekModel()->Values().size(), 15000u);
    EXPECT_EQ(w->FilterModel()->Values().size(), 15000u);
    EXPECT_EQ(w->FilterModel()->Values()[1], "x100001");
    w->PBannuleren_Action();
}

TEST_F(ChooserTest, MovesAndOkAndItsFallbacks)
{
    WindowFilterSelWaarde *w = chooser("StmtCcy");
    EXPECT_EQ(w->UniekModel()->Values(), (std::vector<std::string>{"", "EUR", "USD"}));
    // Selected bottom row first, but the values must arrive in list order: EUR, then USD.
    selectRows(w->LBuniekwaarde(), {2, 1});
    w->PBremoveField_Action();
    EXPECT_EQ(w->FilterModel()->Values(), (std::vector<std::string>{"EUR", "USD"}));
    EXPECT_EQ(w->UniekModel()->Values(), (std::vector<std::string>{""}));
    selectRows(w->LBfilter(), {0});
    w->PBaddField_Action();
    EXPECT_EQ(w->UniekModel()->Values(), (std::vector<std::string>{"", "EUR"}));
    selectRows(w->LBuniekwaarde(), {});
    w->PBremoveField_Action();
    EXPECT_EQ(w->FilterModel()->Values(), (std::vector<std::string>{"USD"}));
    // USD was collected earlier and EUR, now in row 1, joins it later. The answer "USD|EUR" thus
    // keeps the order of collecting instead of sorting.
    selectRows(w->LBuniekwaarde(), {1});
    w->PBremoveField_Action();
    w->PBok_Action();
    Filter *f = Filter::Existing();
    EXPECT_EQ(f->sFilter, "USD|EUR");

    // One way of pressing OK: the rows moved to the filter list, the rows then left selected in
    // the unique list, and the text expected in sFilter.
    struct Case
    {
        std::vector<int> collect, select;
        std::string answer;
    };
    const Case cases[] = {
        {{}, {0, 2}, "USD"}, // nothing collected: the lowest selected value
        {{0}, {0}, "EUR"},   // one empty value collected joins to "": fall back
        {{}, {}, ""},        // nothing at all
    };
    for (const Case &c : cases) {
        // Emptied so that an answer from the previous case cannot pass for this one.
        f->sFilter.clear();
        w = WindowFilterSelWaarde::Instance();
        for (int r : c.collect)
            selectRows(w->LBuniekwaarde(), {r});
        if (!c.collect.empty())
            w->PBremoveField_Action();
        // Row numbers in select refer to the list after the move, so whatever selection the move
        // left behind is dropped first.
        w->LBuniekwaarde()->clearSelection();
        for (int r : c.select)
            w->LBuniekwaarde()->selectionModel()->select(w->UniekModel()->index(r, 0),
                                                         QItemSelectionModel::Select |
                                                             QItemSelectionModel::Rows);
        w->PBok_Action();
        QApplication::processEvents();
        EXPECT_EQ(f->sFilter, c.answer);
    }
}

TEST_F(ChooserTest, TheButtonFillsTheValueFieldUnlessCancelled)
{
    Filter *f = open();
    // A known text, so that an unchanged field can be told from one that was emptied.
    f->TFfilterwaarde()->setText("before");
    f->PBselWaarde_Action(); // no field chosen: nothing opens
    EXPECT_FALSE(WindowFilterSelWaarde::IsOpen());
    f->POPMtabel()->setCurrentIndex(1);
    f->POPMveld()->setCurrentText("StmtCcy");
    analysistest::WhenModal<WindowFilterSelWaarde>(
        [](WindowFilterSelWaarde *w) { w->PBannuleren_Action(); });
    f->PBselWaarde_Action();
    EXPECT_EQ(f->TFfilterwaarde()->text(), "before");
    analysistest::WhenModal<WindowFilterSelWaarde>([](WindowFilterSelWaarde *w) {
        // Row 1 is EUR. Once it has moved, USD slides up into row 1, so the same row number is
        // chosen twice and the result is "EUR|USD".
        w->LBuniekwaarde()->selectRow(1);
        w->PBremoveField_Action();
        w->LBuniekwaarde()->selectRow(1);
        w->PBremoveField_Action();
        w->PBok_Action();
    });
    f->PBselWaarde_Action();
    EXPECT_EQ(f->TFfilterwaarde()->text(), "EUR|USD");
    closeBox(f);
}

} // namespace
