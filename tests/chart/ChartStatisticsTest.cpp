// Trend line, moving average, correlation and highlighted extremes; and an
// independent check of the numbers against Python's statistics module on
// seeded random series.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "ChartProbe.h"
#include "PythonCheck.h"
#include "platform/text.h"

namespace {

using platform::ChartValue;

// Series are added in the order given, so a position in the series argument is the index the
// statistics methods take. The labels go to the first axis, where those methods find their x
// values.
std::unique_ptr<ChartProbe> chartOf(std::vector<ChartValue> labels,
                                    std::vector<std::vector<ChartValue>> series)
{
    auto c = ChartProbe::Opened();
    c->SetType(200);
    c->Axes[0]->Label = std::move(labels);
    for (auto &v : series) {
        auto s = std::make_shared<ChartSerie>();
        s->Values = std::move(v);
        c->AddSerie(s);
    }
    return c;
}

// One fit with its expected result. xFirst and xLast are the ends of the drawn line, which are the
// smallest and largest x used, not the first and last label: labels 3, 1, 2 give 1 and 3.
struct TrendCase
{
    const char *name;
    std::vector<ChartValue> labels, values;
    double slope, intercept, xFirst, xLast;
};

// Labels that read as numbers are the x values; for plain texts the zero-based position is used
// instead. So a, b, c with 1, 3, 5 are fitted at x = 0, 1, 2, which gives slope 2 and intercept 1.
// A label beyond the last value takes no part, so the fourth label does not stretch the line.
TEST(ChartTrendLine, FitsTheValuesAgainstTheLabels)
{
    const ChartValue nil;
    const std::vector<TrendCase> cases = {
        {"numeric", {"1", "2", "3"}, {2, 4, 6}, 2, 0, 1, 3},
        {"texts by position", {"a", "b", "c"}, {1, 3, 5}, 2, 1, 0, 2},
        {"unsorted labels", {"3", "1", "2"}, {6, 2, 4}, 2, 0, 1, 3},
        {"number labels", {1.5, 2.5, 3.5}, {1, 2, 3}, 1, -0.5, 1.5, 3.5},
        // A Nil value leaves its x out too: 2 and 6 at 1 and 3.
        {"nil leaves its pair out", {"1", "2", "3"}, {2, nil, 6}, 2, 0, 1, 3},
        {"more labels than values", {"1", "2", "3", "4"}, {2, 4, 6}, 2, 0, 1, 3},
    };
    for (const auto &tc : cases) {
        // The flat serie in front would give slope 0, so a fit of the wrong serie shows up at
        // once. It also supplies the colour that the line must take over.
        auto c = chartOf(tc.labels, {{9, 9, 9}, tc.values});
        c->Series[0]->FillColor = 0x123456;
        // Read after the setup, so that the rise checked at the end comes from TrendLine() and not
        // from building the chart.
        const int before = c->invalidations;
        // Left carries the slope and Right the intercept.
        const Pair p = c->TrendLine(1, false);
        EXPECT_NEAR(p.Left, tc.slope, 1e-12) << tc.name;
        EXPECT_NEAR(p.Right, tc.intercept, 1e-12) << tc.name;
        // Stops the test here if no line was added, since the next statement dereferences the
        // first one.
        ASSERT_EQ(c->MarkSeries.size(), 1u) << tc.name;
        const auto &line = *c->MarkSeries[0];
        ASSERT_EQ(line.X.size(), 2u);
        EXPECT_DOUBLE_EQ(line.X[0].ToDouble(), tc.xFirst) << tc.name;
        EXPECT_DOUBLE_EQ(line.X[1].ToDouble(), tc.xLast) << tc.name;
        ASSERT_EQ(line.Values.size(), 2u);
        // The line holds just two points, both on the fitted line: for the number labels, 1.5 -
        // 0.5 = 1 and 3.5 - 0.5 = 3.
        EXPECT_NEAR(line.Values[0].ToDouble(), tc.slope * tc.xFirst + tc.intercept, 1e-12);
        EXPECT_NEAR(line.Values[1].ToDouble(), tc.slope * tc.xLast + tc.intercept, 1e-12);
        // Drawn as a line in the first serie's colour, without markers.
        EXPECT_EQ(line.FillColor, 0x123456u);
        EXPECT_EQ(line.Type, 200);
        EXPECT_EQ(line.MarkerType, 0);
        EXPECT_EQ(line.LineWeight, 2);
        EXPECT_TRUE(line.MarkLine);
        EXPECT_GT(c->invalidations, before);
    }
}

// A slope needs at least two pairs with different x. Without them both results are NaN and no line
// is added to MarkSeries, so a caller has to test for NaN before using the numbers.
TEST(ChartTrendLine, DegenerateFitsGiveNaNAndNoLine)
{
    const ChartValue nil;
    const std::vector<std::pair<std::vector<ChartValue>, std::vector<ChartValue>>> cases = {
        {{"1"}, {5}},                 // one point
        {{"2", "2", "2"}, {1, 2, 3}}, // one distinct x
        {{"1", "2", "3"}, {nil, 4, nil}},
        {{}, {1, 2}},
        {{"1", "2"}, {}},
    };
    for (const auto &[labels, values] : cases) {
        auto c = chartOf(labels, {values});
        const Pair p = c->TrendLine(0, true);
        EXPECT_TRUE(std::isnan(p.Left) && std::isnan(p.Right));
        EXPECT_TRUE(c->MarkSeries.empty());
    }
    auto c = chartOf({"1", "2"}, {{1, 2}});
    // A serie index past the end is answered in the same way, with NaN and no line, rather than
    // with an exception.
    EXPECT_TRUE(std::isnan(c->TrendLine(3, false).Left));
    EXPECT_TRUE(c->MarkSeries.empty());
}

// The entry at index i is the mean of the period values ending at i, and entries below index
// period stay null. With 1 2 3 4 and period 2, index 1 is null although two values exist by then,
// and index 2 holds (2 + 3) / 2 = 2.5. A null counts as 0 but still counts in the divisor, so 4,
// null, 6 ends in (0 + 6) / 2 = 3.
TEST(ChartMovingAverage, MeanOfTheWindowFromIndexPeriodOn)
{
    const ChartValue nil;
    struct Case
    {
        std::vector<ChartValue> values;
        int64_t period;
        std::vector<ChartValue> expected;
    };
    // The 1e300 case needs a fresh sum for each window. A running sum would absorb the ones next
    // to 1e300 and give 0 after subtracting it again.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4}, 2, {nil, nil, 2.5, 3.5}},
        {{4, nil, 6}, 2, {nil, nil, 3}},
        {{1, 2, 3}, 3, {nil, nil, nil}},
        {{1, 2, 3}, 7, {nil, nil, nil}},
        {{1, 2, 3}, 1, {nil, 2, 3}},
        {{1e300, 1, 1, 1, 1, 1}, 2, {nil, nil, 1, 1, 1, 1}},
    };
    for (const auto &tc : cases) {
        auto c = chartOf({}, {tc.values});
        c->MovingAverage(0, tc.period);
        ASSERT_EQ(c->MarkSeries.size(), 1u);
        const auto &avg = *c->MarkSeries[0];
        ASSERT_EQ(avg.Values.size(), tc.expected.size());
        for (size_t i = 0; i < tc.expected.size(); ++i) {
            EXPECT_EQ(avg.Values[i].IsNull(), tc.expected[i].IsNull()) << i;
            EXPECT_DOUBLE_EQ(avg.Values[i].ToDouble(), tc.expected[i].ToDouble()) << i;
        }
        EXPECT_TRUE(avg.X.empty());
        EXPECT_TRUE(avg.MarkLine);
    }
    // A period below 1 or a missing serie adds nothing, while repeating a valid call adds a second
    // line instead of replacing the first.
    auto c = chartOf({}, {{1, 2, 3}});
    c->MovingAverage(0, 0);
    c->MovingAverage(0, -2);
    c->MovingAverage(1, 2);
    EXPECT_TRUE(c->MarkSeries.empty());
    c->MovingAverage(0, 1);
    c->MovingAverage(0, 1);
    EXPECT_EQ(c->MarkSeries.size(), 2u);
}

