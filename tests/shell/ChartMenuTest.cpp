// The main window's two chart menu items open a new chart window modally.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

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
        db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "Amt", "CdtDbtInd"},
                        {{"NL01BANK0000000001", "1", "2024-01-02", "100.25", "CRDT"},
                         {"NL01BANK0000000001", "1", "2024-02-03", "20.5", "DBIT"}});
        db.Summarize();
    }
    w->updateFileOpen();
    w->LBfilteractief()->setText("Filter op : NL01BANK0000000001");
    struct Case
    {
        QAction *item;
        const char *mode;
        int text;
        std::string suffix;
    };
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
        EXPECT_EQ(seen.balanceSeries, c.mode == std::string("1") ? 1u : 0u);
        EXPECT_EQ(seen.creditSeries, c.mode == std::string("3") ? 2u : 0u);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(shown().messages.empty());
}

} // namespace
