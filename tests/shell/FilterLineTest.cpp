// The main filter as the main window's filter line and the window titles
// show it: readable in each language, within the line's width and within
// about 120 characters of a title, the date range always whole, for 1, 2
// and 36 of 37 accounts, set through the filter button and worded anew when
// the language changes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "analysis/ADFWindowDetails.h"
#include "analysis/ModalDriver.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "filters/DatepickField.h"
#include "filters/Filter.h"
#include "filters/WindowFilter.h"
#include "platform/text.h"
#include "reports/BANKWindowGraphic.h"
#include "shell/MainWindowFixture.h"
#include "statements/CAMTMT940.h"
#include "support/StatementDbBuilder.h"
#include "support/Wait.h"

using analysistest::WhenModal;

namespace {

// The texts in kWordings hold this 37 as written digits, so a change here needs a change there
// too. The tests' largest selection, 36, is all accounts but one.
constexpr int kAccounts = 37;

// Builds a made-up account number of fixed length: i = 0 gives NL10BANK0000001000 and i = 36 gives
// NL46BANK0000001036. With two digits after NL for the whole range, text order equals index order
// and no number is part of another, so a search in a title cannot hit the wrong account.
std::string account(int i)
{
    char s[32];
    std::snprintf(s, sizeof s, "NL%02dBANK%010d", 10 + i, 1000 + i);
    return s;
}

// What a language calls "<n> of 37 accounts" and "<start> to <end>".
struct Wording
{
    const char *code;
    // Starts with a blank, because the tests put the count in front: "36" and " of 37 accounts"
    // make "36 of 37 accounts".
    const char *ofAll;
    // Holds both ends of the range filterFirst sets, so finding it proves that neither date was
    // cut off.
    const char *dates;
};
// The order is that of the flag button, Dutch first. The reload test takes entries 1, 2, 3 and 0
// to follow one press after another.
const Wording kWordings[] = {
    {"NL", " van 37 rekeningen", "2024-03-01 t/m 2024-06-30"},
    {"EN", " of 37 accounts", "2024-03-01 to 2024-06-30"},
    {"DE", " von 37 Konten", "2024-03-01 bis 2024-06-30"},
    {"FR", " sur 37 comptes", "du 2024-03-01 au 2024-06-30"},
};

class FilterLineTest : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        // The base class prepares the environment first; TearDown undoes things in the opposite
        // order.
        MainWindowFixture::SetUp();
        WindowSTATUSgeneral::SetTickMs(20);
    }
    void TearDown() override
    {
        // These settings are static and outlive a test, so the task, the tick and the CAMTMT940
        // values are put back here. Otherwise the next test in the same process would start with
        // them.
        WindowSTATUSgeneral::SetTask(1, {});
        WindowSTATUSgeneral::SetTickMs(500);
        CAMTMT940::ResetToInitialValues();
        MainWindowFixture::TearDown();
    }
    // Starts the window first and writes the database afterwards, so the accounts reach the filter
    // through updateFileOpen and not through the start.
    Hoofdscherm *startWithAccounts()
    {
        Hoofdscherm *w = start();
        testsupport::Rows rows;
        // One row per account, on the 15th of a month from January to September: i = 0 gives
        // 2024-01-15, i = 8 gives 2024-09-15 and i = 9 is January again. Accounts 0 and 1
        // therefore book before the March to June range of filterFirst; the tests look at wording,
        // not at row counts.
        for (int i = 0; i < kAccounts; ++i)
            rows.push_back(
                {account(i), "2024-0" + std::to_string(1 + i % 9) + "-15", "10.00", "CRDT"});
        testsupport::StatementDbBuilder(dataFolder() / "data.sqlite")
            .Transactions({"StmtIBAN", "BookgDt", "Amt", "CdtDbtInd"}, rows)
            .Summarize();
        w->updateFileOpen();
        // An EXPECT and not an ASSERT, because an ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_EQ(DECLenFUNCT::sFILTERoptionsIBAN.size(), size_t(kAccounts));
        return w;
    }

    // The filter button, the first n accounts ticked, the others not, a date range, OK.
    static void filterFirst(Hoofdscherm *w, int n)
    {
        // The handler is set up before the click below, since the dialog is operated and closed
        // while that click is still running.
        WhenModal<WindowFilter>([n](WindowFilter *f) {
            // A cell click flips a tick, so only rows in the wrong state are clicked. This gives
            // the same result from any earlier selection, which lets the tests go from 36 accounts
            // back to 1. It needs the rows to be in account order.
            for (int row = 0; row < f->LBiban()->rowCount(); ++row)
                if ((f->LBiban()->item(row, 0)->checkState() == Qt::Checked) != (row < n))
                    f->LBiban_CellClick(row, 0);
            f->CBdatum()->setChecked(true);
            // The dates are put straight into the fields, without going through a date picker.
            f->DatepickFieldStart()->sDatum = "2024-03-01";
            f->DatepickFieldEind()->sDatum = "2024-06-30";
            f->PBok()->click();
        });
        w->BevelBfilter()->click();
    }

    // Presses the flag button until the language is reached: from Dutch to French takes three
    // presses, and to the current language none. Four presses would be a full round, so the loop
    // ends even if the code never turns up. The ASSERT then leaves this function but not the
    // calling test.
    static void switchTo(Hoofdscherm *w, const std::string &code)
    {
        for (int i = 0; i < 4 && DECLenFUNCT::sTaal != code; ++i)
            w->BBtaal()->click();
        ASSERT_EQ(DECLenFUNCT::sTaal, code);
    }

    // The title of the window the menu item opens, closed again at once.
    template <class Window> static std::string titleOf(QAction *item)
    {
        // Stays in place when no window of the expected class appears, so the caller's check fails
        // with a readable text.
        std::string title = "<no window>";
        // The handler refers to the local title, so the watcher must not outlive this function.
        // The QPointer turns null if the timer has already been deleted, and deleting null does
        // nothing.
        QPointer<QTimer> watcher = WhenModal<Window>([&title](Window *window) {
            title = window->windowTitle().toStdString();
            window->PBok()->click();
        });
        item->trigger();
        testsupport::PumpEvents(20);
        delete watcher.data();
        return title;
    }

    // Measures the text as one unwrapped line in the label's own font, against the room inside its
    // margins.
    static void expectFits(const QLabel *label)
    {
        const QFontMetrics metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
    }
};

