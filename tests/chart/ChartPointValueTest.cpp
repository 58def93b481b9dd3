// The value and x position of each drawn point: stacks, label mapping on
// continuous charts, the grow animation's blend, logarithms and derived
// series; and the easing curves the animation uses.
#include <gtest/gtest.h>

#include <cmath>

#include "ChartProbe.h"
#include "chart/ChartAnimate.h"

namespace {

using platform::ChartValue;

// Puts bare values into a new shared serie, which is enough for both AddSerie and the MarkSeries
// and oldSeries lists that the tests fill directly.
std::shared_ptr<ChartSerie> serieOf(std::vector<ChartValue> values)
{
    auto s = std::make_shared<ChartSerie>();
    s->Values = std::move(values);
    return s;
}

// Takes the lists by value so that each can be moved into its serie, while a caller looping over
// cases keeps its own table for the next chart. The order of the lists is the serie number later
// passed to GetValue.
std::unique_ptr<ChartProbe> chartOf(int64_t type, std::vector<std::vector<ChartValue>> series)
{
    auto c = ChartProbe::Opened();
    c->SetType(type);
    c->Plot->Width = 600;
    c->Plot->Height = 400;
    for (auto &v : series)
        c->AddSerie(serieOf(std::move(v)));
    return c;
}

struct StackCase
{
    int64_t type;
    int64_t index, serie;
    bool raw;
    double expected;
};

// At index 4 in type 301, serie 2 is positive, so it adds the 2 of serie 0 and skips the -1 of
// serie 1: 3 + 2 = 5. Serie 1 has no negative value below it and stays -1. With raw set, or in
// types 300, 101, 102 and 401, serie 2 gives its own 3.
TEST(ChartGetValue, StacksSumTheSeriesBelowOnTheSameSide)
{
    const ChartValue nil;
    // Index 4 holds 2, -1 and 3; index 0 holds 0.4, -0.4 and 5.
    const std::vector<std::vector<ChartValue>> series = {
        {0.4, 0, 0, 0, 2}, {-0.4, 0, 0, 0, -1}, {5, 0, 0, 0, 3}};
    const std::vector<StackCase> cases = {
        {301, 4, 2, false, 5}, {301, 4, 1, false, -1},  {301, 4, 0, false, 2},
        {301, 4, 2, true, 3},  {201, 0, 2, false, 5.4}, {201, 0, 1, false, -0.4},
        {204, 4, 2, false, 5}, {303, 4, 2, false, 5},   {300, 4, 2, false, 3},
        {101, 4, 2, false, 3}, {102, 4, 2, false, 3},   {401, 4, 2, false, 3},
    };
    for (const auto &tc : cases) {
        auto c = chartOf(tc.type, series);
        // Starts at the opposite of the expected result, so the check below passes only if
        // GetValue itself clears the flag.
        bool missing = true;
        EXPECT_DOUBLE_EQ(c->GetValue(tc.index, tc.serie, missing, tc.raw, false), tc.expected)
            << tc.type << " serie " << tc.serie;
        EXPECT_FALSE(missing);
        // The short overload has no missing flag to report through but must agree with the long
        // one, stacking and raw included.
        EXPECT_DOUBLE_EQ(c->GetValue(tc.index, tc.serie, tc.raw), tc.expected);
    }
}

TEST(ChartGetValue, MissingPointsComeBackMissing)
{
    // A default-constructed ChartValue is a point without a value, which is different from a 0.
    const ChartValue nil;
    auto c = chartOf(200, {{1, nil, 3}});
    bool missing = false;
    EXPECT_DOUBLE_EQ(c->GetValue(1, 0, missing, false, false), 0);
    EXPECT_TRUE(missing);
    // An index past the end of the serie gives the same answer as an empty point.
    EXPECT_DOUBLE_EQ(c->GetValue(5, 0, missing, false, false), 0);
    EXPECT_TRUE(missing);
    EXPECT_DOUBLE_EQ(c->GetValue(2, 0, missing, false, false), 3);
    EXPECT_FALSE(missing);
    // Beyond the series, or -1 to -9: no serie.
    for (int64_t serie : {1, -1, -9, -10}) {
        // -10 would be the first derived serie, but MarkSeries is empty here, so it is missing as
        // well.
        EXPECT_DOUBLE_EQ(c->GetValue(0, serie, missing, false, false), 0) << serie;
        EXPECT_TRUE(missing) << serie;
    }
    // A stacked serie shorter than serie 0 has no value past its end.
    auto s = chartOf(201, {{1, 2, 3}, {10}});
    // The missing point still returns the stack beneath it, 3 from serie 0, so callers must look
    // at the flag and not only at the number. At index 0 both series have values: 10 + 1 = 11.
    EXPECT_DOUBLE_EQ(s->GetValue(2, 1, missing, false, false), 3);
    EXPECT_TRUE(missing);
    EXPECT_DOUBLE_EQ(s->GetValue(0, 1, missing, false, false), 11);
    EXPECT_FALSE(missing);
}

// Serie -10 reads MarkSeries[0] and -11 reads MarkSeries[1]. The chart type stacks, yet index 1 of
// -10 stays 8 and does not become 8 + 2 + 4.
TEST(ChartGetValue, DerivedSeriesByNegativeIndexes)
{
    auto c = chartOf(201, {{1, 2}, {3, 4}});
    c->MarkSeries.push_back(serieOf({7, 8}));
    c->MarkSeries.push_back(serieOf({9, 10}));
    bool missing = true;
    EXPECT_DOUBLE_EQ(c->GetValue(1, -10, missing, false, false), 8); // not stacked on anything
    EXPECT_FALSE(missing);
    EXPECT_DOUBLE_EQ(c->GetValue(0, -11, missing, false, false), 9);
}

TEST(ChartGetValue, ContinuousChartsMapPointsThroughTheirLabels)
{
    auto c = chartOf(200, {{10, 20, 30}});
    c->Continuous = true;
    c->Axes[0]->Label = {"2021-01-01 00:00:00", "2021-01-03 00:00:00", "2021-01-04 00:00:00"};
    // Recalc has to follow the Continuous flag and the axis labels, as it spreads them into one
    // category per day. The three points then sit at categories 0, 2 and 3, which are the indexes
    // GetValue is asked for below.
    c->Recalc(false);
    ASSERT_EQ(c->Labels.size(), 4u); // 1 to 4 January by day
    bool missing = true;
    EXPECT_DOUBLE_EQ(c->GetValue(0, 0, missing, false, false), 10);
    EXPECT_FALSE(missing);
    // 2 January is no category: 0, not missing, on a labelled axis.
    EXPECT_DOUBLE_EQ(c->GetValue(1, 0, missing, false, false), 0);
    EXPECT_FALSE(missing);
    EXPECT_DOUBLE_EQ(c->GetValue(2, 0, missing, false, false), 20);
    EXPECT_DOUBLE_EQ(c->GetValue(3, 0, missing, false, false), 30);
    // Beyond the labels: missing.
    EXPECT_DOUBLE_EQ(c->GetValue(4, 0, missing, false, false), 0);
    EXPECT_TRUE(missing);
    // A stacked chart returns 0 at once for a label it does not know.
    c->SetType(201);
    EXPECT_DOUBLE_EQ(c->GetValue(1, 0, missing, false, false), 0);
    EXPECT_FALSE(missing);
    // GetValue before any Recalc does not fail for want of a label map.
    auto fresh = chartOf(200, {{10, 20}});
    fresh->Continuous = true;
    // The braces copy the shared pointer to Axes[1] before assign replaces the contents, so the
    // value axis survives beside a new category axis. Labels is then filled by hand, because
    // Recalc is not run on this chart.
    fresh->Axes.assign({std::make_shared<ChartAxis>(), fresh->Axes[1]});
    fresh->Axes[0]->Label = {"a", "b"};
    fresh->Labels = {"a", "b"};
    EXPECT_DOUBLE_EQ(fresh->GetValue(1, 0, missing, false, false), 20);
}

// The result is old + (new - old) * eased progress, with 0 as the old value when there is none.
// Halfway from 10 to 20, easing 0 gives 15 and easing 1, at a quarter, gives 12.5. The unknown
// easing 31 makes no progress, so the old value stands. Horizontal animation and type 801 return
// the final 20 unblended.
TEST(ChartGetValue, GrowAnimationBlendsWithTheOldValue)
{
    struct Case
    {
        int64_t type, percent, easing;
        bool horizontal, withOld;
        double expected;
    };
    const std::vector<Case> cases = {
        {200, 50, 0, false, true, 15},  {200, 50, 0, false, false, 10},
        {200, 100, 0, false, true, 20}, {200, 50, 31, false, true, 10},
        {200, 50, 31, false, false, 0}, {200, 50, 0, true, true, 20},
        {801, 50, 0, false, true, 20},  {200, 50, 1, false, true, 12.5},
    };
    for (const auto &tc : cases) {
        auto c = chartOf(tc.type, {{20}});
        if (tc.withOld)
            c->oldSeries.push_back(serieOf({10}));
        c->AnimationInProgress = true;
        c->AnimationPercent = tc.percent;
        c->AnimationType = tc.easing;
        c->AnimationHorizontal = tc.horizontal;
        EXPECT_DOUBLE_EQ(c->GetValue(0, 0, false), tc.expected)
            << tc.type << " " << tc.percent << "% easing " << tc.easing;
    }
}

// Base 10: 100 becomes 2 and 1 becomes 0, a real value that is not missing. Zero and negative
// values have no logarithm, so they come back as -INFINITY and NaN with the flag set.
TEST(ChartGetValue, LogarithmicAxes)
{
    auto c = chartOf(200, {{100, 1, 0, -5}});
    c->Axes[1]->LogarithmicScale = true;
    bool missing = true;
    EXPECT_DOUBLE_EQ(c->GetValue(0, 0, missing, false, false), 2);
    EXPECT_FALSE(missing);
    EXPECT_DOUBLE_EQ(c->GetValue(1, 0, missing, false, false), 0);
    EXPECT_FALSE(missing);
    EXPECT_EQ(c->GetValue(2, 0, missing, false, false), -INFINITY);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(std::isnan(c->GetValue(3, 0, missing, false, false)));
    EXPECT_TRUE(missing);
    // raw: the serie's own value.
    EXPECT_DOUBLE_EQ(c->GetValue(0, 0, missing, true, false), 100);
    // The flag makes a primary point logarithmic on a linear axis.
    c->Axes[1]->LogarithmicScale = false;
    EXPECT_DOUBLE_EQ(c->GetValue(0, 0, missing, false, true), 2);
    // A secondary serie follows its own linear axis.
    c->Series[0]->SecondaryAxis = true;
    c->Axes[1]->LogarithmicScale = true;
    // Recalc runs after SecondaryAxis is set, and the assert guards the use of Axes[2] further
    // down.
    c->Recalc(false);
    ASSERT_EQ(c->Axes.size(), 3u);
    // The primary axis is logarithmic and the flag is set too, yet neither reaches a secondary
    // serie: it stays 100 until Axes[2] itself is logarithmic.
    EXPECT_DOUBLE_EQ(c->GetValue(0, 0, missing, false, true), 100);
    c->Axes[2]->LogarithmicScale = true;
    EXPECT_DOUBLE_EQ(c->GetValue(0, 0, missing, false, false), 2);
}

TEST(ChartGetX, OwnXValuesInPixelsFromTheAxisMinimum)
{
    auto c = chartOf(600, {{1, 2, 3}});
    c->Axes[0]->SetMinimumScale(10);
    c->Axes[0]->UnitWidth = 2.5;
    const ChartValue nil;
    c->Series[0]->X = {13.1, nil, 10};
    bool missing = true;
    EXPECT_DOUBLE_EQ(c->GetX(0, 0, missing), 8);
    EXPECT_FALSE(missing);
    EXPECT_DOUBLE_EQ(c->GetX(2, 0, missing), 0);
    EXPECT_FALSE(missing);
    EXPECT_DOUBLE_EQ(c->GetX(1, 0, missing), 0);
    EXPECT_TRUE(missing);
    EXPECT_DOUBLE_EQ(c->GetX(3, 0, missing), 0);
    EXPECT_TRUE(missing);
    EXPECT_DOUBLE_EQ(c->GetX(-1, 0, missing), 0);
    EXPECT_TRUE(missing);
    c->Series[0]->X.clear();
    EXPECT_DOUBLE_EQ(c->GetX(0, 0, missing), 0);
    EXPECT_TRUE(missing);
    c->MarkSeries.push_back(serieOf({1}));
    c->MarkSeries[0]->X = {20};
    // A derived serie uses its own X list, (20 - 10) * 2.5 = 25, although that of serie 0 has just
    // been cleared.
    EXPECT_DOUBLE_EQ(c->GetX(0, -10, missing), 25);
    EXPECT_FALSE(missing);
    // A position too far to be a pixel is no position.
    c->MarkSeries[0]->X = {1.7e308};
    c->Axes[0]->UnitWidth = 1e10;
    // The product overflows a double. Only the flag is checked, as the returned number means
    // nothing here.
    c->GetX(0, -10, missing);
    EXPECT_TRUE(missing);
}

// The arguments after the kind are time, start, change and duration, so the end value is start
// plus change: 10 + 100 = 110.
TEST(ChartAnimateEase, EveryCurveRunsFromStartToEnd)
{
    for (int64_t kind = 0; kind <= 30; ++kind) {
        EXPECT_NEAR(ChartAnimate::getEaseValue(kind, 0, 10, 100, 100), 10, 1e-9) << kind;
        EXPECT_NEAR(ChartAnimate::getEaseValue(kind, 100, 10, 100, 100), 110, 1e-9) << kind;
        // Between the ends only finiteness is required, because some curves leave the range: kind
        // 25 is about -8.77 at t = 50.
        for (double t = 0; t <= 100; t += 0.5)
            EXPECT_TRUE(std::isfinite(ChartAnimate::getEaseValue(kind, t, 0, 100, 100)));
    }
}

// Start 0, change 100 and duration 100 make both t and the result percentages. Kinds such as 1 and
// 2, or 28 and 29, mirror each other, so their values at 50 add up to 100. Kinds outside 0 to 30
// give 0.
TEST(ChartAnimateEase, KnownPointsOfTheCurves)
{
    struct Case
    {
        int64_t kind;
        double t, expected;
    };
    const std::vector<Case> cases = {
        {0, 25, 25},
        {1, 50, 25},
        {2, 50, 75},
        {3, 25, 12.5},
        {3, 75, 87.5},
        {4, 50, 12.5},
        {5, 50, 87.5},
        {6, 75, 93.75},
        {7, 50, 6.25},
        {8, 50, 93.75},
        {10, 50, 3.125},
        {11, 50, 96.875},
        {13, 50, 100 - 100 * std::cos(M_PI / 4)},
        {14, 50, 100 * std::sin(M_PI / 4)},
        {15, 50, 50},
        {16, 50, 3.125},
        {17, 50, 96.875},
        {18, 50, 50},
        {19, 50, 100 * (1 - std::sqrt(0.75))},
        {20, 50, 100 * std::sqrt(0.75)},
        {21, 50, 50},
        {29, 50, 76.5625},
        {28, 50, 23.4375},
        {30, 50, 50},
        {25, 50, 25 * (2.70158 * 0.5 - 1.70158)},
        {31, 50, 0},
        {-1, 50, 0},
    };
    for (const auto &tc : cases)
        EXPECT_NEAR(ChartAnimate::getEaseValue(tc.kind, tc.t, 0, 100, 100), tc.expected, 1e-9)
            << tc.kind;
    // The 3 is start plus change, 1 + 2, and not the time, which happens to be 3 as well.
    EXPECT_DOUBLE_EQ(ChartAnimate::getEaseValue(5, 3, 1, 2, 0), 3); // no duration: ended
    // Elastic with no change stays put.
    EXPECT_DOUBLE_EQ(ChartAnimate::getEaseValue(22, 50, 7, 0, 100), 7);
}

} // namespace