// Labels are read by their leading number, and a text without one counts as 0, so "2 apples", "4
// pears", "x" give 2, 4, 0. This differs from TrendLine(), which falls back to positions. A null
// value drops its pair: 1, 3, 5 at 1, 3, 4 give 6 / sqrt(42/9 * 8), about 0.982.
TEST(ChartCorrelation, PearsonAgainstTheLabelNumbers)
{
    const ChartValue nil;
    struct Case
    {
        std::vector<ChartValue> labels, values;
        double expected;
    };
    const std::vector<Case> cases = {
        {{"1", "2", "3"}, {2, 4, 6}, 1},
        {{"1", "2", "3"}, {6, 4, 2}, -1},
        {{"1", "2", "3"}, {1, 3, 5}, 1},
        {{"1", "2", "3", "4"}, {1, nil, 3, 5}, 0.9819805060619656},
        {{"2 apples", "4 pears", "x"}, {2, 4, 0}, 1},
    };
    for (const auto &tc : cases) {
        // The second serie is unrelated to the labels and must not influence the result: only the
        // first one is correlated.
        auto c = chartOf(tc.labels, {tc.values, {9, -3, 7, 1}});
        EXPECT_NEAR(c->Correlation(), tc.expected, 1e-12);
    }
    // Pure text labels all count as 0, so x has no variance; the other two cases have constant
    // values and a single point. The coefficient would be 0 / 0 in all three.
    for (const auto &[labels, values] :
         std::vector<std::pair<std::vector<ChartValue>, std::vector<ChartValue>>>{
             {{"a", "b", "c"}, {1, 2, 3}}, {{"1", "2", "3"}, {5, 5, 5}}, {{"1"}, {1}}}) {
        auto c = chartOf(labels, {values});
        EXPECT_TRUE(std::isnan(c->Correlation()));
    }
    auto none = chartOf({"1"}, {});
    EXPECT_TRUE(std::isnan(none->Correlation()));
}