TEST_F(FilterLineTest, TheLineFitsAndShowsTheDatesForOneTwoAndAllButOneAccount)
{
    Hoofdscherm *w = startWithAccounts();
    for (const Wording &words : kWordings) {
        switchTo(w, words.code);
        // The singular, the plural with both accounts named, and the longest case, in which the
        // rest is counted.
        for (int n : {1, 2, 36}) {
            SCOPED_TRACE(std::string(words.code) + " " + std::to_string(n));
            filterFirst(w, n);
            // The filter itself stays the condition the queries use.
            EXPECT_TRUE(platform::StartsWith(DECLenFUNCT::sMainFilter, "StmtIBAN IN ('"));
            const QLabel *line = w->LBfilteractief();
            const std::string text = line->text().toStdString();
            expectFits(line);
            EXPECT_NE(text.find(words.dates), std::string::npos) << text;
            // The count and its total are searched as one piece, such as "2 van 37 rekeningen".
            EXPECT_NE(text.find(std::to_string(n) + words.ofAll), std::string::npos) << text;
            // Row 0 is ticked for all three counts. The last ticked account differs: with 2 it is
            // account(1), which must be named, and with 36 it is account(35), which must not.
            EXPECT_NE(text.find(account(0)), std::string::npos) << text;
            // A column name in the line would mean that the query condition is shown instead of
            // its wording.
            EXPECT_EQ(text.find("StmtIBAN"), std::string::npos) << text;
            // The first few are named, the rest counted.
            if (n <= 2)
                EXPECT_NE(text.find(account(n - 1)), std::string::npos) << text;
            else
                EXPECT_EQ(text.find(account(n - 1)), std::string::npos) << text;
        }
    }
    // The summary above keeps to its own lines.
    const QLabel *summary = w->LBcurrentFile();
    // The loops end in French with 36 accounts, and the summary is measured in that state. Its
    // text may wrap, so the height counts here and not the width.
    const QFontMetrics metrics(summary->font());
    EXPECT_LE(
        metrics.boundingRect(summary->contentsRect(), Qt::TextWordWrap, summary->text()).height(),
        summary->height());
    EXPECT_LE(summary->geometry().bottom(), w->LBfilteractief()->geometry().top());
}

