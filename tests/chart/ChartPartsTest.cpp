// Labels, lines, mark lines, points and data points.
#include <gtest/gtest.h>

#include "ChartProbe.h"
#include "chart/ChartDataPoint.h"
#include "chart/ChartLabel.h"
#include "chart/ChartLine.h"
#include "chart/ChartMarkLine.h"
#include "chart/ChartPoint.h"

namespace {

// An empty font name reads back as "System", whether nothing was set yet or "" was set later, so
// setting "" is the way back to the fallback.
TEST(ChartLabelTest, FontFallsBackToSystem)
{
    ChartLabel l;
    EXPECT_EQ(l.TextFont(), "System");
    EXPECT_EQ(l.TextSize(), 0.0f);
    EXPECT_EQ(l.Format, "");
    EXPECT_EQ(l.Position, 0);
    l.SetTextFont("DejaVu Sans");
    l.SetTextSize(12);
    EXPECT_EQ(l.TextFont(), "DejaVu Sans");
    EXPECT_EQ(l.TextSize(), 12.0f);
    l.SetTextFont("");
    EXPECT_EQ(l.TextFont(), "System");
}

TEST(ChartLineTest, TheTwoConstructorsAndTheMarkLine)
{
    ChartLine plain;
    EXPECT_EQ(plain.Width, 1);
    EXPECT_EQ(plain.FillType, 3);
    EXPECT_EQ(plain.FillColor, 0x000000u);
    EXPECT_TRUE(plain.Visible);
    // Visible is false after this constructor but true after the default one. The mark line below
    // comes out invisible with fill type 1 as well, so the 0 here is not the cause.
    ChartLine grid(0xEAEAEA, 2, 0);
    EXPECT_EQ(grid.Width, 2);
    EXPECT_EQ(grid.FillType, 0);
    EXPECT_EQ(grid.FillColor, 0xEAEAEAu);
    EXPECT_FALSE(grid.Visible);

    // kChartNoColor as the label colour makes the label take the line's colour, 0xFF0000. A real
    // colour, as in the next mark line, is kept.
    ChartMarkLine own(3.5, "m", 0xFF0000, 2, kChartNoColor);
    EXPECT_EQ(own.LabelColor, 0xFF0000u);
    EXPECT_EQ(own.FillType, 1);
    EXPECT_FALSE(own.Visible);
    EXPECT_EQ(own.Value, 3.5);
    EXPECT_EQ(own.Label, "m");
    ChartMarkLine blue(0, "", 0xFF0000, 1, 0x0000FF);
    EXPECT_EQ(blue.LabelColor, 0x0000FFu);
    ChartMarkLine inherited;
    EXPECT_TRUE(inherited.Visible);
    EXPECT_EQ(inherited.LabelColor, 0u);
    EXPECT_EQ(inherited.Value, 0);
}

TEST(ChartPointTest, StartsEmpty)
{
    ChartPoint p;
    EXPECT_FALSE(p.Point);
    EXPECT_EQ(p.Serie, 0);
}

TEST(ChartDataPointTest, EqualityBySerieTotalIndexAndLabel)
{
    ChartDataPoint fresh;
    EXPECT_EQ(fresh.FillColor, 1u);
    EXPECT_FALSE(fresh.Selected);

    auto s = SerieOf({1, 2});
    auto sameTotal = SerieOf({3});
    auto other = SerieOf({4});
    // The comparison is no ordering: a difference gives -1 whichever side it is called on, as a
    // and e show, so it cannot serve for sorting. Only a null argument gives 1.
    ChartDataPoint a(s, 1, "Jan", 1.0f), b(s, 1, "jan", 2.0f);
    EXPECT_EQ(a.Operator_Compare(&b), 0); // value and letter case take no part
    // Series are matched by total, not by identity: 1 + 2 equals the single 3, while the 4 in
    // other differs.
    ChartDataPoint c(sameTotal, 1, "Jan", 9.0f);
    EXPECT_EQ(a.Operator_Compare(&c), 0);
    ChartDataPoint d(other, 1, "Jan", 1.0f);
    EXPECT_EQ(a.Operator_Compare(&d), -1);
    ChartDataPoint e(s, 2, "Jan", 1.0f);
    EXPECT_EQ(a.Operator_Compare(&e), -1);
    EXPECT_EQ(e.Operator_Compare(&a), -1);
    ChartDataPoint f(s, 1, "Feb", 1.0f);
    EXPECT_EQ(a.Operator_Compare(&f), -1);
    EXPECT_EQ(a.Operator_Compare(nullptr), 1);
    // Two points without a serie are equal; one with and one without differ in both directions.
    ChartDataPoint noSerie, noSerie2;
    EXPECT_EQ(noSerie.Operator_Compare(&noSerie2), 0);
    EXPECT_EQ(noSerie.Operator_Compare(&a), -1);
    EXPECT_EQ(a.Operator_Compare(&noSerie), -1);
}

} // namespace
