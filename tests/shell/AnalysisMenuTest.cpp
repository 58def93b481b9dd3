// The main window's analysis menu items open their results.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "analysis/ADFWindowDetails.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/ModalDriver.h"
#include "shell/MainWindowFixture.h"

using namespace analysistest;

namespace {

class AnalysisMenuTest : public MainWindowFixture
{
  protected:
    // The defaults double as a result: rows stays -1 when no window opened, since then nothing
    // fills the struct.
    struct Seen
    {
        std::string title;
        int64_t rows = -1;
        bool extra = false;
    };
    Seen trigger(QAction *item)
    {
        Seen seen;
        // Must be set up before trigger(), which returns only after the modal window has closed.
        // The values are read before the click on OK ends that window.
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>([&seen](ADFWindowDetails *w) {
            seen.title = w->windowTitle().toStdString();
            seen.rows = w->DataSetAdd ? w->DataSetAdd->rowcount : -1;
            seen.extra = !w->LBextra()->isHidden();
            w->PBok()->click();
        });
        item->trigger();
        // The QPointer is null if the timer has already been deleted, which makes this delete
        // harmless; otherwise it stops the watcher from reaching a later window.
        delete watcher.data();
        return seen;
    }
};

TEST_F(AnalysisMenuTest, EachItemOpensItsResult)
{
    Hoofdscherm *w = start();
    buildStatementDatabase(dataFolder() / "data.sqlite");
    w->LBfilteractief()->setText("Filter actief");
    struct Case
    {
        QAction *item;
        int text;
        int64_t rows;
        bool extra;
        // False only for the last item, whose title must lack the filter text although the label
        // is set.
        bool filtered = true; // the main filter made the rows
    };
    const Case cases[] = {
        {w->MItoonTransactiesDetails(), 52, 9, false},
        // The rows without a counter-party account are one row.
        {w->MItransPerPartyIBAN(), 53, 5, false},
        {w->MIsaldoRek(), 54, 5, false},
        {w->MIbenfordLaw(), 55, 9, true},
        {w->MIdayofweek(), 56, 7, false},
        {w->MIdoubleUseIBAN(), 57, 2, false},
        // The facts of the whole data set.
        {w->MIinfoBANKfile(), 0, 12, false, false},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.item, nullptr);
        SCOPED_TRACE(c.item->objectName().toStdString());
        // Number 0 marks the item whose name is a fixed text instead of one from the language
        // table.
        const std::string name = c.text ? DECLenFUNCT::Tekst(c.text) : "Info bankbestand(en)";
        ASSERT_FALSE(name.empty());
        const Seen seen = trigger(c.item);
        // With the filter the full title is "Details - ", the item's name, then " - Filter
        // actief", taken from the label set above.
        EXPECT_EQ(seen.title, "Details - " + name + (c.filtered ? " - Filter actief" : ""));
        EXPECT_EQ(seen.rows, c.rows);
        EXPECT_EQ(seen.extra, c.extra);
        EXPECT_EQ(DECLenFUNCT::sInstruct, "1");
    }
}

TEST_F(AnalysisMenuTest, AFailingQueryIsReportedNotShownEmpty)
{
    Hoofdscherm *w = start();
    testsupport::StatementDbBuilder db(dataFolder() / "data.sqlite");
    // The file still opens but the query must fail. The window's handler then never runs, and the
    // one message has to carry the database's own error text.
    ASSERT_TRUE(db.Db().Execute("DROP TABLE Transactions"));
    const Seen seen = trigger(w->MItoonTransactiesDetails());
    EXPECT_EQ(seen.rows, -1); // no window
    ASSERT_EQ(shown().messages.size(), 1u);
    EXPECT_NE(shown().messages[0].text.find("no such table: Transactions"), std::string::npos);
}

} // namespace