TEST_F(FilterLineTest, ResultAndChartTitlesHoldTheNameAndTheShortForm)
{
    Hoofdscherm *w = startWithAccounts();
    for (const Wording &words : kWordings) {
        switchTo(w, words.code);
        SCOPED_TRACE(words.code);
        // Set again in each round, before the windows are opened whose titles are read.
        filterFirst(w, 36);
        const std::string list = titleOf<ADFWindowDetails>(w->MItoonTransactiesDetails());
        // Tekst gives the text in the language just chosen; in Dutch the title starts with
        // "Details - Transactiedetails - ".
        EXPECT_TRUE(platform::StartsWith(list, "Details - " + DECLenFUNCT::Tekst(52) + " - "))
            << list;
        const std::string chart = titleOf<BANKWindowGraphic>(w->MIGrapverloop());
        EXPECT_TRUE(platform::StartsWith(chart, DECLenFUNCT::Tekst(58) + " - ")) << chart;
        // Length and content are checked together, since a title that was simply cut short could
        // pass the first and lose the dates or the count.
        for (const std::string &title : {list, chart}) {
            EXPECT_LE(platform::Len(title), 125) << title;
            EXPECT_NE(title.find(words.dates), std::string::npos) << title;
            EXPECT_NE(title.find("36" + std::string(words.ofAll)), std::string::npos) << title;
        }
    }
}

// The main filter is named in a title only where it made the rows: a plain
// analysis and what is made from its rows, not a smart filter or a pivot
// (whose query does not read it), nor what is made from theirs, nor the data
// set's own facts; in every language, whose smart-filter titles are its own.
TEST_F(FilterLineTest, TheTitleNamesTheMainFilterOnlyWhereItMadeTheRows)
{
    Hoofdscherm *w = startWithAccounts();
    // Runs the smart filter dialog and returns the title of its result window, plus that of the
    // column sum made from it. Without sumOfColumns the second stays "<no window>".
    auto smartFilter = [&](bool pivot, bool sumOfColumns) {
        std::string title = "<no window>", derived = "<no window>";
        // Two handlers wait at the same time: this one fills in and runs the dialog, the next one
        // takes the result window that follows.
        WhenModal<Filter>([pivot](Filter *f) {
            f->POPMtabel()->setCurrentIndex(1);
            if (pivot) {
                // The choices come back in the expected pivot title in the order table, column,
                // row, value: "Transactions|CdtDbtInd|StmtIBAN|Amt|".
                f->RBdraaitabel()->click();
                f->PMdraaiCOL()->setCurrentText("CdtDbtInd");
                f->PMdraaiROW()->setCurrentText("StmtIBAN");
                f->PMdraaiVALUE()->setCurrentText("Amt");
            } else {
                f->RBfilter()->click();
                f->POPMveld()->setCurrentText("CdtDbtInd");
                // All 37 rows carry CRDT, so this condition drops none of them. It has to be added
                // to the list before the filter is run.
                f->TFfilterwaarde()->setText("CRDT");
                f->PBtoevoegen()->click();
            }
            f->PBuitvoeren()->click();
        });
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>([&](ADFWindowDetails *d) {
            title = d->windowTitle().toStdString();
            if (sumOfColumns) {
                // The sum window has the same class as d and opens while d is still open, which is
                // why d is passed along. The handler is set up before the action that opens the
                // sum.
                WhenModal<ADFWindowDetails>(
                    [&](ADFWindowDetails *sum) {
                        derived = sum->windowTitle().toStdString();
                        sum->PBok()->click();
                    },
                    d);
                d->LBdetails_ContextualMenuAction("Som kolommen");
            }
            d->PBok()->click();
        });
        w->MIsmartfilter()->trigger();
        testsupport::PumpEvents(20);
        delete watcher.data();
        return std::pair{title, derived};
    };
    // Opens the plain analysis and takes the column sum from it. titleOf does not serve here,
    // because it closes the window before a sum could be made.
    auto sumOfList = [&] {
        std::string derived = "<no window>";
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>([&](ADFWindowDetails *d) {
            WhenModal<ADFWindowDetails>(
                [&](ADFWindowDetails *sum) {
                    derived = sum->windowTitle().toStdString();
                    sum->PBok()->click();
                },
                d);
            d->LBdetails_ContextualMenuAction("Som kolommen");
            d->PBok()->click();
        });
        w->MItoonTransactiesDetails()->trigger();
        testsupport::PumpEvents(20);
        delete watcher.data();
        return derived;
    };
    for (const Wording &words : kWordings) {
        switchTo(w, words.code);
        SCOPED_TRACE(words.code);
        filterFirst(w, 2);
        // Read after the switch, since the word differs by language; in Dutch it is " - Filter:".
        const std::string named = " - " + DECLenFUNCT::Tekst(260);
        struct Seen
        {
            const char *what;
            std::string title, lead;
            // Whether the title must name the main filter; false means it must not.
            bool filtered;
        };
        const auto [filterTitle, filterSum] = smartFilter(false, true);
        const auto [pivotTitle, pivotSum] = smartFilter(true, false);
        // Filling the array opens the windows, in the order written, all under the same filter of
        // two accounts.
        const Seen seen[] = {
            {"analysis", titleOf<ADFWindowDetails>(w->MItoonTransactiesDetails()),
             "Details - " + DECLenFUNCT::Tekst(52), true},
            {"sum of the analysis", sumOfList(), "Details - Som velden", true},
            {"smart filter", filterTitle,
             "Details - " + DECLenFUNCT::Tekst(96) + ": Transactions [CdtDbtInd|", false},
            {"sum of the smart filter", filterSum, "Details - Som velden", false},
            {"pivot", pivotTitle,
             "Details - " + DECLenFUNCT::Tekst(97) + ": Transactions|CdtDbtInd|StmtIBAN|Amt|",
             false},
            {"data set info", titleOf<ADFWindowDetails>(w->MIinfoBANKfile()),
             "Details - Info bankbestand(en)", false},
        };
        for (const Seen &s : seen) {
            SCOPED_TRACE(s.what);
            EXPECT_TRUE(platform::StartsWith(s.title, s.lead)) << s.title;
            // Compares two truth values, so it fails both when the filter is missing and when it
            // is named where it does not belong. The dates are a second sign of the same thing.
            EXPECT_EQ(s.title.find(named) != std::string::npos, s.filtered) << s.title;
            EXPECT_EQ(s.title.find(words.dates) != std::string::npos, s.filtered) << s.title;
        }
    }
}

