// The main window's two chart menu items open a new chart window modally.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "analysis/WindowSTATUSgeneral.h"
#include "reports/BANKWindowGraphic.h"
#include "reports/RapportBijAF.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "shell/MainWindowFixture.h"
#include "support/StatementDbBuilder.h"

namespace {

class ChartMenuTest : public MainWindowFixture
{
  protected:
    // The defaults describe the case where no chart window came up, so opened has to be checked
    // before the other fields mean anything.
    struct Seen
    {
        bool opened = false;
        bool modal = false;
        std::string title;
        std::string mode;
        size_t balanceSeries = 0;
        size_t creditSeries = 0;
    };
    // Triggers the item; a single-shot timer of the modal loop looks at the
    // window on top and closes it with its OK button.
    static Seen trigger(QAction *item)
    {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            auto *w = qobject_cast<BANKWindowGraphic *>(QApplication::activeModalWidget());
            if (!w)
                return;
            seen.opened = true;
            seen.modal = w->isModal() && w->isVisible();
            seen.title = w->windowTitle().toStdString();
            seen.mode = w->sType;
            // Either report may be absent, depending on the chart. Its count then stays 0, which
            // is what the test expects for the other mode.
            if (w->Rapport03)
                seen.balanceSeries = w->Rapport03->ChartView1()->Series.size();
            if (w->Rapport01)
                seen.creditSeries = w->Rapport01->ChartView1()->Series.size();
            w->PBok()->click();
        });
        item->trigger();
        return seen;
    }
};

TEST_F(ChartMenuTest, EachChartItemOpensItsChartWindow)
{
    Hoofdscherm *w = start();
    {
        testsupport::StatementDbBuilder db(dataFolder() / "data.sqlite");
        // One account with a credit in January and a debit in February: a single account gives the
        // balance chart its one series, and both directions occur for the other chart.
        db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "Amt", "CdtDbtInd"},
                        {{"NL01BANK0000000001", "1", "2024-01-02", "100.25", "CRDT"},
                         {"NL01BANK0000000001", "1", "2024-02-03", "20.5", "DBIT"}});
        db.Summarize();
    }
    // The builder's block has ended, so its connection is closed before the window looks at the
    // file.
    w->updateFileOpen();
    w->LBfilteractief()->setText("Filter op : NL01BANK0000000001");
    struct Case
    {
        QAction *item;
        const char *mode;
        int text;
        std::string suffix;
    };
    // The filter is set for both items, but only the balance chart, mode 1, shows it in its title.
    const Case cases[] = {
        {w->MIGrapverloop(), "1", 58, " - Filter op : NL01BANK0000000001"},
        {w->MIGrapBijAf(), "3", 59, ""},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.item, nullptr);
        SCOPED_TRACE(c.item->objectName().toStdString());
        const std::string name = DECLenFUNCT::Tekst(c.text);
        ASSERT_FALSE(name.empty());
        const Seen seen = trigger(c.item);
        ASSERT_TRUE(seen.opened);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.title, name + c.suffix);
        EXPECT_EQ(seen.mode, c.mode);
        EXPECT_EQ(DECLenFUNCT::sInstruct, c.mode);
        EXPECT_EQ(DECLenFUNCT::sWindowName, name);
        // One side is a std::string so that the texts are compared; two const char pointers would
        // compare addresses.
        EXPECT_EQ(seen.balanceSeries, c.mode == std::string("1") ? 1u : 0u);
        EXPECT_EQ(seen.creditSeries, c.mode == std::string("3") ? 2u : 0u);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(shown().messages.empty());
}

TEST_F(ChartMenuTest, TheBalanceChartReadsItsRowsBehindAProgressWindowThatCancels)
{
    Hoofdscherm *w = start();
    {
        // Enough rows that reading them lasts well beyond a click.
        testsupport::StatementDbBuilder db(dataFolder() / "data.sqlite");
        db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "Amt", "CdtDbtInd"},
                        {{"NL01BANK0000000001", "1", "2024-01-02", "100.25", "CRDT"}});
        // Makes 400,000 rows over 500 accounts and 1,500 dates. For x = 1501 the row is account
        // NL1, one day after 2020-01-01, amount 501 * 0.25 = 125.25.
        ASSERT_TRUE(db.Db().Execute(
            "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 400000) "
            "INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, BookgDt, Amt, CdtDbtInd) "
            "SELECT 'NL' || (x % 500), '1', date('2020-01-01', '+' || (x % 1500) || ' days'), "
            "x % 1000 * 0.25, 'DBIT' FROM k"));
        db.Summarize();
    }
    w->updateFileOpen();
    WindowSTATUSgeneral::SetTickMs(20);
    // Zero lets the progress window appear without a delay. The call returns the former setting,
    // which is put back at the end.
    const int showAfter = WindowSTATUSgeneral::ShowAfterMs(0);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "read to its end");
        struct
        {
            std::string title, task, button;
            bool chart = false, frozen = false;
            size_t series = 0, points = 0;
        } seen;
        QTimer watcher;
        // A repeating timer, because two modal windows follow each other in one trigger: the
        // progress window and then the chart. Each tick acts on whichever is on top.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget *top = QApplication::activeModalWidget();
            if (auto *status = qobject_cast<WindowSTATUSgeneral *>(top)) {
                // The title serves as a flag: once it has been noted, later ticks leave the window
                // alone, so the button is clicked at most once. A window not yet visible is left
                // for the next tick.
                if (!status->isVisible() || !seen.title.empty())
                    return;
                seen.title = status->windowTitle().toStdString();
                seen.task = status->LBtaskDESC()->text().toStdString();
                seen.button = status->PushButton1()->text().toStdString();
                if (cancel)
                    status->PushButton1()->click();
            } else if (auto *chart = qobject_cast<BANKWindowGraphic *>(top)) {
                seen.chart = true;
                const ReportChartView *c = chart->Rapport03->ChartView1();
                seen.frozen = c->Freeze;
                seen.series = c->Series.size();
                seen.points = c->Series.empty() ? 0 : c->Series[0]->Values.size();
                chart->PBok()->click();
            }
        });
        watcher.start(5);
        // Returns only after the chart window is closed, so seen is complete when the checks below
        // read it.
        w->MIGrapverloop()->trigger();
        watcher.stop();
        EXPECT_EQ(seen.title, DECLenFUNCT::Tekst(30));
        EXPECT_EQ(seen.task, "Bezig met ophalen data uit database");
        EXPECT_EQ(seen.button, DECLenFUNCT::Tekst(207));
        // The chart window opens after a cancel too; what differs is its content, not whether it
        // appears.
        ASSERT_TRUE(seen.chart);
        // Cancelled, the chart stays as an early end leaves it: frozen and empty.
        EXPECT_EQ(seen.frozen, cancel);
        EXPECT_EQ(seen.series, cancel ? 0u : 1u);
        if (!cancel) {
            // x % 1500 gives day offsets 0 to 1499, so there are 1,500 dates in the rows; asking
            // for more points than that rules out a chart with only part of them.
            EXPECT_GT(seen.points, 1500u);
        }
    }
    // Both settings are static and outlive this test, so they are set back for the tests that run
    // later in the same process.
    WindowSTATUSgeneral::ShowAfterMs(showAfter);
    WindowSTATUSgeneral::SetTickMs(500);
    EXPECT_TRUE(shown().messages.empty());
}

} // namespace