// An index of -1 marks every serie, in serie order, while other negative indexes mark none. Of the
// two sevens in the second serie, the first is taken.
TEST(ChartHighlights, MarkTheFirstExtremeOfEachSerie)
{
    const ChartValue nil;
    auto c = chartOf({}, {{5, 2, 8}, {3, 7, 7, 1}, {nil, 4, nil}});
    c->HighlightMaxValue(0xFF0000, 1);
    ASSERT_EQ(c->HighlightPoints.size(), 1u);
    const auto &p = *c->HighlightPoints[0];
    EXPECT_EQ(p.Serie, c->Series[1]);
    EXPECT_EQ(p.Index, 1);
    EXPECT_FLOAT_EQ(p.Value, 7);
    EXPECT_EQ(p.FillColor, 0xFF0000u);
    EXPECT_EQ(p.Label, "");
    c->HighlightMinValue(0x0000FF, -1);
    // One point from the maximum call plus one for each of the three series.
    ASSERT_EQ(c->HighlightPoints.size(), 4u);
    EXPECT_EQ(c->HighlightPoints[1]->Serie, c->Series[0]);
    EXPECT_EQ(c->HighlightPoints[1]->Index, 1);
    EXPECT_EQ(c->HighlightPoints[2]->Index, 3);
    EXPECT_EQ(c->HighlightPoints[3]->Index, 1); // a Nil is never the extreme
    EXPECT_FLOAT_EQ(c->HighlightPoints[3]->Value, 4);
    // Calling again appends again; a serie beyond the list appends nothing.
    c->HighlightMaxValue(0xFF0000, 1);
    c->HighlightMaxValue(0xFF0000, 3);
    c->HighlightMaxValue(0xFF0000, -2);
    EXPECT_EQ(c->HighlightPoints.size(), 5u);
}

