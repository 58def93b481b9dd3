// The line plot's stored points follow the values as GetValue reads them:
// gaps for null, non-numbers and positions past the serie's end, the
// logarithm on a logarithmic axis, the stack on a stacked type.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ChartProbe.h"

namespace {

// Makes PlotLine callable from the test, so that the points can be stored without a full paint.
class LineProbe : public ChartProbe
{
  public:
    using ChartCore::PlotLine;
};

struct Case
{
    const char *name;
    int64_t type;
    bool logarithmic;
    // One inner list per serie; lists shorter than the labels test the positions past their end.
    std::vector<std::vector<platform::ChartValue>> series;
};

TEST(ChartLinePoints, StoredPointsFollowGetValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using V = platform::ChartValue;
    // Zero and -1 have no logarithm and must become gaps on the logarithmic axis. The stacked
    // lists have their nulls at different positions, so a gap in one serie meets a value in the
    // other.
    const Case cases[] = {
        {"linear with gaps", 200, false, {{V(3.0), V(), V(5.0), V(nan), V(inf), V(-2.0)}}},
        {"short serie", 200, false, {{V(1.0), V(2.0)}}},
        {"logarithmic", 200, true, {{V(10.0), V(0.0), V(-1.0), V(100.0), V(), V(1.0)}}},
        {"stacked", 201, false, {{V(1.0), V(-2.0), V(3.0), V()}, {V(4.0), V(5.0), V(), V(6.0)}}},
    };
    // More labels than any stacked or short serie has values: the two-value serie must still store
    // six points, four of them gaps.
    constexpr int64_t kLabels = 6;
    constexpr double kRowsPerUnit = 4;
    for (const Case &c : cases) {
        LineProbe p;
        p.SetType(c.type);
        p.Axes = {std::make_shared<ChartAxis>(), std::make_shared<ChartAxis>()};
        // Six categories of 50 pixels fill the plot width of 300.
        p.Axes[0]->UnitWidth = 50;
        p.Axes[1]->UnitWidth = kRowsPerUnit;
        p.Axes[1]->SetMajorUnit(1);
        p.Axes[1]->LogarithmicScale = c.logarithmic;
        p.Plot = std::make_shared<ChartPlot>();
        p.Plot->Width = 300;
        p.Plot->Height = 200;
        // The row of value 0, halfway down the plot, so that negative values have room below it.
        p.BaseDrawY = 100;
        for (int64_t i = 0; i < kLabels; ++i)
            p.Labels.push_back(std::to_string(i + 1));
        for (const auto &values : c.series) {
            auto s = std::make_shared<ChartSerie>();
            s->MarkerType = 0;
            s->Values = values;
            p.Series.push_back(s);
        }
        NullGraphics g(400, 300);
        p.PlotLine(g, -1, false);
        for (size_t si = 0; si < p.Series.size(); ++si) {
            const auto &pts = p.Series[si]->mPts;
            // Gaps are stored too, so the index of a point is its category.
            ASSERT_EQ(pts.size(), size_t(kLabels)) << c.name;
            for (int64_t j = 0; j < kLabels; ++j) {
                bool missing = false;
                // GetValue is the reference: it already applies the logarithm and the stack, so
                // the same formula below serves each case.
                const double v = p.GetValue(j, int64_t(si), missing, false, false);
                const auto &pt = pts[size_t(j)];
                EXPECT_EQ(pt.Nil, missing) << c.name << " serie " << si << " point " << j;
                EXPECT_EQ(pt.X, j * 50) << c.name << " serie " << si << " point " << j;
                if (!missing) {
                    // Rows count downwards: 3 lands on 100 - 12 = 88 and -2 on 108. The row of a
                    // gap is left unchecked.
                    EXPECT_EQ(pt.Y, int64_t(100 - std::lround(v * kRowsPerUnit)))
                        << c.name << " serie " << si << " point " << j;
                }
            }
        }
    }
}

} // namespace
