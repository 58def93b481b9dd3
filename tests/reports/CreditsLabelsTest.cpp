// The credits and debits chart with "Toon Labels", probed in the picture it
// shows at window widths from the smallest up: every value label stands
// apart from the others (a label that would meet one moves or goes), and at
// a width where all fit, all twelve months show both their labels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "platform_ui/QtGraphics.h"
#include "reports/RapportBijAF.h"
#include "reports/ReportChartView.h"
#include "reports/ReportFixture.h"
#include "support/Wait.h"

using namespace reportstest;

namespace {

struct Box
{
    int left, top, right, bottom;
};

// Groups of the pixels in the rectangle where two pictures differ, a pixel joining a group within 4
// columns and 3 rows: the glyphs of one label join, two labels 4 clean
// columns or 3 clean rows apart do not.
std::vector<Box> inkGroups(const QImage &img, const QImage &without, const Box &area)
{
    const int w = area.right - area.left, h = area.bottom - area.top;
    std::vector<int> group(size_t(w) * size_t(h), -1);
    std::vector<Box> boxes;
    auto at = [&](int x, int y) -> int & { return group[size_t(y) * size_t(w) + size_t(x)]; };
    auto ink = [&](int x, int y) {
        return img.pixel(area.left + x, area.top + y) != without.pixel(area.left + x, area.top + y);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!ink(x, y) || at(x, y) >= 0)
                continue;
            const int id = int(boxes.size());
            boxes.push_back({x, y, x, y});
            std::vector<std::pair<int, int>> todo{{x, y}};
            at(x, y) = id;
            while (!todo.empty()) {
                const auto [cx, cy] = todo.back();
                todo.pop_back();
                Box &b = boxes[size_t(id)];
                b = {std::min(b.left, cx), std::min(b.top, cy), std::max(b.right, cx),
                     std::max(b.bottom, cy)};
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -4; dx <= 4; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || at(nx, ny) >= 0 ||
                            !ink(nx, ny))
                            continue;
                        at(nx, ny) = id;
                        todo.push_back({nx, ny});
                    }
            }
        }
    return boxes;
}

class CreditsLabelsTest : public ReportTest
{
};

TEST_F(CreditsLabelsTest, ValueLabelsStandApartAtEveryWidth)
{
    // Credits and debits of like size each month, as a salary account has
    // them: 14640.0 beside 14830.4 in January.
    std::vector<Tx> rows;
    for (int m = 1; m <= 12; ++m) {
        char day[11];
        std::snprintf(day, sizeof day, "2024-%02d-10", m);
        rows.push_back({kA, "1", day, 1464000 + 5310 * (m - 1), "CRDT"});
        rows.push_back({kA, "1", day, 1483040 + 4270 * (m % 5), "DBIT"});
    }
    {
        testsupport::StatementDbBuilder db(dataFile());
        write(db, rows);
    }
    auto panel = std::make_unique<RapportBijAF>();
    panel->resize(754, 306);
    panel->Open();
    panel->show();
    ReportChartView *chart = panel->ChartView1();
    ASSERT_EQ(chart->Series.size(), 2u);
    panel->Chk_DataLabel()->setChecked(true);
    ASSERT_TRUE(chart->DataLabel);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !chart->AnimationRunning(); }))
        << "the columns did not grow in";

    // The widest label, in the labels' font.
    auto measure = QtGraphics::NewMeasuring();
    chart->DataLabel->ApplyFont(*measure);
    int widest = 0, count = 0;
    for (const auto &s : chart->Series)
        for (const auto &v : s->Values) {
            const std::string text = platform::Format(v.ToDouble(), chart->DataLabel->Format);
            widest = std::max(widest, int(measure->StringWidth(text)) + 1);
            ++count;
        }
    const int tall = int(measure->TextHeight()) + 1;
    ASSERT_EQ(count, 24);

    int allShownFrom = 0;
    for (int width = 754; width <= 1920; width += 9) {
        SCOPED_TRACE(width);
        panel->resize(width, 306);
        const QImage img = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The same chart without its labels: what differs is their ink.
        panel->Chk_DataLabel()->setChecked(false);
        const QImage without = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        panel->Chk_DataLabel()->setChecked(true);
        ASSERT_EQ(img.width(), chart->width());
        const ChartPlot &plot = *chart->Plot;
        // Inside the plot, clear of its two axis lines and their ticks.
        const Box area{int(plot.Left) + 3, int(plot.Top), int(plot.Left + plot.Width),
                       int(plot.Top + plot.Height) - 3};
        const std::vector<Box> labels = inkGroups(img, without, area);
        ASSERT_GE(labels.size(), 12u) << "a label for every month";
        for (const Box &b : labels) {
            EXPECT_LE(b.right - b.left + 1, widest)
                << "labels run together at x " << area.left + b.left;
            EXPECT_LE(b.bottom - b.top + 1, tall)
                << "labels stand on each other at x " << area.left + b.left;
        }
        if (labels.size() == 24u && allShownFrom == 0)
            allShownFrom = width;
        if (allShownFrom != 0) {
            EXPECT_EQ(labels.size(), 24u) << "a label was left out where all had room before";
        }
    }
    EXPECT_NE(allShownFrom, 0) << "not even the widest window shows every label";
}

} // namespace