// A serie without a usable value still gets its point, with index -1, so code that reads Index
// must check it before using it to address Values.
TEST(ChartHighlights, SeriesWithoutValuesNameNoPoint)
{
    const ChartValue nil;
    auto c = chartOf({}, {{nil, nil}, {}, {1e300}});
    c->HighlightMaxValue(0x00FF00, -1);
    ASSERT_EQ(c->HighlightPoints.size(), 3u);
    EXPECT_EQ(c->HighlightPoints[0]->Index, -1);
    EXPECT_EQ(c->HighlightPoints[1]->Index, -1);
    EXPECT_FLOAT_EQ(c->HighlightPoints[1]->Value, 0);
    EXPECT_EQ(c->HighlightPoints[2]->Index, 0);
    EXPECT_TRUE(std::isinf(c->HighlightPoints[2]->Value)); // beyond single precision
}

// ---- Independent computation ----

const char *kPython = R"(
import sys, statistics, math
out = []
for line in sys.stdin:
    f = line.rstrip('\n').split(';')
    x = [float(v) for v in f[0].split(',') if v != '']
    y = [float(v) for v in f[1].split(',') if v != '']
    try:
        slope, intercept = statistics.linear_regression(x, y)
    except Exception:
        slope = intercept = float('nan')
    try:
        r = statistics.correlation(x, y)
    except Exception:
        r = float('nan')
    out.append('%r %r %r' % (slope, intercept, r))
print('\n'.join(out))
)";

// All trials are computed first and sent to Python in one run, one input line per trial, and the
// answers are then matched by position. Every fourth trial uses text labels to cover the fit
// against positions.
TEST(ChartStatisticsCheck, AgreesWithPythonStatisticsOnRandomSeries)
{
    // The fixed seed and plain remainders, instead of library distributions, give the same series
    // on every run and with every standard library.
    std::mt19937_64 rng(20261226);
    struct Trial
    {
        std::unique_ptr<ChartProbe> chart;
        Pair fit;
        double r, scale;
    };
    std::vector<Trial> trials;
    std::string input;
    for (int trial = 0; trial < 40; ++trial) {
        const bool textLabels = trial % 4 == 3;
        const size_t n = 2 + rng() % 60;
        std::vector<ChartValue> labels, values;
        std::string xs, ys;
        // Starts at 1 and grows to the largest absolute value, so the tolerance follows the data
        // but never falls below 1e-9.
        double scale = 1;
        const double magnitude = std::pow(10.0, double(int(rng() % 9) - 3));
        for (size_t i = 0; i < n; ++i) {
            // Quarter steps from -25 to 24.75 are exact in binary, and with this few steps
            // repeated x values occur too.
            const double x = textLabels ? double(i) : double(int64_t(rng() % 200) - 100) / 4;
            const int kind = int(rng() % 10);
            ChartValue y;
            if (kind == 0)
                y = ChartValue(); // Nil
            else if (kind == 1)
                y = 7.0 * magnitude; // equal values
            else
                y = (double(rng() % 20001) / 10000 - 1) * magnitude;
            labels.emplace_back(textLabels ? ChartValue("t" + std::to_string(i))
                                           : ChartValue(platform::NumberText(x)));
            values.push_back(y);
            // x and y are written together or not at all, which keeps both lists equally long, as
            // Python's functions require.
            if (!y.IsNull()) {
                // Text labels: the trend line fits against the position,
                // the correlation against 0 (so it has no variance).
                xs += platform::NumberText(x) + ",";
                ys += platform::NumberText(y.ToDouble()) + ",";
                scale = std::max(scale, std::fabs(y.ToDouble()));
            }
        }
        auto c = chartOf(labels, {values});
        Trial t{std::move(c), {}, 0, scale};
        // The chart has been moved into t, so the calls have to go through t.chart.
        t.fit = t.chart->TrendLine(0, false);
        t.r = t.chart->Correlation();
        if (textLabels) {
            EXPECT_TRUE(std::isnan(t.r));
        }
        input += xs + ";" + ys + "\n";
        trials.push_back(std::move(t));
    }
    std::string out;
    ASSERT_TRUE(charttest::RunPython(kPython, input, out)) << out;
    std::istringstream lines(out);
    for (size_t i = 0; i < trials.size(); ++i) {
        std::string slope, intercept, r;
        ASSERT_TRUE(lines >> slope >> intercept >> r);
        auto num = [](const std::string &t) { return t == "nan" ? NAN : platform::Val(t); };
        const Trial &t = trials[i];
        // Python raises an error for fewer than two points or a constant x, and the script reports
        // that as nan.
        if (std::isnan(num(slope))) {
            EXPECT_TRUE(std::isnan(t.fit.Left)) << i;
            continue;
        }
        EXPECT_NEAR(t.fit.Left, num(slope), 1e-9 * t.scale) << i;
        EXPECT_NEAR(t.fit.Right, num(intercept), 1e-9 * t.scale) << i;
        // For text labels Python was given the positions, whereas Correlation() reads them as 0,
        // so the two coefficients are not comparable.
        if (i % 4 != 3) {
            // Constant values reach this branch: their slope is a valid 0, but their correlation
            // is undefined.
            if (std::isnan(num(r))) {
                EXPECT_TRUE(std::isnan(t.r)) << i;
            } else {
                EXPECT_NEAR(t.r, num(r), 1e-9) << i;
            }
        }
    }
}

