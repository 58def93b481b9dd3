// The scale recalculation: value ranges and stacking, tick-mark placement,
// the secondary axis, pie label widths, the category range and its labels,
// automatic limits, label fit, major units and unit widths. Text is measured
// with fixed metrics: 7 pixels a character, lines of 14.
#include <gtest/gtest.h>

#include <cmath>

#include "ChartProbe.h"
#include "platform/text.h"
#include "platform_ui/QtGraphics.h"

namespace {

using platform::ChartValue;
using platform::Date;

// An opened chart of a type with a laid-out plot of 600 by 400.
std::unique_ptr<ChartProbe> chartOf(int64_t type, int64_t width = 600, int64_t height = 400)
{
    auto c = ChartProbe::Opened();
    c->SetType(type);
    // With the plot at 0, Plot->Left after a Recalc is exactly the room the labels on the left
    // took.
    c->Plot->Left = 0;
    c->Plot->Top = 0;
    c->Plot->Width = width;
    c->Plot->Height = height;
    return c;
}

// Each call makes a new serie, so a test can change its type or values without touching another.
std::shared_ptr<ChartSerie> serieOf(std::vector<ChartValue> values, bool secondary = false)
{
    auto s = std::make_shared<ChartSerie>();
    s->Values = std::move(values);
    s->SecondaryAxis = secondary;
    return s;
}

std::vector<std::string> labels(ChartProbe &c)
{
    return c.Labels;
}

// ---- Value ranges and stacking ----

struct RangeCase
{
    // In the rows, a range that no serie used is expected as 2147483647 to 0, a minimum above its
    // maximum. Code that reads such a range has to expect that order.
    const char *name;
    int64_t type;
    std::vector<std::vector<ChartValue>> series;
    // May be shorter than series; a serie without a flag counts as primary.
    std::vector<bool> secondary;
    double min, max, minSecondary, maxSecondary;
};

// Stacked types add the positive and the negative values of a position apart. For 303 the series
// {1, -2} and {3, -4} give 1 + 3 = 4 and -2 - 4 = -6. The first serie sets the number of
// positions: when it is empty, the 5 and 6 of the second are not summed at all. The maximum never
// falls below 0, so -10 and -5 give -10 to 0.
TEST(ChartRecalcRanges, ValueRangesByKindOfChart)
{
    const ChartValue nil;
    const std::vector<RangeCase> cases = {
        {"plain positive", 200, {{5, 7, 10}}, {}, 5, 10, 2147483647, 0},
        {"plain negative ends at 0", 200, {{-10, -5}}, {}, -10, 0, 2147483647, 0},
        {"series without values", 200, {{}, {}}, {}, 0, 0, 2147483647, 0},
        {"all secondary", 200, {{3, 8}, {-2, 4}}, {true, true}, 2147483647, 0, -2, 8},
        {"primary and secondary apart", 200, {{3, 8}, {-2, 40}}, {false, true}, 3, 8, -2, 40},
        {"stacked sums by sign", 101, {{3, 4}, {-2, -1}}, {}, -2, 4, 2147483647, 0},
        {"stacked 0.4 is positive", 101, {{0.4, 1}, {1, 1}}, {}, 0, 2, 2147483647, 0},
        {"stacked -0.4 is negative", 101, {{-0.4}, {1}}, {}, -0.4, 1, 2147483647, 0},
        {"stacked fractions", 301, {{0.25, -0.5}, {0.5, -0.25}}, {}, -0.75, 0.75, 2147483647, 0},
        {"stacked first serie empty", 201, {{}, {5, 6}}, {}, 2147483647, 0, 2147483647, 0},
        {"stacked shorter serie counts 0", 201, {{1, 2, 3}, {5}}, {}, 0, 6, 2147483647, 0},
        {"stacked nil counts 0", 401, {{1, nil}, {nil, 2}}, {}, 0, 2, 2147483647, 0},
        {"stacked 204", 204, {{1, 2}, {3, 4}}, {}, 0, 6, 2147483647, 0},
        {"stacked 303", 303, {{1, -2}, {3, -4}}, {}, -6, 4, 2147483647, 0},
        {"percentage 102", 102, {{500, -3}}, {}, 0, 100, 2147483647, 0},
        {"percentage 402", 402, {{5}}, {}, 0, 100, 2147483647, 0},
        {"203 is plain", 203, {{1, 2}, {3, 4}}, {}, 1, 4, 2147483647, 0},
    };
    for (const auto &tc : cases) {
        auto c = chartOf(tc.type);
        for (size_t i = 0; i < tc.series.size(); ++i)
            c->AddSerie(serieOf(tc.series[i], i < tc.secondary.size() && tc.secondary[i]));
        // Plot only is enough here, as the value ranges are worked out in that pass too.
        c->Recalc(true);
        EXPECT_DOUBLE_EQ(c->minValue, tc.min) << tc.name;
        EXPECT_DOUBLE_EQ(c->maxValue, tc.max) << tc.name;
        EXPECT_DOUBLE_EQ(c->minValueSecondary, tc.minSecondary) << tc.name;
        EXPECT_DOUBLE_EQ(c->maxValueSecondary, tc.maxSecondary) << tc.name;
    }
}

// Recalc returns early when there are no series, so the labels and ranges of the last calculation
// stay. Code that empties a chart can't count on Recalc to clear them.
TEST(ChartRecalcRanges, NoSerieChangesNothing)
{
    auto c = chartOf(200);
    c->AddSerie(serieOf({1, 2, 3}));
    c->Recalc(false);
    const auto before = c->Labels;
    const double max = c->maxValue;
    c->Series.clear();
    c->Recalc(false);
    EXPECT_EQ(c->Labels, before);
    EXPECT_EQ(c->maxValue, max);
}

TEST(ChartRecalcRanges, PercentageTypesMeasureTheirLabelsWithAPercentSign)
{
    auto c = chartOf(102);
    c->AddSerie(serieOf({10, 20}));
    // Cleared so that only the texts of the next Recalc are searched.
    c->metrics->measured().clear();
    c->Recalc(false);
    bool sawPercent = false;
    // An entry ends in a colon and the measured text. The colon in the search makes it match the
    // whole text "100%" and not the tail of a longer number.
    for (const auto &m : c->metrics->measured())
        sawPercent = sawPercent || platform::EndsWith(m, ":100%");
    EXPECT_TRUE(sawPercent);
}

// The flag is set to before ahead of Recalc. Where before and expected differ, Recalc must write
// it; where they are equal, the row shows that the flag holds.
struct CrossCase
{
    int64_t type;
    int64_t crosses;
    std::vector<int64_t> serieTypes;
    bool before, expected;
};

// With Crosses at 0 the family decides: 100, 303 and 400 give true, 200, 300 and 600 give false. A
// Crosses of 1 or 2 leaves 200 and 100 as they were, while 600 gives false even then. In the two
// rows of type 500 the result is that of the last serie: 200 gives false, 100 gives true.
TEST(ChartRecalcRanges, CrossesBetweenTickMarksByFamily)
{
    const std::vector<CrossCase> cases = {
        {100, 0, {100}, false, true},      {200, 0, {100}, true, false},
        {303, 0, {100}, false, true},      {300, 0, {100}, true, false},
        {400, 0, {100}, false, true},      {500, 0, {101, 200}, true, false},
        {500, 0, {200, 100}, false, true}, {600, 0, {100}, true, false},
        {600, 1, {100}, true, false},      {200, 1, {100}, true, true},
        {100, 2, {100}, false, false},     {900, 0, {100}, true, true},
        {1000, 0, {100}, false, false},
    };
    for (const auto &tc : cases) {
        auto c = chartOf(tc.type);
        c->Axes[0]->Crosses = tc.crosses;
        c->CrossesBetweenTickMarks = tc.before;
        for (int64_t t : tc.serieTypes) {
            auto s = serieOf({1, 2});
            s->Type = t;
            c->AddSerie(s);
        }
        c->Recalc(true);
        EXPECT_EQ(c->CrossesBetweenTickMarks, tc.expected) << tc.type << " crosses " << tc.crosses;
    }
}

// The third axis must be an object of its own, with the limit 20 of the secondary serie and not
// the 2 of the primary one. The second Recalc must keep that same object, or settings an owner
// made on it would be lost.
TEST(ChartRecalcRanges, SecondarySerieKeepsItsOwnThirdAxis)
{
    auto c = chartOf(200);
    c->AddSerie(serieOf({1, 2}));
    c->AddSerie(serieOf({10, 20}, true));
    c->Recalc(false);
    ASSERT_EQ(c->Axes.size(), 3u);
    EXPECT_NE(c->Axes[2], c->Axes[1]);
    const auto third = c->Axes[2];
    EXPECT_DOUBLE_EQ(third->MaximumScale(), 20);
    c->Recalc(false);
    ASSERT_EQ(c->Axes.size(), 3u);
    EXPECT_EQ(c->Axes[2], third);
}

TEST(ChartRecalcRanges, DoubledValueAxisIsTheValueAxisAgain)
{
    auto c = chartOf(200);
    c->AddSerie(serieOf({1, 250}));
    c->AddSerie(serieOf({10, 20}, true));
    // This first pass makes a separate third axis for the secondary serie, so the passes below
    // must replace an existing one and not just fill an empty place.
    c->Recalc(false);
    ASSERT_EQ(c->Axes.size(), 3u);
    c->DoubleYAxe = true;
    for (int pass = 0; pass < 2; ++pass) {
        // Recalc narrows the plot, so both are set back; otherwise the second pass would start
        // from the reduced width.
        c->Plot->Left = 0;
        c->Plot->Width = 600;
        c->Recalc(false);
        ASSERT_EQ(c->Axes.size(), 3u);
        // The same object, not an equal one: a change to the value axis has to show on both sides.
        EXPECT_EQ(c->Axes[2], c->Axes[1]);
        // The room on the right is as wide as the room taken on the left.
        EXPECT_GT(c->Plot->Left, 0);
        EXPECT_EQ(c->Plot->Width, 600 - 2 * c->Plot->Left);
    }
}

// Only the first value of each serie counts. With the format "#.0" these are "12.5" and "7.0", so
// the widest has 4 characters; the 1000000 that stands second is ignored.
TEST(ChartRecalcRanges, PieLabelWidthIsTheWidestFirstValue)
{
    auto c = chartOf(800);
    c->AddSerie(serieOf({12.5, 1000000}));
    c->AddSerie(serieOf({7, 2}));
    c->AddSerie(serieOf({}));
    c->Recalc(false);
    c->setDataLabelFormat("#.0");
    c->metrics->measured().clear();
    c->Recalc(false);
    ASSERT_TRUE(c->DataLabel);
    EXPECT_EQ(c->DataLabel->maxWidth, 4 * 7);
    // Two texts for three series: the empty serie has no first value and must be passed over
    // without a measurement.
    ASSERT_EQ(c->metrics->measured().size(), 2u);
    EXPECT_EQ(c->metrics->measured()[1], "System:10:7.0");
    // A pie chart goes no further: no category labels.
    EXPECT_TRUE(c->Labels.empty());
}

// ---- Category range and labels ----

std::vector<ChartValue> datesOf(std::initializer_list<Date> dates)
{
    return std::vector<ChartValue>(dates.begin(), dates.end());
}

// The first expected label also serves as the expected minimum, so each case needs at least one
// label.
struct DateCase
{
    const char *name;
    std::vector<ChartValue> values;
    std::string step;
    std::vector<std::string> labels;
};

// Labels start at the earliest date, whatever the order of the values, and step on until the next
// would pass the latest. From 15 November by month they reach 15 January, since 15 February lies
// beyond 10 February. A year after 29 February 2020 is a day that does not exist and becomes 1
// March 2021. A step that is no date step can't advance, so the loop must end after one label.
TEST(ChartRecalcCategories, ContinuousDateAxisStepsByDateStep)
{
    const std::vector<DateCase> cases = {
        {"days",
         datesOf({Date(2021, 1, 1), Date(2021, 1, 3)}),
         "day",
         {"2021-01-01 00:00:00", "2021-01-02 00:00:00", "2021-01-03 00:00:00"}},
        {"one-letter day",
         datesOf({Date(2021, 1, 1), Date(2021, 1, 2)}),
         "D",
         {"2021-01-01 00:00:00", "2021-01-02 00:00:00"}},
        {"month passes the end",
         datesOf({Date(2021, 1, 1), Date(2021, 1, 3)}),
         "month",
         {"2021-01-01 00:00:00"}},
        {"months over the year end",
         datesOf({Date(2021, 11, 15), Date(2022, 2, 10)}),
         "month",
         {"2021-11-15 00:00:00", "2021-12-15 00:00:00", "2022-01-15 00:00:00"}},
        {"hours",
         datesOf({Date(2021, 1, 1, 22), Date(2021, 1, 2, 0, 30)}),
         "h",
         {"2021-01-01 22:00:00", "2021-01-01 23:00:00", "2021-01-02 00:00:00"}},
        {"years",
         datesOf({Date(2020, 2, 29), Date(2022, 3, 1)}),
         "y",
         {"2020-02-29 00:00:00", "2021-03-01 00:00:00", "2022-03-01 00:00:00"}},
        {"text dates",
         {"2021-01-02 00:00:00", "2021-01-01 00:00:00"},
         "day",
         {"2021-01-01 00:00:00", "2021-01-02 00:00:00"}},
        {"a value that gives no date is skipped",
         {Date(2021, 1, 1), "no date", Date(2021, 1, 2)},
         "day",
         {"2021-01-01 00:00:00", "2021-01-02 00:00:00"}},
        {"empty step stops after the first",
         datesOf({Date(2021, 1, 1), Date(2021, 1, 9)}),
         "",
         {"2021-01-01 00:00:00"}},
        {"unknown step stops after the first",
         datesOf({Date(2021, 1, 1), Date(2021, 1, 9)}),
         "fortnight",
         {"2021-01-01 00:00:00"}},
    };
    for (const auto &tc : cases) {
        auto c = chartOf(200);
        // Without this a chart of type 200 numbers positions and takes no range from its labels.
        c->Continuous = true;
        c->Axes[0]->Label = tc.values;
        c->Axes[0]->DateStep = tc.step;
        c->AddSerie(serieOf({1, 2}));
        c->Recalc(false);
        EXPECT_EQ(labels(*c), tc.labels) << tc.name;
        // The scale of a date axis is in seconds, not in label positions.
        EXPECT_DOUBLE_EQ(c->Axes[0]->MinimumScale(),
                         Date::FromSQLDateTime(tc.labels.front())->TotalSeconds())
            << tc.name;
        // Limits worked out here still count as automatic, so the next Recalc may replace them.
        EXPECT_TRUE(c->Axes[0]->MinimumScaleIsAuto && c->Axes[0]->MaximumScaleIsAuto);
    }
}

// Type 600 takes its range from the category values without Continuous. The labels stay in the
// given order, March before January, while the limits are ordered by date.
TEST(ChartRecalcCategories, DateAxisThatIsNotContinuousKeepsOneLabelPerValue)
{
    auto c = chartOf(600);
    c->Axes[0]->Label = datesOf({Date(2021, 3, 1), Date(2021, 1, 3)});
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(false);
    EXPECT_EQ(labels(*c), (std::vector<std::string>{"2021-03-01 00:00:00", "2021-01-03 00:00:00"}));
    EXPECT_DOUBLE_EQ(c->Axes[0]->MinimumScale(), Date(2021, 1, 3).TotalSeconds());
    EXPECT_DOUBLE_EQ(c->Axes[0]->MaximumScale(), Date(2021, 3, 1).TotalSeconds());
}

// A century is 3155760000 seconds, so one label a second is out of the question. A plot 100 pixels
// wide allows 400 labels, which puts them months apart.
TEST(ChartRecalcCategories, LongDateRangeMakesBoundedLabelsOnWholeSteps)
{
    auto c = chartOf(200, 100);
    c->Continuous = true;
    c->Axes[0]->Label = datesOf({Date(1950, 1, 1), Date(2050, 1, 1)});
    c->Axes[0]->DateStep = "s";
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(true);
    ASSERT_GE(c->Labels.size(), 2u);
    EXPECT_LE(c->Labels.size(), 400u);
    const double a = Date::FromSQLDateTime(c->Labels[0])->TotalSeconds();
    const double b = Date::FromSQLDateTime(c->Labels[1])->TotalSeconds();
    EXPECT_EQ(a, Date(1950, 1, 1).TotalSeconds());
    // The widened step must still be a whole number of seconds, the unit that was asked for.
    EXPECT_EQ(std::fmod(b - a, 1), 0);
}

// A majorUnit of 0 means that the test sets none, which is why a real unit of 0 needs its own
// marker. The list first holds only the leading labels; count covers the rest.
struct NumberCase
{
    const char *name;
    std::vector<ChartValue> values;
    bool log;
    double majorUnit; // 0: automatic
    double min, max;
    int64_t interval;
    size_t count;
    std::vector<std::string> first;
};

// The limits go outward to a power of ten and then one further: 3 to 47 becomes 0 to 50 and then
// -10 to 60. Labels step by the major unit, so that range has 71, and the interval 10 picks one in
// ten to draw. For -30 to -12 the maximum counts as 0 and ends at 10. The unit 0.5 over -1 to 4
// gives 5 / 0.5 + 1 = 11 labels. A unit of 0, below 0 or NaN could never reach the end, so 1 is
// used.
TEST(ChartRecalcCategories, ContinuousNumberRangeRoundsByPowersOfTen)
{
    const double nan = std::nan(""), kZero = 1e-300; // kZero: an owner's unit of 0
    const std::vector<NumberCase> cases = {
        {"3 to 47", {3, 47}, false, 0, -10, 60, 10, 71, {"-10", "-9", "-8"}},
        {"1 to 5", {5, 1}, false, 0, 0, 6, 1, 7, {"0", "1", "2"}},
        {"0 to 10 reduces once", {0, 10}, false, 0, -10, 20, 10, 31, {"-10", "-9"}},
        {"0.5 to 2.5", {0.5, 2.5}, false, 0, -1, 4, 1, 6, {"-1", "0", "1", "2", "3", "4"}},
        {"-30 to -12 reaches 0", {-30, -12}, false, 0, -40, 10, 10, 51, {"-40", "-39"}},
        {"owner's unit 0.5", {0.5, 2.5}, false, 0.5, -1, 4, 1, 11, {"-1", "-0.5", "0", "0.5"}},
        {"unit 0 steps by 1", {0.5, 2.5}, false, kZero, -1, 4, 1, 6, {"-1", "0", "1"}},
        {"negative unit steps by 1", {0.5, 2.5}, false, -2, -1, 4, 1, 6, {"-1", "0", "1"}},
        {"unit NaN steps by 1", {0.5, 2.5}, false, nan, -1, 4, 1, 6, {"-1", "0", "1"}},
        {"logarithmic", {3, 470}, true, 0, 2, 471, 1, 470, {"2", "3"}},
    };
    for (const auto &tc : cases) {
        // A width of 1000 allows 4000 labels, so even the row with 470 is not thinned out.
        auto c = chartOf(200, 1000);
        c->Continuous = true;
        c->Axes[0]->Label = tc.values;
        c->Axes[0]->LogarithmicScale = tc.log;
        // Starts at 1, so a row that expects 10 shows that Recalc wrote the interval itself.
        c->Axes[0]->SetLabelInterval(1);
        // NaN compares unequal to 0, so the NaN row does set its unit.
        if (tc.majorUnit != 0)
            c->Axes[0]->SetMajorUnit(tc.majorUnit == kZero ? 0.0f : float(tc.majorUnit));
        c->AddSerie(serieOf({1, 2}));
        c->Recalc(false);
        EXPECT_DOUBLE_EQ(c->Axes[0]->MinimumScale(), tc.min) << tc.name;
        EXPECT_DOUBLE_EQ(c->Axes[0]->MaximumScale(), tc.max) << tc.name;
        EXPECT_EQ(c->Axes[0]->LabelInterval(), tc.interval) << tc.name;
        // Stops here on a wrong count, as the loop below would otherwise read past the labels.
        ASSERT_EQ(c->Labels.size(), tc.count) << tc.name;
        for (size_t i = 0; i < tc.first.size(); ++i)
            EXPECT_EQ(c->Labels[i], tc.first[i]) << tc.name;
    }
}

// The opposite of the value axis, where an owner's limit stays. On a continuous category axis the
// -100 gives way to the rounded range of 1 to 5, and the limit is marked automatic again.
TEST(ChartRecalcCategories, OwnerLimitsOfAContinuousAxisAreOverwritten)
{
    auto c = chartOf(200);
    c->Continuous = true;
    c->Axes[0]->Label = {1, 5};
    c->Axes[0]->SetMinimumScale(-100);
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(false);
    EXPECT_DOUBLE_EQ(c->Axes[0]->MinimumScale(), 0);
    EXPECT_TRUE(c->Axes[0]->MinimumScaleIsAuto);
}

// The rounded range is -1000000 to 2000000, three million steps of 1, while 600 pixels allow 2400
// labels. The step must therefore grow.
TEST(ChartRecalcCategories, HugeNumberRangeGivesBoundedLabelsOnRoundNumbers)
{
    auto c = chartOf(200, 600);
    c->Continuous = true;
    c->Axes[0]->Label = {0, 1000000};
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(true);
    EXPECT_LE(c->Labels.size(), 2400u);
    ASSERT_GE(c->Labels.size(), 3u);
    EXPECT_EQ(c->Labels.front(), "-1000000");
    EXPECT_EQ(c->Labels.back(), "2000000");
    const double step = platform::Val(c->Labels[1]) - platform::Val(c->Labels[0]);
    // The wider step has to divide a million, or no label would fall on the round numbers that are
    // drawn. A step of 2000, for instance, would go with an interval of 500.
    EXPECT_EQ(std::fmod(1000000, step), 0) << step;
    // One label in LabelInterval is drawn: one every million.
    EXPECT_DOUBLE_EQ(double(c->Axes[0]->LabelInterval()) * step, 1000000);
}

// The limits lie far outside float, where a step of that size would become infinite. The labels
// must still advance and stop within four for each of the 300 pixels.
TEST(ChartRecalcCategories, RangeBeyondSinglePrecisionStaysFiniteAndBounded)
{
    auto c = chartOf(600, 300);
    c->Axes[0]->Label = {-1e300, 1e300};
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(false);
    EXPECT_DOUBLE_EQ(c->Axes[0]->MinimumScale(), -1e300);
    EXPECT_DOUBLE_EQ(c->Axes[0]->MaximumScale(), 1e300);
    EXPECT_GE(c->Labels.size(), 2u);
    EXPECT_LE(c->Labels.size(), 1200u);
    EXPECT_GT(c->Axes[0]->UnitWidth, 0);
}

// There is no value to take a range from, so the limits are only required to be in order.
TEST(ChartRecalcCategories, ScatterWithoutCategoryValuesHasAnEmptyRange)
{
    auto c = chartOf(600);
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(false);
    EXPECT_TRUE(c->Labels.empty());
    EXPECT_LE(c->Axes[0]->MinimumScale(), c->Axes[0]->MaximumScale());
    EXPECT_TRUE(std::isfinite(c->Axes[0]->UnitWidth));
}

// The scale runs over positions counted from 0, while the numbered labels count from 1: twelve
// values give "1" to "12" and a maximum of 11. The values set that maximum, not the labels, so
// four texts leave it at 11. An empty serie gives 0 and not -1.
TEST(ChartRecalcCategories, IndexStageNumbersPositionsOrUsesTheLabels)
{
    struct Case
    {
        const char *name;
        std::vector<ChartValue> labels;
        // How many values the serie gets; each is 1, as only the count matters here.
        size_t values;
        std::vector<std::string> expected;
        double max;
    };
    const std::vector<Case> cases = {
        {"no labels", {}, 12, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, 11},
        {"four texts", {"a", "b", "c", "d"}, 12, {"a", "b", "c", "d"}, 11},
        {"numbers", {1.5, 2}, 2, {"1.5", "2"}, 1},
        {"empty serie", {}, 0, {}, 0},
    };
    for (const auto &tc : cases) {
        auto c = chartOf(100);
        c->Axes[0]->Label = tc.labels;
        c->AddSerie(serieOf(std::vector<ChartValue>(tc.values, ChartValue(1.0))));
        c->Recalc(false);
        EXPECT_EQ(labels(*c), tc.expected) << tc.name;
        EXPECT_DOUBLE_EQ(c->Axes[0]->MinimumScale(), 0) << tc.name;
        EXPECT_DOUBLE_EQ(c->Axes[0]->MaximumScale(), tc.max) << tc.name;
        EXPECT_TRUE(c->Axes[0]->MaximumScaleIsAuto) << tc.name;
    }
}

// An automatic limit is pulled to 0 when all values lie on one side of it. A logarithmic axis
// can't start at 0, so it starts at 1, and for values of 0.1 to 0.5 the maximum is raised to 1 as
// well to keep the limits in order.
TEST(ChartRecalcLimits, AutomaticValueLimitsReachZero)
{
    struct Case
    {
        const char *name;
        std::vector<ChartValue> values;
        bool log, secondary;
        double min, max;
    };
    const std::vector<Case> cases = {
        {"positive", {5, 10}, false, false, 0, 10},
        {"negative", {-3, -1}, false, false, -3, 0},
        {"logarithmic", {5, 1000}, true, false, 1, 1000},
        {"logarithmic below 1 stays ordered", {0.1, 0.5}, true, false, 1, 1},
    };
    for (const auto &tc : cases) {
        auto c = chartOf(200);
        c->Axes[1]->LogarithmicScale = tc.log;
        c->AddSerie(serieOf(tc.values));
        c->Recalc(false);
        EXPECT_DOUBLE_EQ(c->Axes[1]->MinimumScale(), tc.min) << tc.name;
        EXPECT_DOUBLE_EQ(c->Axes[1]->MaximumScale(), tc.max) << tc.name;
        EXPECT_TRUE(c->Axes[1]->MinimumScaleIsAuto && c->Axes[1]->MaximumScaleIsAuto);
    }
    // All series secondary: the value axis runs 0 to 0; a logarithmic
    // secondary axis starts at 0.
    auto c = chartOf(200);
    c->AddSerie(serieOf({5, 50}, true));
    // The third axis exists only after a Recalc with a secondary serie, so this one must come
    // before the axis is made logarithmic.
    c->Recalc(false);
    c->Axes[2]->LogarithmicScale = true;
    c->Recalc(false);
    EXPECT_DOUBLE_EQ(c->Axes[1]->MinimumScale(), 0);
    EXPECT_DOUBLE_EQ(c->Axes[1]->MaximumScale(), 0);
    EXPECT_DOUBLE_EQ(c->Axes[2]->MinimumScale(), 0);
    EXPECT_DOUBLE_EQ(c->Axes[2]->MaximumScale(), 50);
}

// The owner's -50 survives both passes, while the maximum follows the values from 10 to 80.
TEST(ChartRecalcLimits, OwnerLimitStaysAndTheOtherIsWorkedOut)
{
    auto c = chartOf(200);
    c->Axes[1]->SetMinimumScale(-50);
    c->AddSerie(serieOf({5, 10}));
    c->Recalc(false);
    EXPECT_DOUBLE_EQ(c->Axes[1]->MinimumScale(), -50);
    EXPECT_FALSE(c->Axes[1]->MinimumScaleIsAuto);
    c->Series[0]->Values = {5, 80};
    // The values are replaced in place, so the serie is marked by hand before the next Recalc.
    c->Series[0]->needsCalc = true;
    c->Recalc(false);
    EXPECT_DOUBLE_EQ(c->Axes[1]->MinimumScale(), -50);
    EXPECT_DOUBLE_EQ(c->Axes[1]->MaximumScale(), 80);
}

// Dropping a line sets its width to 0 and leaves the object there. Of the lines made with default
// arguments, the major one of the category axis and the minor one of the value axis go; the major
// one of the value axis stays. The minor line with its own width of 2 and another style is kept.
TEST(ChartRecalcLimits, ColumnChartsDropCategoryAndMinorGridLinesOfStyle3)
{
    auto c = chartOf(100);
    c->Axes[0]->MajorGridLine = std::make_shared<ChartLine>();
    c->Axes[0]->MinorGridLine = std::make_shared<ChartLine>(0x000000, 2, 1);
    c->Axes[1]->MajorGridLine = std::make_shared<ChartLine>();
    c->Axes[1]->MinorGridLine = std::make_shared<ChartLine>();
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(false);
    EXPECT_EQ(c->Axes[0]->MajorGridLine->Width, 0);
    EXPECT_EQ(c->Axes[0]->MinorGridLine->Width, 2);
    EXPECT_EQ(c->Axes[1]->MajorGridLine->Width, 1);
    EXPECT_EQ(c->Axes[1]->MinorGridLine->Width, 0);
}

TEST(ChartRecalcLimits, CategoryUnitWidthBySlotOrInterval)
{
    struct Case
    {
        int64_t type;
        size_t labels;
        double expected;
    };
    const std::vector<Case> cases = {
        {100, 12, 50}, // columns: one slot per label (600 / 12)
        {200, 13, 50}, // lines: one interval between labels (600 / 12)
        {300, 13, 50}, // areas
        {303, 12, 50}, // 303 crosses between tick marks
        {400, 5, 80},  // bars: 400 high, between tick marks
        {200, 1, 600}, // one label: the divisor is at least 1
        {100, 0, 600}, // no label
    };
    for (const auto &tc : cases) {
        auto c = chartOf(tc.type);
        // There are no axis labels, so the positions are numbered and the number of values is the
        // number of labels.
        c->AddSerie(serieOf(std::vector<ChartValue>(tc.labels, ChartValue(1.0))));
        // Plot only, so no label takes room and the divisions start from the full 600 or 400
        // pixels.
        c->Recalc(true);
        EXPECT_DOUBLE_EQ(c->Axes[0]->UnitWidth, tc.expected) << tc.type << " " << tc.labels;
    }
}

// ---- Label fit and major unit ----

struct UnitCase
{
    double min, max;
    // The height of the plot, as the value axis of type 200 stands upright.
    int64_t length;
    bool log;
    float unit;
    double width;
};

// The unit grows until its steps are far enough apart, and a started step counts as a whole one.
// For 0 to 250 over 300 pixels, a unit of 10 would leave 12 pixels a step, less than a line of
// text; 20 gives 12.5 steps, counted as 13. A logarithmic axis counts powers of ten: 1 to 1000 is
// three, 100 pixels each. Equal limits give no step at all, so the length is divided by 1.
TEST(ChartRecalcUnits, MajorUnitFromPixelsPerUnit)
{
    const std::vector<UnitCase> cases = {
        {0, 100, 300, false, 10, 30},
        {0, 250, 300, false, 20, 300.0 / 13},
        {-40, 130, 300, false, 20, 300.0 / 9},
        {0, 7, 300, false, 1, 37.5},
        {0, 100, 150, false, 20, 30},
        {0, 3, 30, false, 5, 30},
        {1, 1000, 300, true, 1, 100},
        {1, 1, 300, true, 1, 300},
        {5, 5, 300, false, 1, 300},
    };
    for (const auto &tc : cases) {
        auto c = chartOf(200, 600, tc.length);
        // With both limits set by the owner, the values 1 and 2 have no part in the range.
        c->Axes[1]->SetMinimumScale(tc.min);
        c->Axes[1]->SetMaximumScale(tc.max);
        c->Axes[1]->LogarithmicScale = tc.log;
        c->AddSerie(serieOf({1, 2}));
        c->Recalc(false);
        EXPECT_FLOAT_EQ(c->Axes[1]->MajorUnit(), tc.unit) << tc.min << ".." << tc.max;
        EXPECT_NEAR(c->Axes[1]->UnitWidth, tc.width, 1e-9) << tc.min << ".." << tc.max;
        EXPECT_TRUE(c->Axes[1]->MajorUnitIsAuto);
    }
}

TEST(ChartRecalcUnits, PlotOnlyMeasuresNothingAndKeepsUnits)
{
    auto c = chartOf(100, 600, 300);
    c->Axes[1]->SetMinimumScale(0);
    c->Axes[1]->SetMaximumScale(100);
    c->Axes[1]->SetMajorUnit(25);
    // Setting the unit makes it the owner's, which would be kept anyway. Marked automatic, it
    // stays 25 only because the plot-only pass works out no new one.
    c->Axes[1]->MajorUnitIsAuto = true;
    c->Axes[0]->Label = {"a very long category label", "another long category label"};
    c->AddSerie(serieOf({1, 2}));
    c->metrics->measured().clear();
    c->Recalc(true);
    EXPECT_TRUE(c->metrics->measured().empty());
    // The labels are long enough to need attention in a full pass, but nothing is measured here,
    // so the plot and the label levels stay as laid out.
    EXPECT_FALSE(c->LabelTwoLevel);
    EXPECT_EQ(c->Plot->Left, 0);
    EXPECT_EQ(c->Plot->Width, 600);
    EXPECT_EQ(c->Plot->Height, 300);
    EXPECT_FLOAT_EQ(c->Axes[1]->MajorUnit(), 25);
    EXPECT_DOUBLE_EQ(c->Axes[1]->UnitWidth, 75); // 300 over four steps of 25
    // Two categories share 600 pixels.
    EXPECT_DOUBLE_EQ(c->Axes[0]->UnitWidth, 300);
}

// The owner's unit is never replaced, not even a useless one. For 25 the 300 pixels are split over
// 100 / 25 = 4 steps; 0, NaN and -5 give no usable number of steps, so the divisor is 1 and the
// width stays finite.
TEST(ChartRecalcUnits, OwnerMajorUnitIsKeptAndDegenerateUnitsDivideByOne)
{
    struct Case
    {
        float unit;
        double width;
    };
    for (const Case &tc : {Case{25, 75}, Case{0, 300}, Case{std::nanf(""), 300}, Case{-5, 300}}) {
        auto c = chartOf(200, 600, 300);
        c->Axes[1]->SetMinimumScale(0);
        c->Axes[1]->SetMaximumScale(100);
        c->Axes[1]->SetMajorUnit(tc.unit);
        c->AddSerie(serieOf({1, 2}));
        c->Recalc(false);
        EXPECT_FALSE(c->Axes[1]->MajorUnitIsAuto);
        EXPECT_DOUBLE_EQ(c->Axes[1]->UnitWidth, tc.width) << tc.unit;
        EXPECT_TRUE(std::isfinite(c->Axes[0]->UnitWidth));
    }
}

TEST(ChartRecalcUnits, ValueLabelRoomOnTheLeft)
{
    // Values -40 to 130 give the unit 20: labels "-40" and "140", 3 characters
    // plus 7 pixels each.
    auto c = chartOf(200, 600, 300);
    c->AddSerie(serieOf({-40, 130}));
    c->Recalc(false);
    // Steps of 20 from -40 pass 130 and end at 140, which is why the widest label is not simply
    // that of the maximum value.
    EXPECT_EQ(c->Plot->Left, 3 * 7 + 7);
    EXPECT_EQ(c->Plot->Width, 600 - 28);
}

TEST(ChartRecalcUnits, ThirdAxisTakesRoomOnTheRight)
{
    auto c = chartOf(200, 600, 300);
    c->AddSerie(serieOf({0, 100}));
    // The secondary serie brings in the third axis. Its own labels are narrower than those on the
    // left, so the room of the left side decides the width on the right.
    c->AddSerie(serieOf({0, 5}, true));
    c->Recalc(false);
    // Left: "100" + 7 = 28; right: max(28, width of "5") + 17 = 45.
    EXPECT_EQ(c->Plot->Left, 28);
    EXPECT_EQ(c->Plot->Width, 600 - 28 - 45);
}

// With an interval of 3 the labels 0, 3, 6 and 9 are shown, each 30 characters or 210 pixels wide.
// Three slots of 60 pixels offer at most 180, so the labels need two levels. The height must lose
// a single line of 14, not one for each label that is too wide.
TEST(ChartRecalcUnits, WideCategoryLabelsSwitchToTwoLevelsOnce)
{
    auto c = chartOf(100, 600, 300);
    std::vector<ChartValue> texts;
    for (int i = 0; i < 10; ++i)
        texts.emplace_back(i % 3 == 0 ? std::string(30, 'x') : std::string("y"));
    c->Axes[0]->Label = texts;
    c->Axes[0]->SetLabelInterval(3);
    c->AddSerie(serieOf(std::vector<ChartValue>(10, ChartValue(5.0))));
    c->metrics->measured().clear();
    c->Recalc(false);
    EXPECT_TRUE(c->LabelTwoLevel);
    EXPECT_EQ(c->Plot->Height, 300 - 14);
    // The labels the interval skips are never measured.
    size_t wide = 0, skipped = 0;
    // The colon before the y makes the match cover the whole text, as every entry ends in a colon
    // and its text.
    for (const auto &m : c->metrics->measured()) {
        wide += platform::EndsWith(m, std::string(30, 'x'));
        skipped += platform::EndsWith(m, ":y");
    }
    EXPECT_GT(wide, 0u);
    EXPECT_EQ(skipped, 0u);
}

// Each label is 7 pixels wide in a slot of nearly 200, so the height stays whole.
TEST(ChartRecalcUnits, NarrowLabelsKeepOneLevel)
{
    auto c = chartOf(100, 600, 300);
    c->Axes[0]->Label = {"a", "b", "c"};
    c->AddSerie(serieOf({1, 2, 3}));
    c->Recalc(false);
    EXPECT_FALSE(c->LabelTwoLevel);
    EXPECT_EQ(c->Plot->Height, 300);
}

// Bars lie flat, so the categories stand on the left and the widest label sets Plot->Left.
// "1/1/2021" takes 56 pixels and "31/12/2021" takes 70; unlike value labels, they get no extra 7
// pixels.
TEST(ChartRecalcUnits, HorizontalBarsTakeRoomForTheWidestDate)
{
    auto c = chartOf(400, 600, 300);
    c->Axes[0]->Label = datesOf({Date(2021, 1, 1), Date(2021, 12, 31)});
    c->Axes[0]->LabelStyle->Format = "d/m/yyyy";
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(false);
    // "31/12/2021" is ten characters.
    EXPECT_EQ(c->Plot->Left, 70);
    EXPECT_FALSE(c->LabelTwoLevel);
    // Without a format the date's SQL text serves: "2021-12-31", ten again.
    auto plain = chartOf(400, 600, 300);
    plain->Axes[0]->Label = datesOf({Date(2021, 1, 1), Date(2021, 12, 31)});
    plain->AddSerie(serieOf({1, 2}));
    plain->metrics->measured().clear();
    plain->Recalc(false);
    EXPECT_EQ(plain->Plot->Left, 70);
    // The second measured text is the second date, and it shows that the time of day is left off
    // before measuring.
    EXPECT_EQ(plain->metrics->measured().at(1), "System:0:2021-12-31");
}

// The second label gives no date, so the fit is given up without an exception. No room is taken on
// the left, although the first label is a proper date.
TEST(ChartRecalcUnits, BadDateLabelEndsTheFitQuietly)
{
    auto c = chartOf(400, 600, 300);
    c->Axes[0]->Label = {Date(2021, 1, 1), "not a date", Date(2021, 12, 31)};
    c->AddSerie(serieOf({1, 2, 3}));
    c->Recalc(false);
    EXPECT_EQ(c->Plot->Left, 0);
    // The rest runs: the value axis still gets its unit.
    EXPECT_GT(c->Axes[1]->UnitWidth, 0);
}

// On bars the value axis runs along the width, here 100 pixels, and a label such as "1000000"
// takes 49. Not every step can have one, so the interval must rise above 1.
TEST(ChartRecalcUnits, BarValueLabelIntervalOnlyGrows)
{
    auto c = chartOf(400, 100, 300);
    c->AddSerie(serieOf({1000000, 5000000}));
    c->Recalc(false);
    const int64_t first = c->Axes[1]->LabelInterval();
    EXPECT_GT(first, 1);
    EXPECT_LE(first, 100);
    // The interval found counts as set from here on. A later Recalc may raise it but doesn't lower
    // it.
    EXPECT_FALSE(c->Axes[1]->LabelIntervalIsAuto);
    // Set back because the first pass may have narrowed the plot, which would make the two
    // intervals hard to compare.
    c->Plot->Width = 100;
    c->Recalc(false);
    EXPECT_GE(c->Axes[1]->LabelInterval(), first);
}

// The layout pass before each paint: the plot laid out afresh, one level.
void layout(ChartProbe &c)
{
    // Recalc takes room out of these fields and can switch to two levels, so without this each
    // Recalc would shrink the plot further.
    c.Plot->Left = 10;
    c.Plot->Top = 10;
    c.Plot->Width = 580;
    c.Plot->Height = 380;
    c.LabelTwoLevel = false;
}

// Compared field by field and exactly. A NaN in any number makes two snapshots unequal, even when
// taken from the same chart.
struct Snapshot
{
    std::vector<std::string> labels;
    std::vector<double> numbers;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(ChartProbe &c)
{
    Snapshot s{c.Labels, {}};
    for (const auto &a : c.Axes)
        for (double v : {a->MinimumScale(), a->MaximumScale(), double(a->MajorUnit()),
                         double(a->LabelInterval()), a->UnitWidth})
            s.numbers.push_back(v);
    // The number of axes is included, so an axis added by the second pass is noticed.
    for (double v : {double(c.Plot->Left), double(c.Plot->Width), double(c.Plot->Height),
                     c.minValue, c.maxValue, double(c.LabelTwoLevel), double(c.Axes.size())})
        s.numbers.push_back(v);
    return s;
}

// A paint can follow another without any change, and the chart must not drift between them. The
// first Recalc creates the third axis and may set intervals and units; the second starts from
// those and must arrive at the same fields.
TEST(ChartRecalcUnits, TwoLayoutsAndRecalcsInARowGiveTheSameFields)
{
    for (int64_t type : {100, 200, 301, 400, 500, 600}) {
        auto c = chartOf(type);
        c->Continuous = type == 600;
        c->Axes[0]->Label = {"2021-01-01 00:00:00", "2021-02-01 00:00:00", "2021-03-01 00:00:00"};
        c->AddSerie(serieOf({-12.5, 40, 300}));
        c->AddSerie(serieOf({3, 4, 5}, true));
        layout(*c);
        c->Recalc(false);
        const Snapshot first = snapshot(*c);
        layout(*c);
        c->Recalc(false);
        EXPECT_EQ(snapshot(*c), first) << type;
    }
}

// The other tests use fixed metrics. Real fonts differ from one machine to the next, so the checks
// are wide bounds and proportions, not exact widths.
TEST(ChartRecalcMeasure, RealFontsMeasureBySizeAndStyle)
{
    auto c = chartOf(200);
    c->realFonts = true;
    c->AddSerie(serieOf({1, 2}));
    c->Recalc(false);
    // How much room the labels take depends on the font, so only some room is asked for.
    EXPECT_GT(c->Plot->Left, 0);

    auto measure = QtGraphics::NewMeasuring();
    platform::Graphics &g = *measure;
    const double plain = g.StringWidth("Saldo 2021");
    EXPECT_GT(plain, 20);
    EXPECT_LT(plain, 120);
    EXPECT_GT(g.StringWidth("Saldo 2021 en meer"), plain);
    g.Bold = true;
    // A bold text may come out just as wide as the plain one, so equal is accepted.
    EXPECT_GE(g.StringWidth("Saldo 2021"), plain);
    // Put back before the size changes, so that the ratio below measures the size alone.
    g.Bold = false;
    g.TextSize = 24;
    // Twice the width at 24 takes the starting size to be 12. Glyph widths needn't scale exactly,
    // hence the margin of 0.2.
    EXPECT_NEAR(g.StringWidth("Saldo 2021") / plain, 2.0, 0.2);
    EXPECT_GT(g.TextHeight(), 24);
    EXPECT_GT(g.TextAscent(), 12);
    // The ascent is the part of a line above the baseline, so it must stay below the full height.
    EXPECT_LT(g.TextAscent(), g.TextHeight());
}

} // namespace
