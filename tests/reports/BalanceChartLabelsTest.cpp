// The daily balance chart over seventeen years, probed in the picture it
// shows at several window widths: its day labels stand apart in one row,
// none cut at the control's edges, and its tick marks do not run together
// into a band along the zero line.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <memory>
#include <string>
#include <vector>

#include "platform_ui/QtGraphics.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "reports/ReportFixture.h"
#include "support/Wait.h"

using namespace reportstest;

namespace {

bool inked(QRgb p)
{
    return qGray(p) < 100;
}

// Runs of inked columns in rows [top, bottom), split at gaps of 3 or more
// clean columns: one run per word of text.
std::vector<std::pair<int, int>> inkRuns(const QImage &img, int top, int bottom)
{
    std::vector<std::pair<int, int>> runs;
    int gap = 3;
    for (int x = 0; x < img.width(); ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y)
            ink = inked(img.pixel(x, y));
        if (!ink) {
            ++gap;
            continue;
        }
        if (gap >= 3)
            runs.push_back({x, x});
        runs.back().second = x;
        gap = 0;
    }
    return runs;
}

class BalanceChartLabelsTest : public ReportTest
{
};

TEST_F(BalanceChartLabelsTest, SeventeenYearsOfDaysLabelledApartAtEveryWidth)
{
    std::vector<Tx> rows;
    for (int year = 2007; year <= 2024; ++year)
        for (int month = 1; month <= 12; ++month) {
            char day[11];
            std::snprintf(day, sizeof day, "%04d-%02d-15", year, month);
            rows.push_back({kA, "1", day, month % 2 ? 30000 : 20000, month % 2 ? "CRDT" : "DBIT"});
        }
    {
        testsupport::StatementDbBuilder db(dataFile());
        write(db, rows, {{kA, "1", "2007-01-01", 100000}});
    }
    DECLenFUNCT::sMainFilter = filterText({kA});
    DECLenFUNCT::sStartDATE = "2007-01-01";
    DECLenFUNCT::sEndDATE = "2024-12-31";
    auto panel = std::make_unique<RapportSaldoVerloop>();
    panel->resize(754, 306);
    panel->Open();
    ReportChartView *chart = panel->ChartView1();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !chart->Freeze && !chart->Series.empty(); }))
        << "the chart was not filled";
    ASSERT_GT(chart->Axes[0]->Label.size(), 6500u);

    // The widest label the axis can write, in the axis's font.
    auto measure = QtGraphics::NewMeasuring();
    chart->Axes[0]->LabelStyle->ApplyFont(*measure);
    const int widest = int(measure->StringWidth("2024-12-31")) + 1;

    for (int width : {500, 754, 1100, 1384, 1900}) {
        panel->resize(width, 500);
        const QImage img = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(img.width(), chart->width()) << width;
        const ChartPlot &plot = *chart->Plot;
        const int bottom = plot.Top + plot.Height;

        // The label row lies below the ticks and above the control's border.
        const auto labels = inkRuns(img, bottom + 5, img.height() - 2);
        ASSERT_GE(labels.size(), 3u) << width;
        for (const auto &[from, to] : labels)
            EXPECT_LE(to - from + 1, widest) << width << ": labels run together at x " << from;
        EXPECT_GE(labels.front().first, 1) << width << ": the first label is cut";
        EXPECT_LE(labels.back().second, img.width() - 2) << width << ": the last label is cut";

        // The balance stays above 0, so the zero line is the plot's bottom
        // edge; ticks hang 3 pixels below it: one by each label, no band.
        const int tickRow = bottom + 2;
        int ticks = 0;
        for (int x = plot.Left; x < plot.Left + plot.Width; ++x)
            ticks += inked(img.pixel(x, tickRow));
        EXPECT_LE(ticks, int(labels.size()) + 2) << width;
    }
}

} // namespace