// Lengths run from 0 to 299 and periods from 1 to 12, so empty series and periods longer than the
// serie are possible.
TEST(ChartStatisticsCheck, MovingAverageIsTheWindowSumOverPeriod)
{
    std::mt19937_64 rng(7);
    std::string input;
    std::vector<std::pair<std::unique_ptr<ChartProbe>, int64_t>> charts;
    for (int trial = 0; trial < 20; ++trial) {
        const size_t n = rng() % 300;
        const int64_t period = 1 + int64_t(rng() % 12);
        std::vector<ChartValue> values;
        std::string text = std::to_string(period) + ";";
        for (size_t i = 0; i < n; ++i) {
            ChartValue v;
            if (rng() % 7 != 0)
                v = double(int64_t(rng() % 2000001) - 1000000) / 100;
            values.push_back(v);
            // A null is written as an empty field, which the script reads as 0.0. The comma after
            // the last value yields one extra field, which the script cuts off.
            text += (v.IsNull() ? std::string() : platform::NumberText(v.ToDouble())) + ",";
        }
        input += text + "\n";
        auto c = chartOf({}, {values});
        c->MovingAverage(0, period);
        charts.emplace_back(std::move(c), period);
    }
    // fsum adds each window without accumulated rounding error. Indexes below the period are
    // printed as empty fields, and the closing bar keeps the line from being blank when there are
    // no values.
    const char *script = R"(
import sys, math
for line in sys.stdin:
    p, vals = line.rstrip('\n').split(';')
    p = int(p)
    v = [float(t) if t != '' else 0.0 for t in vals.split(',')[:-1]]
    out = ['' if i < p else repr(math.fsum(v[i - p + 1:i + 1]) / p) for i in range(len(v))]
    print(','.join(out) + '|')
)";
    std::string out;
    ASSERT_TRUE(charttest::RunPython(script, input, out));
    std::istringstream lines(out);
    // Bound by reference because the charts are held by unique_ptr and cannot be copied. The order
    // matches the input lines, so each chart meets its own answer.
    for (auto &[c, period] : charts) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        line.pop_back(); // the closing "|"
        const auto expected = platform::Split(line, ",");
        const auto &got = c->MarkSeries[0]->Values;
        ASSERT_EQ(got.size(), line.empty() ? 0u : expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            if (expected[i].empty()) {
                EXPECT_TRUE(got[i].IsNull()) << i;
                continue;
            }
            // The values reach 10000 in size, so 1e-9 relative to that allows a difference of
            // 1e-5.
            EXPECT_NEAR(got[i].ToDouble(), platform::Val(expected[i]), 1e-9 * 10000) << i;
        }
    }
}

} // namespace