TEST_F(FilterLineTest, TheLineFollowsTheLanguageAndStaysAfterAReload)
{
    Hoofdscherm *w = startWithAccounts();
    filterFirst(w, 2);
    // The filter is set once, in Dutch, and not touched in the loop: one press per entry leads
    // through English, German and French back to Dutch, and the line must be worded anew each
    // time.
    for (const Wording &words : {kWordings[1], kWordings[2], kWordings[3], kWordings[0]}) {
        w->BBtaal()->click();
        ASSERT_EQ(DECLenFUNCT::sTaal, words.code);
        const std::string text = w->LBfilteractief()->text().toStdString();
        EXPECT_NE(text.find("2" + std::string(words.ofAll)), std::string::npos) << text;
        EXPECT_NE(text.find(words.dates), std::string::npos) << text;
    }
    // The reloads left the filter's two accounts ticked; every account ticked
    // and no dates: no restriction.
    int ticked = -1;
    // Counts the ticks it finds and sets the others: 2 counted and 35 clicked make 37. The count
    // starts at -1 outside, so a dialog that never opened is not mistaken for one without ticks.
    WhenModal<WindowFilter>([&ticked](WindowFilter *f) {
        ticked = 0;
        for (int row = 0; row < f->LBiban()->rowCount(); ++row) {
            if (f->LBiban()->item(row, 0)->checkState() == Qt::Checked)
                ++ticked;
            else
                f->LBiban_CellClick(row, 0);
        }
        // The dates have to go as well, because a date range restricts the rows even with all
        // accounts ticked.
        f->CBdatum()->setChecked(false);
        f->PBok()->click();
    });
    w->BevelBfilter()->click();
    EXPECT_EQ(ticked, 2);
    EXPECT_EQ(w->LBfilteractief()->text(), "");
    // A lone "|" is what the filter holds when nothing is restricted.
    EXPECT_EQ(DECLenFUNCT::sMainFilter, "|");
}

} // namespace
