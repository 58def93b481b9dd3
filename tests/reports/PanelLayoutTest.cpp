// The panels' controls at the chart window's smallest size, in every
// language: inside the panel, clear of each other, and wide enough for their
// texts (read from the built language database).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>

#include "chart/ChartDataPoint.h"
#include "platform/files.h"
#include "reports/BANKWindowGraphic.h"
#include "reports/RapportBijAF.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "reports/ReportFixture.h"
#include "shared/LanguageTexts.h"
#include "support/Wait.h"

using namespace reportstest;

namespace {

// Measures the current text in the label's own font, so the result follows whichever language is
// loaded.
int textWidth(const QLabel *l)
{
    return QFontMetrics(l->font()).horizontalAdvance(l->text());
}

class PanelLayoutTest : public ReportTest
{
};

// Four languages times two modes give eight windows over one database, written once in its own
// scope so that the builder is gone before the first window opens. The credit of 1,234,567.89 is
// there to give long amount texts.
TEST_F(PanelLayoutTest, TheTopRowsFitTheSmallestWindowInEveryLanguage)
{
    {
        testsupport::StatementDbBuilder db(dataFile());
        write(db, {{kA, "1", "2023-01-02", 123456789, "CRDT"}}, {{kA, "1", "2023-01-01", 100}});
    }
    DECLenFUNCT::sStartDATE = "2023-01-01";
    DECLenFUNCT::sEndDATE = "2023-01-03";
    for (const char *code : {"NL", "EN", "DE", "FR"}) {
        SCOPED_TRACE(code);
        // Replaces the fixture's Dutch texts, so it has to run before the title is looked up and
        // before the window builds its labels.
        ASSERT_TRUE(useLanguage(code)) << "Language.db not found";
        for (const char *mode : {"1", "3"}) {
            DECLenFUNCT::sInstruct = mode;
            // Mode 1 goes with text 58 and mode 3 with text 59; both statics are set before the
            // window is constructed.
            DECLenFUNCT::sWindowName = DECLenFUNCT::Tekst(mode[0] == '1' ? 58 : 59);
            BANKWindowGraphic w;
            w.show();
            testsupport::PumpEvents(10);
            // The geometry checks only mean something at this exact size, so another size ends the
            // test here.
            ASSERT_EQ(w.size(), QSize(754, 400));
            // Each block runs only when the window holds that panel; a null pointer skips it.
            if (RapportBijAF *p = w.Rapport01) {
                const QRect caption = p->LBomschr()->geometry(),
                            box = p->Chk_DataLabel()->geometry(), value = p->LBwaarde()->geometry(),
                            years = p->PMjaar()->geometry();
                // The row is checked from left to right, each control against its right-hand
                // neighbour, with the panel's edges at both ends.
                EXPECT_GE(caption.left(), 0);
                EXPECT_LE(caption.right(), box.left());
                EXPECT_LE(box.right(), value.left());
                EXPECT_LE(value.right(), years.left());
                EXPECT_LE(years.right(), p->width());
                EXPECT_GE(caption.width(), textWidth(p->LBomschr()));
                // The size hint also counts the check mark and its spacing, which the text width
                // alone would leave out.
                EXPECT_GE(box.width(), p->Chk_DataLabel()->sizeHint().width());
                EXPECT_LE(p->ChartView1()->geometry().right(), p->width());
            }
            if (RapportSaldoVerloop *p = w.Rapport03) {
                const auto &serie = p->ChartView1()->Series.at(0);
                // Calling the hover handler directly fills LBwaarde with a date and the large
                // amount, so this must come before its width is measured.
                p->ChartView1_ClosestDataPointChanged(std::make_shared<ChartDataPoint>(
                    serie, 2, "2023-01-02", float(serie->Values[2].ToDouble())));
                const QRect caption = p->LBuitleg()->geometry(), value = p->LBwaarde()->geometry();
                EXPECT_LE(caption.right(), value.left());
                EXPECT_LE(value.right(), p->width());
                EXPECT_GE(caption.width(), textWidth(p->LBuitleg()));
                EXPECT_GE(value.width(), textWidth(p->LBwaarde()))
                    << p->LBwaarde()->text().toStdString();
            }
            EXPECT_GE(w.LBshowed()->width(), textWidth(w.LBshowed()));
        }
    }
}

} // namespace
