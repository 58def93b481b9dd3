// The cartesian plots on the recording double, called directly with the
// scales a paint would leave: where columns, areas and lines land.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ChartProbe.h"
#include "platform/numbers.h"
#include "support/RecordingGraphics.h"

namespace {

// Plots series on hand-set scales and compares the recorded rectangles, polygons, points and
// labels with numbers worked out on paper. PlotProbe opens the plot methods and its Make sets up
// what they read: axes, plot size, base row and category labels. LabelProbe collects value labels
// in place of drawing them, and checkLabelled runs one table row through it for the column and bar
// plots. ComboProbe replaces the single plots with recorders to check the order in which PlotCombo
// calls them. Series must be added before a plot method is called, and some tests paint a whole
// chart instead.
class PlotProbe : public FillPictureProbe
{
  public:
    using ChartCore::DrawDataLabelsApart;
    using ChartCore::PendingLabel;
    using ChartCore::PlotArea;
    using ChartCore::PlotBar;
    using ChartCore::PlotColumn;
    using ChartCore::PlotLine;
    using ChartCore::TransparencyPercentage;
    using ChartCore::ValueRow;

    // pitch: category unit; scale: pixels per value (UnitWidth / MajorUnit 1).
    template <class Probe = PlotProbe>
    static std::unique_ptr<Probe> Make(int64_t type, int64_t categories, double pitch, double scale,
                                       int64_t baseY, int64_t width = 400, int64_t height = 300)
    {
        // Probe is a template parameter so that a derived probe gets the same setup. The value
        // axis starts at 0 with major unit 1, so a test that wants another minimum, a maximum or a
        // secondary axis sets it on the result before plotting.
        auto p = std::make_unique<Probe>();
        p->SetType(type);
        p->Axes = {std::make_shared<ChartAxis>(), std::make_shared<ChartAxis>()};
        p->Axes[0]->UnitWidth = pitch;
        p->Axes[1]->UnitWidth = scale;
        p->Axes[1]->SetMajorUnit(1);
        p->Axes[1]->SetMinimumScale(0);
        p->Plot = std::make_shared<ChartPlot>();
        p->Plot->Width = width;
        p->Plot->Height = height;
        p->BaseDrawY = baseY;
        // With 1 the plots visit every category; tests of the walk set a larger step afterwards.
        p->Precision = 1;
        p->Labels.clear();
        for (int64_t i = 0; i < categories; ++i)
            p->Labels.push_back(std::to_string(i + 1));
        return p;
    }
};

// A plot probe that keeps the value labels it is asked for instead of
// drawing them.
class LabelProbe : public PlotProbe
{
  public:
    // Filled by position in DrawDataLabel, in this order, which is not the order of that method's
    // parameters. Three of the members are plain integers, so a swapped pair would compile and
    // only show as wrong numbers.
    struct Label
    {
        double value;
        int64_t x;
        int64_t align;
        int64_t y = 0;
    };
    std::vector<Label> labels;
    void DrawDataLabel(platform::Graphics &, const ChartSerie &, double value, int64_t x, int64_t y,
                       int64_t, int64_t, bool, int64_t align) override
    {
        labels.push_back({value, x, align, y});
    }
    // The bar plot's scales on a plot of 300 by 200.
    static std::unique_ptr<LabelProbe> Make(int64_t type, int64_t categories, double pitch,
                                            double scale)
    {
        // The base row 200 equals the plot's height, so value 0 is on the bottom edge; the width
        // of 300 is what the shares of the 402 bars are taken from.
        return PlotProbe::Make<LabelProbe>(type, categories, pitch, scale, 200, 300, 200);
    }
};

// A row of the column and bar tables: series of one type on a value axis
// from minimum, the rectangles drawn, and the value labels asked for with
// their baselines (not compared when none are given); a row without label
// values draws without labels.
struct LabelledCase
{
    const char *name;
    int64_t type;
    double pitch;
    double minimum;
    std::vector<std::vector<double>> values; // per serie
    std::vector<std::vector<double>> rects;
    // Both lists may be left out of a row. Empty label values mean that the chart gets no label
    // object and must ask for no labels.
    std::vector<double> labelValues = {};
    std::vector<int64_t> labelY = {};
};

// Gives the probe the case's series with value labels on, lets plot draw
// them and compares what it drew.
template <class Plot> void checkLabelled(LabelProbe &p, const LabelledCase &c, Plot plot)
{
    // Replaces the 0 from Make, so the minimum in the row counts even when the caller has changed
    // other parts of the axis.
    p.Axes[1]->SetMinimumScale(c.minimum);
    if (!c.labelValues.empty())
        p.DataLabel = std::make_shared<ChartLabel>();
    for (const auto &vs : c.values) {
        std::vector<platform::ChartValue> values(vs.begin(), vs.end());
        p.AddPlain(values, 0x0000FF, c.type).FillType = 1;
    }
    RecordingGraphics g;
    plot(p, g);
    EXPECT_EQ(ArgsOf(g, "fillrect"), c.rects) << c.name;
    // Stops the row on a difference, since the loop below indexes the expected values by the
    // labels received. It also checks that a row without label values asked for none.
    ASSERT_EQ(p.labels.size(), c.labelValues.size()) << c.name;
    for (size_t i = 0; i < p.labels.size(); ++i) {
        // Shares such as 1.0 / 2001 are computed on both sides, so a few last bits of difference
        // are allowed.
        EXPECT_DOUBLE_EQ(p.labels[i].value, c.labelValues[i]) << c.name << " " << i;
        if (i < c.labelY.size()) {
            EXPECT_EQ(p.labels[i].y, c.labelY[i]) << c.name << " " << i;
        }
    }
}

// Unit width 50 over major unit 100 is half a pixel a value. So 250 lands on 300 - 125 = 175, and
// 1250 over minimum 1000 has the same 250 left and the same row. A negative minimum is not
// subtracted, because the base row then stands for value 0. On the log axis the value given is
// already the logarithm: 300 - 2 * 0.5 = 299.
TEST(ChartPlotGeometry, ValueRowsAndTransparencyGreys)
{
    struct Case
    {
        const char *name;
        double minimum;
        bool log;
        double value;
        double row;
    } cases[] = {
        {"250 over a zero minimum", 0, false, 250, 175},
        {"-100 below the base", 0, false, -100, 350},
        {"1250 over minimum 1000", 1000, false, 1250, 175},
        {"the minimum on the base", 1000, false, 1000, 300},
        {"negative minimum: 0 on the base", -200, false, 0, 300},
        {"log axis from 10: base 0, log10 of 100 given", 10, true, 2, 299},
    };
    for (const Case &c : cases) {
        auto p = PlotProbe::Make(200, 3, 40, 50, 300);
        p->Axes[1]->SetMajorUnit(100);
        p->Axes[1]->SetMinimumScale(c.minimum);
        p->Axes[1]->LogarithmicScale = c.log;
        ChartSerie &s = p->AddPlain({1.0}, 0xFF0000);
        double row = 0;
        ASSERT_TRUE(p->ValueRow(s, c.value, row)) << c.name;
        EXPECT_EQ(row, std::round(c.row)) << c.name;
    }
    auto p = PlotProbe::Make(200, 3, 40, 50, 300);
    ChartSerie &s = p->AddPlain({1.0}, 0xFF0000);
    double row = 0;
    // The return value tells whether the value has a row; a value that is not a number has none,
    // and the callers here read row only after true.
    EXPECT_FALSE(p->ValueRow(s, std::nan(""), row));
    p->Axes[1]->SetMajorUnit(0);
    EXPECT_FALSE(p->ValueRow(s, 1, row)) << "a major unit of 0 places nothing";
    // The percentage becomes a grey of 255 parts, cut and not rounded, repeated in the three
    // colour bytes: 10 gives 25.5, so 25 or 0x19, and 50 gives 127.5, so 127 or 0x7F.
    EXPECT_EQ(p->TransparencyPercentage(0), 0x000000u);
    EXPECT_EQ(p->TransparencyPercentage(10), 0x191919u);
    EXPECT_EQ(p->TransparencyPercentage(50), 0x7F7F7Fu);
    EXPECT_EQ(p->TransparencyPercentage(100), 0xFFFFFFu);
}

TEST(ChartPlotGeometry, SecondaryAxisServesItsSerie)
{
    auto p = PlotProbe::Make(200, 3, 40, 1, 300);
    p->Axes.push_back(std::make_shared<ChartAxis>());
    p->Axes[2]->UnitWidth = 10;
    p->Axes[2]->SetMajorUnit(1);
    ChartSerie &s = p->AddPlain({1.0}, 0xFF0000);
    s.SecondaryAxis = true;
    double row = 0;
    ASSERT_TRUE(p->ValueRow(s, 5, row));
    // Value 5 at 10 pixels a value is 50 above the base of 300. The first value axis, at 1 pixel,
    // would have given 295.
    EXPECT_EQ(row, 250);
}

TEST(ChartPlotColumn, ClusteredReportColumnsAndWidths)
{
    // Pitch 50, two series: margin 5, width 20, side by side.
    auto p = PlotProbe::Make(100, 3, 50, 1, 300);
    p->AddPlain({10.0, 20.0, 30.0}, 0x00FF00).Transparency = 10;
    p->AddPlain({5.0, 0.3, -0.3}, 0xFF0000).Transparency = 10;
    RecordingGraphics g;
    p->PlotColumn(g, -1, -1);
    const auto rects = ArgsOf(g, "fillrect");
    // Category by category, the first serie's column and then the second's. Values of 0.3 and -0.3
    // would round to no pixels, but a value that exists keeps one: above the base line at 299, or
    // below it from 300.
    const std::vector<std::vector<double>> want = {
        {5, 290, 20, 10}, {25, 295, 20, 5},   {55, 280, 20, 20},
        {75, 299, 20, 1}, {105, 270, 20, 30}, {125, 300, 20, 1},
    };
    EXPECT_EQ(rects, want);
    // The alpha is the same cut percentage: 25.5 becomes 25.
    for (const auto &c : g.of("fillrect"))
        EXPECT_EQ(c.Color >> 24, 25u) << "10 % translucent";

    struct Case
    {
        // Four fifths of the pitch are shared by the series and cut to whole pixels: 4.9 * 0.8 / 2
        // = 1.96 gives 1, and one serie at pitch 50 gets 40.
        double pitch;
        size_t series;
        double width;
    } widths[] = {{4.9, 2, 1}, {3, 2, 1}, {50, 1, 40}};
    for (const auto &c : widths) {
        auto q = PlotProbe::Make(100, 1, c.pitch, 1, 300);
        for (size_t i = 0; i < c.series; ++i)
            q->AddPlain({1.0}, 0x0000FF);
        RecordingGraphics h;
        q->PlotColumn(h, -1, -1);
        ASSERT_FALSE(h.of("fillrect").empty());
        EXPECT_EQ(h.of("fillrect")[0].Args[2], c.width) << c.pitch;
    }
}

TEST(ChartPlotColumn, ShiftedAxisMissingValuesAndOtherTypes)
{
    auto p = PlotProbe::Make(100, 2, 50, 1, 300);
    p->Axes[1]->SetMinimumScale(100);
    p->AddPlain({150.0, platform::ChartValue()}, 0x0000FF);
    RecordingGraphics g;
    p->PlotColumn(g, -1, -1);
    // 150 stands 50 above the axis minimum of 100, so the column is 50 high. The second category
    // has no value and gets no rectangle, not even the one pixel a tiny value gets.
    EXPECT_EQ(ArgsOf(g, "fillrect"), (std::vector<std::vector<double>>{{5, 250, 40, 50}}));

    // Types of the same hundred without a column variant leave the graphics untouched: not even a
    // clip is recorded.
    for (int64_t t : {103, 150, 199}) {
        auto q = PlotProbe::Make(t, 2, 50, 1, 300);
        q->AddPlain({1.0, 2.0}, 0x0000FF);
        RecordingGraphics h;
        q->PlotColumn(h, -1, -1);
        EXPECT_TRUE(h.calls().empty()) << t;
    }
}

// Stacked columns keep two piles, one up and one down from the base. At 10 pixels a value the 3
// fills rows 120 to 150, the -2 goes down from 150, and the 4 continues on the upper pile from 120
// to 80 as if the -2 were not there.
TEST(ChartPlotColumn, StackedAndHundredPercentPiles)
{
    auto p = PlotProbe::Make(101, 1, 50, 10, 150);
    p->AddPlain({3.0}, 0x0000FF);
    p->AddPlain({-2.0}, 0x00FF00);
    p->AddPlain({4.0}, 0xFF0000);
    RecordingGraphics g;
    p->PlotColumn(g, -1, -1);
    EXPECT_EQ(ArgsOf(g, "fillrect"), (std::vector<std::vector<double>>{
                                         {5, 120, 40, 30}, {5, 150, 40, 20}, {5, 80, 40, 40}}));

    // The shares 1/4, 1/4 and 2/4 of the 300 pixels above the base give 75, 75 and 150, and
    // together they reach row 0.
    auto q = PlotProbe::Make(102, 1, 50, 1, 300);
    q->AddPlain({1.0}, 0x0000FF);
    q->AddPlain({1.0}, 0x00FF00);
    q->AddPlain({2.0}, 0xFF0000);
    RecordingGraphics h;
    q->PlotColumn(h, -1, -1);
    EXPECT_EQ(ArgsOf(h, "fillrect"), (std::vector<std::vector<double>>{
                                         {5, 225, 40, 75}, {5, 150, 40, 75}, {5, 0, 40, 150}}));

    // A negative share piles down from the base, as the stacked columns do.
    auto r = PlotProbe::Make(102, 1, 50, 1, 300);
    // The total is the signed sum 2 - 1 = 1, so the shares are 2 and -1 of the 300 pixels: 600 up
    // from the base, which ends at row -300, and 300 down.
    r->AddPlain({2.0}, 0x0000FF);
    r->AddPlain({-1.0}, 0x00FF00);
    RecordingGraphics k;
    r->PlotColumn(k, -1, -1);
    EXPECT_EQ(ArgsOf(k, "fillrect"),
              (std::vector<std::vector<double>>{{5, -300, 40, 600}, {5, 300, 40, 300}}));
}

// In the first row 1 of 2001 is 0.15 pixels and is shown as 1, yet it does not lift the pile: the
// third column still runs from 150 to 0. The labels of 102 carry the share as a fraction of 1,
// while those of 100 carry the value itself, 150, and not its distance of 50 from the minimum.
TEST(ChartPlotColumn, ThinPartsNarrowColumnsAndLabelValues)
{
    // Base line 300, one pixel a value; every case has value labels.
    const LabelledCase cases[] = {
        {"102: a share that rounds to 0 pixels shows one, with its label",
         102,
         50,
         0,
         {{1000}, {1}, {1000}},
         {{5, 150, 40, 150}, {5, 150, 40, 1}, {5, 0, 40, 150}},
         {1000.0 / 2001, 1.0 / 2001, 1000.0 / 2001}},
        // Labels of columns a pixel apart cannot stand apart: without labels.
        {"101: columns narrower than a pixel show one pixel wide",
         101,
         1,
         0,
         {{5, 7}, {3, 2}},
         {{0, 295, 1, 5}, {0, 292, 1, 3}, {1, 293, 1, 7}, {1, 291, 1, 2}}},
        {"102: columns narrower than a pixel show one pixel wide",
         102,
         1,
         0,
         {{1}, {1}},
         {{0, 150, 1, 150}, {0, 0, 1, 150}},
         {0.5, 0.5}},
        {"100: a shifted axis measures from its minimum and shows the value",
         100,
         50,
         100,
         {{150}},
         {{5, 250, 40, 50}},
         {150}},
    };
    for (const LabelledCase &c : cases) {
        auto p = PlotProbe::Make<LabelProbe>(c.type, int64_t(c.values[0].size()), c.pitch, 1, 300);
        checkLabelled(*p, c, [](LabelProbe &q, RecordingGraphics &g) { q.PlotColumn(g, -1, -1); });
    }
}

// Columns and labels are told apart by the recorded operation, and the position in the list of
// calls is the order of painting. A label drawn along with its own column would be covered by the
// next one.
TEST(ChartPlotColumn, ValueLabelsAfterEveryColumn)
{
    // Narrow columns whose labels are wider than they are (yet room for the
    // labels apart): no later column may cover a label, in any variant.
    for (int64_t type : {100, 101, 102}) {
        auto p = PlotProbe::Make(type, 4, 42, 1, 300);
        p->setDataLabel("System", 12, 0x000000, false, 0xFFFFFF, "0.00", false, 0xFFFFFF);
        p->AddPlain({50.0, 60.0, 70.0, 80.0}, 0x0000FF, type);
        p->AddPlain({20.0, 30.0, 40.0, 50.0}, 0xFF0000, type);
        RecordingGraphics g;
        p->PlotColumn(g, -1, -1);
        const auto &calls = g.calls();
        // firstLabel starts past the end, so the smallest index wins.
        size_t lastColumn = 0, firstLabel = calls.size(), labels = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].Op == "fillrect")
                lastColumn = i;
            if (calls[i].Op == "string") {
                firstLabel = std::min(firstLabel, i);
                ++labels;
                EXPECT_EQ(calls[i].TextSize, 12) << type << ": measured and drawn in its font";
            }
        }
        // Two series of four values make eight. Without this count the order check below would
        // also pass when no label was drawn, as firstLabel would still be past the end.
        EXPECT_EQ(labels, 8u) << type;
        EXPECT_LT(lastColumn, firstLabel) << type;
    }
}

// A label that would meet an earlier one moves by 16 rows, its height of 14 and a gap of 2: from
// 100 to 84 above or 116 below. Above is tried first, and at baseline 12 it would be -4, outside
// the plot, so 28 is taken. Anchors 50 and 80 leave 2 pixels between texts of 28, which is still
// too close. Earlier labels keep their place, so the order of the list decides which one gives
// way.
TEST(ChartPlotColumn, LabelsThatWouldMeetMoveAboveOrBelowOrAreLeftOut)
{
    // Labels "0.00" 28 by 14 pixels (ascent 11) on a plot 300 high; each row
    // gives the labels in order, at anchor x and baseline y, and where they
    // are drawn (baseline, or -1: left out).
    struct Case
    {
        const char *name;
        std::vector<std::pair<int64_t, int64_t>> at;
        std::vector<int64_t> drawn;
    };
    const Case cases[] = {
        {"apart: each where asked", {{50, 100}, {100, 100}, {50, 150}}, {100, 100, 150}},
        {"side by side: the second above the first", {{50, 100}, {60, 100}}, {100, 84}},
        {"a narrow gap is too narrow", {{50, 100}, {80, 100}}, {100, 84}},
        {"at the top: the second below", {{50, 12}, {60, 12}}, {12, 28}},
        {"above it meets a third: below", {{50, 100}, {50, 84}, {60, 100}}, {100, 84, 116}},
        {"no room either way: left out", {{50, 12}, {50, 28}, {55, 12}}, {12, 28, -1}},
        {"below leaves the plot: left out", {{50, 300}, {50, 284}, {55, 300}}, {300, 284, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = PlotProbe::Make<LabelProbe>(100, 1, 50, 1, 300);
        p->DataLabel = std::make_shared<ChartLabel>();
        p->DataLabel->Format = "0.00";
        // The pending labels keep a pointer to this serie, so it has to outlive the call below.
        ChartSerie s;
        std::vector<PlotProbe::PendingLabel> pending;
        // The label's value is its index in the row. That is how a drawn label is matched to its
        // expected baseline afterwards, whatever order they arrive in.
        for (size_t i = 0; i < c.at.size(); ++i)
            pending.push_back({&s, double(i), c.at[i].first, c.at[i].second, 10, 10});
        RecordingGraphics g;
        p->DrawDataLabelsApart(g, pending);
        // Starts at -1, which stays for a label that was left out.
        std::vector<int64_t> drawn(c.at.size(), -1);
        for (const auto &l : p->labels)
            drawn[size_t(l.value)] = l.y;
        EXPECT_EQ(drawn, c.drawn);
    }
}

// A picture-filled column is built in a picture of its own and then placed on the control. The
// handler is asked once, and if it takes the picture away the column is skipped and not replaced
// by a plain fill.
TEST(ChartPlotColumn, PictureFills)
{
    struct Case
    {
        const char *name;
        bool handler, drop;
        int raised;
        size_t drawn;
    } cases[] = {
        {"no handler: not raised, picture drawn", false, false, 0, 1},
        {"handler paints", true, false, 1, 1},
        {"handler takes the picture away: skipped", true, true, 1, 0},
    };
    for (const Case &c : cases) {
        auto p = PlotProbe::Make(100, 1, 50, 1, 300);
        p->AddPlain({10.0}, 0x0000FF).FillType = 3;
        p->Series[0]->Transparency = 50;
        p->handler = c.handler;
        p->dropPicture = c.drop;
        RecordingGraphics g;
        p->PlotColumn(g, -1, -1);
        EXPECT_EQ(p->raised, c.raised) << c.name;
        EXPECT_EQ(g.of("picture", "g").size(), c.drawn) << c.name;
        if (c.drawn) {
            const auto mask = g.of("fillrect", "picture1/mask");
            ASSERT_FALSE(mask.empty()) << c.name;
            // The 50 percent transparency reaches the picture as a grey in its mask, the same
            // 0x7F7F7F that TransparencyPercentage gives.
            EXPECT_EQ(mask[0].Color & 0xFFFFFF, 0x7F7F7Fu) << c.name;
        }
    }
}

TEST(ChartPlotArea, PlainAreaPolygonGapsAndOutline)
{
    auto p = PlotProbe::Make(300, 4, 40, 1, 100);
    p->AddPlain({10.0, 20.0, platform::ChartValue(), 40.0}, 0xFF2600, 300).Transparency = 50;
    RecordingGraphics g;
    p->PlotArea(g, -1, false);
    const auto polys = g.of("fillpolygon");
    ASSERT_EQ(polys.size(), 1u);
    // The polygon is one shape even across the gap. After (40,80) it drops to the base at
    // (40,100), runs along it through 80 to 120, rises to (120,60), drops again and closes at
    // (0,100). The area over the missing category is therefore empty.
    EXPECT_EQ(polys[0].Args, (std::vector<double>{0, 90, 40, 80, 40, 100, 80, 100, 120, 100, 120,
                                                  60, 120, 100, 0, 100}));
    EXPECT_EQ(polys[0].Color >> 24, 127u);
    const auto &pts = p->Series[0]->mPts;
    // A missing value still takes a place in the stored points, marked Nil, so an index is the
    // category number as long as Precision is 1.
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_TRUE(pts[2].Nil);
    EXPECT_EQ(pts[3], (ChartXY{120, 60, false}));
    // The outline follows the stored points: 0-1 only, the gap breaks it.
    EXPECT_FALSE(g.of("span").empty());
    // The last point before the gap is at x 40, and one more column is allowed for the width of
    // the line.
    for (const auto &c : g.of("span"))
        EXPECT_LE(c.Args[0], 41) << "no segment into or out of the gap";
    EXPECT_EQ(p->Series[0]->Type, 300);

    auto q = PlotProbe::Make(302, 4, 40, 1, 100);
    // The serie is of type 300, but the chart's type 302 decides, and it draws nothing.
    q->AddPlain({1.0, 2.0, 3.0, 4.0}, 0xFF2600, 300);
    RecordingGraphics h;
    q->PlotArea(h, -1, false);
    EXPECT_TRUE(h.calls().empty());
}

// The chart's type 303 makes the steps although the serie keeps its type 100. Each value holds for
// one pitch: 5 on row 95 from 0 to 10, then 8 on row 92 from 10 to 20. The closing corner is the
// plot's last column, 199, and the outline follows the steps without going down to the base.
TEST(ChartPlotArea, StepAreaPolygonAndOutline)
{
    auto p = PlotProbe::Make(303, 2, 10, 1, 100, 200);
    ChartSerie &s = p->AddPlain({5.0, 8.0}, 0x0000FF, 100);
    RecordingGraphics g;
    p->PlotArea(g, -1, false);
    const auto polys = g.of("fillpolygon");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].Args,
              (std::vector<double>{0, 95, 10, 95, 10, 92, 20, 92, 199, 100, 0, 100}));
    EXPECT_EQ(s.Type, 100) << "the plot writes no serie type";
    EXPECT_EQ(ArgsOf(g, "line"), (std::vector<std::vector<double>>{
                                     {0, 95, 10, 95}, {10, 95, 10, 92}, {10, 92, 20, 92}}));
}

TEST(ChartPlotArea, TranslucentStackedBandsAndStrip)
{
    auto p = PlotProbe::Make(301, 2, 10, 1, 100, 200);
    p->AddPlain({5.0, 5.0}, 0x0000FF).Transparency = 50;
    p->AddPlain({5.0, 5.0}, 0x00FF00).Transparency = 50;
    // Without borders there are no outlines, so the polygons counted below belong to the bands.
    p->Series[0]->BorderWidth = 0;
    p->Series[1]->BorderWidth = 0;
    RecordingGraphics g;
    p->PlotArea(g, -1, false);
    EXPECT_EQ(g.of("picture", "g").size(), 2u) << "one band per serie";
    EXPECT_EQ(g.of("fillpolygon", "picture1/mask").size(), 2u) << "the lower serie cut out";

    auto q = PlotProbe::Make(701, 3, 10, 1, 100, 200);
    // The miniature needs a maximum, which the shared setup leaves unset. On a strip of 42 rows
    // the value 10 takes 40 of them and stands on row 2.
    q->Axes[1]->SetMaximumScale(10);
    q->AddPlain({10.0, 5.0, 0.0}, 0x0000FF, 100);
    // A step other than 1, to show that drawing the strip does not leave it changed for the next
    // plot.
    q->Precision = 3;
    RecordingGraphics strip(200, 42);
    q->PlotArea(strip, 0, true);
    const auto polys = strip.of("fillpolygon");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].Color & 0xFFFFFF, 0x505050u);
    EXPECT_EQ(polys[0].Args[1], 2) << "the maximum on row 2";
    EXPECT_EQ(q->Precision, 3) << "the strip leaves Precision alone";
}

TEST(ChartPlotLine, PointsGapsAndWalk)
{
    auto p = PlotProbe::Make(200, 5, 10, 1, 100);
    ChartSerie &s = p->AddPlain({10.0, 20.0, platform::ChartValue(), 40.0, 50.0}, 0x0000FF, 200);
    s.MarkerType = 1;
    RecordingGraphics g;
    p->PlotLine(g, -1, false);
    ASSERT_EQ(s.mPts.size(), 5u);
    const std::vector<bool> nil = {false, false, true, false, false};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(s.mPts[i].Nil, nil[i]) << i;
    EXPECT_EQ(s.mPts[4], (ChartXY{40, 50, false}));
    // The points beside the gap are at x 10 and 30. One pixel of line width is allowed on either
    // side, so columns 12 to 28 must stay free.
    for (const auto &c : g.of("span"))
        EXPECT_FALSE(c.Args[0] > 11 && c.Args[0] < 29) << "nothing across the gap";

    auto q = PlotProbe::Make(200, 10, 10, 1, 100);
    ChartSerie &t = q->AddPlain(std::vector<platform::ChartValue>(10, 1.0), 0x0000FF, 200);
    // Ten categories in steps of 3 visit 0, 3, 6 and 9, which makes four points with the last at
    // 90.
    q->Precision = 3;
    RecordingGraphics h;
    q->PlotLine(h, -1, false);
    ASSERT_EQ(t.mPts.size(), 4u);
    EXPECT_EQ(t.mPts[3].X, 90);

    // Precision 0 counts as 1 instead of never ending.
    q->Precision = 0;
    // Plots the same serie again. Ten points, and not fourteen, show that the stored points are
    // started afresh by every plot.
    q->PlotLine(h, -1, false);
    EXPECT_EQ(t.mPts.size(), 10u);
}

TEST(ChartPlotLine, StepOutline)
{
    // Pitch 50, one pixel a value, base line at row 100. A missing value draws
    // no step; the next one rises from the base line, where the area is.
    const platform::ChartValue nil;
    // The flat part of a value is drawn on the way to the next one. In the row with a gap the 10
    // is followed by a missing value, so its part from 0 to 50 is left out; the line starts at 50
    // on the base, runs to 100, rises to row 70 and holds to 150, the end of the last cell.
    struct Case
    {
        const char *name;
        std::vector<platform::ChartValue> values;
        std::vector<std::vector<double>> lines;
        ChartXY first;
    } cases[] = {
        {"two values",
         {10.0, 20.0},
         {{0, 90, 50, 90}, {50, 90, 50, 80}, {50, 80, 100, 80}},
         {0, 90, false}},
        {"a missing value between two",
         {10.0, nil, 30.0},
         {{50, 100, 100, 100}, {100, 100, 100, 70}, {100, 70, 150, 70}},
         {0, 90, false}},
        {"a missing first value",
         {nil, 20.0},
         {{0, 100, 50, 100}, {50, 100, 50, 80}, {50, 80, 100, 80}},
         {0, 0, true}},
        {"a missing last value", {10.0, nil}, {{50, 100, 100, 100}}, {0, 90, false}},
    };
    for (const Case &c : cases) {
        auto p = PlotProbe::Make(303, int64_t(c.values.size()), 50, 1, 100);
        ChartSerie &s = p->AddPlain(c.values, 0x0000FF, 303);
        RecordingGraphics g;
        p->PlotLine(g, 0, false);
        EXPECT_EQ(ArgsOf(g, "line"), c.lines) << c.name;
        // The step outline stores just its first point, not one for each category as the plain
        // line does. If the first value is missing, that point is Nil.
        ASSERT_EQ(s.mPts.size(), 1u) << c.name;
        EXPECT_EQ(s.mPts[0], c.first) << c.name;
    }
}

} // namespace

namespace {

TEST(ChartPlotLine, PictureLineShadowAndLabels)
{
    auto p = PlotProbe::Make(200, 3, 10, 1, 100);
    ChartSerie &s = p->AddPlain({10.0, 20.0, 30.0}, 0x0000FF, 200);
    s.FillType = 3;
    s.Shadow = true;
    s.ShadowColor = 0x808080;
    s.LineWeight = 3;
    p->handler = true;
    RecordingGraphics g;
    p->PlotLine(g, -1, false);
    // One request covers the whole line, not one for every segment.
    EXPECT_EQ(p->raised, 1);
    EXPECT_EQ(ArgsOf(g, "picture").size(), 1u) << "the line's picture on g";
    EXPECT_TRUE(g.of("span", "g").empty()) << "segments go to the mask";
    EXPECT_FALSE(g.of("span", "picture1/mask").empty());
    for (const auto &c : g.of("span", "picture1/mask"))
        EXPECT_EQ(c.Color & 0xFFFFFF, 0u);
    // The points are on rows 90, 80 and 70; the line weight of 3 puts the shadow on 93, 83 and 73.
    EXPECT_EQ(ArgsOf(g, "line", "picture1/mask"),
              (std::vector<std::vector<double>>{{0, 93, 10, 83}, {10, 83, 20, 73}}))
        << "shadows a line weight lower";

    // A handler that takes the picture away leaves the line out.
    auto q = PlotProbe::Make(200, 3, 10, 1, 100);
    q->AddPlain({10.0, 20.0, 30.0}, 0x0000FF, 200).FillType = 3;
    q->handler = true;
    q->dropPicture = true;
    RecordingGraphics h;
    q->PlotLine(h, -1, false);
    EXPECT_TRUE(h.of("span").empty());
    // The points are stored even when the line itself is left out.
    EXPECT_EQ(q->Series[0]->mPts.size(), 3u);

    // Labels: none while an animation runs.
    auto r = PlotProbe::Make(200, 2, 10, 1, 100);
    r->AddPlain({10.0, 20.0}, 0x0000FF, 200);
    r->setDataLabel("System", 0, 0x000000, false, 0, "0", false, 0);
    RecordingGraphics k;
    r->PlotLine(k, -1, false);
    EXPECT_EQ(k.of("string").size(), 2u);
    // An animation holds back the labels but not the line, which the two checks below tell apart.
    r->AnimationInProgress = true;
    RecordingGraphics m;
    r->PlotLine(m, -1, false);
    EXPECT_TRUE(m.of("string").empty());
    EXPECT_FALSE(m.of("span").empty());
}

} // namespace

namespace {

// The stack is painted from the top serie down. Translucent bands go through a picture and the
// opaque one is a polygon directly on the control, so the three calls give the order: serie 2,
// serie 1, serie 0.
TEST(ChartPlotArea, MixedTranslucentAndOpaqueBandsAllShow)
{
    auto p = PlotProbe::Make(301, 2, 10, 1, 100, 200);
    p->AddPlain({3.0, 3.0}, 0x0000FF).Transparency = 50;
    p->AddPlain({3.0, 3.0}, 0x00FF00);
    p->AddPlain({3.0, 3.0}, 0xFF0000).Transparency = 50;
    // Outlines would add calls of their own to the order compared below.
    for (auto &s : p->Series)
        s->BorderWidth = 0;
    RecordingGraphics g;
    p->PlotArea(g, -1, false);
    std::vector<std::string> order;
    // Only calls made directly on the control count. What is drawn inside the pictures and their
    // masks says nothing about which band comes over which.
    for (const auto &c : g.calls())
        if (c.Context == "g")
            order.push_back(c.Op + (c.Op == "picture" ? " " + c.Text : ""));
    EXPECT_EQ(order,
              (std::vector<std::string>{"picture picture1", "fillpolygon", "picture picture2"}))
        << "the top band before the opaque middle serie, the bottom one last";
}

// One chart is painted twice, so whatever the first paint leaves behind, such as scales, stored
// points or kept pictures, must not alter the second.
TEST(ChartPlotPaint, SecondPaintDrawsTheSame)
{
    for (int64_t type : {100, 101, 102, 200, 203, 204, 300, 301, 303, 500}) {
        PlotProbe c;
        c.SetLocale(std::make_shared<platform::Locale>("en_US"));
        c.Open();
        c.SetType(type);
        c.SetControlSize(400, 300);
        for (int s = 0; s < 2; ++s) {
            auto serie = std::make_shared<ChartSerie>();
            // The first serie gets 3, 5, 7, 4, 6 and 3, and the second one more at every place.
            for (int i = 0; i < 6; ++i)
                serie->Values.emplace_back(double(3 + s + (i * 7) % 5));
            c.AddSerie(serie);
        }
        c.setTransparency(30);
        c.Axes[0]->Label = {platform::ChartValue("a"), platform::ChartValue("b"),
                            platform::ChartValue("c"), platform::ChartValue("d"),
                            platform::ChartValue("e"), platform::ChartValue("f")};
        RecordingGraphics first, second;
        c.Event_Paint(first);
        c.Event_Paint(second);
        // Two empty paints would also be equal, so the first must show something of its plot. For
        // types that fill rectangles the plot's clip is named, as other rectangles would count
        // otherwise; that rectangle goes with the control size of 400 by 300.
        EXPECT_FALSE(first.of("fillpolygon").empty() && first.of("picture").empty() &&
                     first.of("span").empty() && first.of("curve").empty() &&
                     first.of("fillrect", "g/clip(22,32,361,232)").empty())
            << type;
        EXPECT_EQ(first.Transcript(), second.Transcript()) << type;
    }
}

} // namespace

namespace {

// After category 0 the walk starts at 1 and goes on by 2, so it meets the values 1, 2 and 4 on
// rows 99, 98 and 96. The values 3 and 5 are passed over, and the 4 is held to x 50.
TEST(ChartPlotLine, StepOutlineWalksFromOneByPrecision)
{
    auto p = PlotProbe::Make(303, 5, 10, 1, 100);
    p->AddPlain({1.0, 2.0, 3.0, 4.0, 5.0}, 0x0000FF, 303);
    p->Precision = 2;
    RecordingGraphics g;
    p->PlotLine(g, 0, false);
    EXPECT_EQ(ArgsOf(g, "line"), (std::vector<std::vector<double>>{{0, 99, 10, 99},
                                                                   {10, 99, 10, 98},
                                                                   {10, 98, 30, 98},
                                                                   {30, 98, 30, 96},
                                                                   {30, 96, 50, 96}}))
        << "categories 0, 1 and 3, then the tail to the end of the last cell";
}

} // namespace

// Bars start one pixel off the line of value 0. With minimum -5 at 10 pixels a value that line is
// at 50: positive bars start at 51, and the bar of -3 covers 19 to 49. In 401 the 4 goes on at 81,
// where the 3 ended, and the -2 has its own pile to the left. The shares of 402 start at 0 without
// that pixel: 75, 75 and 150 of the 300.
TEST(ChartPlotBar, BandsReferenceBarsAndNegativeValues)
{
    const LabelledCase cases[] = {
        {"400: two series per band",
         400,
         50,
         0,
         {{2, 3}, {1, 4}},
         {{1, 5, 20, 20}, {1, 25, 10, 20}, {1, 55, 30, 20}, {1, 75, 40, 20}}},
        {"403: the last serie a reference bar below the others",
         403,
         44,
         0,
         {{1}, {2}, {3}},
         {{1, 4, 10, 16}, {1, 20, 20, 16}, {1, 38, 30, 2}}},
        {"403 with one serie: only its reference bar", 403, 44, 0, {{2}}, {{1, 6, 20, 2}}},
        {"400 shifted axis: minimum 1 on the left edge", 400, 50, 1, {{3}}, {{1, 5, 20, 40}}},
        {"400 negative minimum: both ways from value 0",
         400,
         50,
         -5,
         {{2, -3}},
         {{51, 5, 20, 40}, {19, 55, 30, 40}}},
        {"401 piles both ways from value 0",
         401,
         50,
         -5,
         {{3}, {-2}, {4}},
         {{51, 5, 30, 40}, {29, 5, 20, 40}, {81, 5, 40, 40}}},
        {"401: bars lower than a pixel show one pixel high",
         401,
         1,
         0,
         {{2, 3}},
         {{1, 0, 20, 1}, {1, 1, 30, 1}}},
        {"402 shares of the plot width",
         402,
         50,
         0,
         {{1}, {1}, {2}},
         {{0, 5, 75, 40}, {75, 5, 75, 40}, {150, 5, 150, 40}}},
    };
    for (const LabelledCase &c : cases) {
        auto p = LabelProbe::Make(c.type, int64_t(c.values[0].size()), c.pitch, 10);
        checkLabelled(*p, c, [](LabelProbe &q, RecordingGraphics &g) { q.PlotBar(g, -1); });
    }
    // Other types of the same hundred must leave the graphics without a single call.
    for (int64_t t : {404, 450, 499}) {
        auto q = LabelProbe::Make(t, 2, 50, 10);
        q->AddPlain({1.0, 2.0}, 0x0000FF).FillType = 1;
        RecordingGraphics h;
        q->PlotBar(h, -1);
        EXPECT_TRUE(h.calls().empty()) << t;
    }
    auto z = LabelProbe::Make(400, 2, 50, 10);
    z->Axes[1]->SetMajorUnit(0);
    z->AddPlain({1.0, 2.0}, 0x0000FF).FillType = 1;
    RecordingGraphics k;
    z->PlotBar(k, -1);
    EXPECT_TRUE(k.calls().empty()) << "a major unit of 0 draws no bars";
}

// The bar of 8 runs from x 1 to 81 and that of 1 to 11. Inside the bar a label keeps 2 pixels from
// the edge: 3 at the start or 79 at the end. When the text does not fit, it starts 2 pixels after
// the bar, at 13.
TEST(ChartPlotBar, LabelsByPosition)
{
    RecordingGraphics m;
    // Position 5 gives the x of the text's end, so for the short bar the expected x is 13 plus the
    // measured width of "1.00". Measuring it keeps the expectation right if the recorded text
    // widths change.
    const double w = m.StringWidth(platform::Format(1, "0.00"));
    struct Case
    {
        int64_t position;
        double value; // at scale 10: a bar 10 x value long from x 1
        int64_t x;
        int64_t align;
    } cases[] = {
        {3, 8, 3, 3},               // long bar: starts inside its start
        {3, 1, 13, 3},              // short bar: starts after its end
        {5, 8, 79, 5},              // ends inside the bar's end
        {5, 1, int64_t(13 + w), 5}, // starts after the short bar's end
        {2, 8, 295, 2},             // ends 5 before the plot's right edge
    };
    for (const Case &c : cases) {
        auto p = LabelProbe::Make(400, 1, 50, 10);
        p->DataLabel = std::make_shared<ChartLabel>();
        p->DataLabel->Position = c.position;
        p->DataLabel->Format = "0.00";
        p->AddPlain({c.value}, 0x0000FF, 400).FillType = 1;
        RecordingGraphics g;
        p->PlotBar(g, -1);
        ASSERT_EQ(p->labels.size(), 1u) << c.position << " " << c.value;
        EXPECT_EQ(p->labels[0].x, c.x) << c.position << " " << c.value;
        EXPECT_EQ(p->labels[0].align, c.align);
    }
    // Stacked: from the start with Position 3, else to the end.
    auto s = LabelProbe::Make(401, 1, 50, 10);
    s->DataLabel = std::make_shared<ChartLabel>();
    s->DataLabel->Position = 3;
    // The bars run from 1 to 21 and from 21 to 51, so labels 2 pixels after each start are at 3
    // and 23.
    s->AddPlain({2.0}, 0x0000FF, 401).FillType = 1;
    s->AddPlain({3.0}, 0x00FF00, 401).FillType = 1;
    RecordingGraphics g;
    s->PlotBar(g, -1);
    ASSERT_EQ(s->labels.size(), 2u);
    EXPECT_EQ(s->labels[0].x, 3);
    EXPECT_EQ(s->labels[1].x, 23);
}

// Value 0 is at 50 * 2 = 100 pixels, so the bar of -45 is 90 long and ends at 99: it starts at 9.
// The bar of 100 starts at 101 and is 200 long. Measured from -45 instead of -50, they would miss
// the axis labels by 10 pixels.
TEST(ChartPlotBar, ZeroOfTheAxisAsDrawnAndLabelValues)
{
    // Value axes of MajorUnit 10 (2 pixels a value); pitch 50 gives bars 40
    // high from y 5, pitch 12 bars 9 high from y 1.
    const LabelledCase cases[] = {
        // The axis starts at -50, the multiple of 10 below -45: value 0 stands
        // 100 pixels in, and the 100 bar ends under the label "100".
        {"400: minimum -45 off the unit grid",
         400,
         50,
         -45,
         {{-45, 100, 62}},
         {{9, 5, 90, 40}, {101, 55, 200, 40}, {101, 105, 124, 40}},
         {-45, 100, 62},
         {29, 79, 129}},
        {"401: the piles start at the same zero",
         401,
         50,
         -45,
         {{30}, {-10}},
         {{101, 5, 60, 40}, {79, 5, 20, 40}},
         {30, -10},
         {29, 29}},
        {"400: a shifted axis measures from its minimum and shows the value",
         400,
         50,
         40,
         {{70}},
         {{1, 5, 60, 40}},
         {70},
         {29}},
        {"400: a bar lower than the text centres it by whole pixels",
         400,
         12,
         0,
         {{20}},
         {{1, 1, 40, 9}},
         {20},
         {10}},
    };
    for (const LabelledCase &c : cases) {
        auto p = LabelProbe::Make(c.type, int64_t(c.values[0].size()), c.pitch, 20);
        // Make has set a major unit of 1; with 10 the unit width of 20 comes to 2 pixels a value.
        p->Axes[1]->SetMajorUnit(10);
        checkLabelled(*p, c, [](LabelProbe &q, RecordingGraphics &g) { q.PlotBar(g, -1); });
    }

    // The whole chart: each bar ends below the axis label of its value, where
    // the column chart of the same data puts the value's row.
    auto chart = ChartProbe::Opened();
    chart->SetType(400);
    chart->AddSerie(SerieOf({-45, 100, 62}));
    chart->SetControlSize(500, 300);
    RecordingGraphics g(500, 300);
    chart->Event_Paint(g);
    const ChartPlot &plot = *chart->Plot;
    // The bars are looked up by the clip they are drawn in, which is 5 pixels wider than the plot.
    // Its numbers come from the painted chart, so the test does not depend on the size of the axis
    // labels or the legend.
    const std::string clip = "g/clip(" + std::to_string(plot.Left) + "," +
                             std::to_string(plot.Top) + "," + std::to_string(plot.Width + 5) + "," +
                             std::to_string(plot.Height) + ")";
    const auto bars = g.of("fillrect", clip);
    ASSERT_EQ(bars.size(), 3u) << g.Transcript();
    // The value axis ticks below the plot stand at -50, -40, ... 100; a bar
    // keeps one pixel off its start, and ticks fall between pixels.
    std::vector<double> ticks;
    // A tick is recognised by its shape: a vertical line from 3 above to 3 below the row at the
    // plot's height, drawn outside the plot's clip.
    for (const auto &l : g.of("line"))
        if (l.Context != clip && l.Args[0] == l.Args[2] && l.Args[1] == double(plot.Height) - 3 &&
            l.Args[3] == double(plot.Height) + 3)
            ticks.push_back(l.Args[0]);
    // From -50 to 100 by tens there are 16 ticks. The indexes below rely on this count and on
    // ticks drawn from the lowest value up: number 5 is 0 and number 15 is 100.
    ASSERT_EQ(ticks.size(), 16u) << g.Transcript();
    const double zero = ticks[5], hundred = ticks[15];
    // Bars count from the plot's left edge and ticks from the control's, so Left is added before
    // they are compared.
    EXPECT_NEAR(double(plot.Left) + bars[1].Args[0], zero, 2.0) << "the 100 bar starts at 0";
    EXPECT_NEAR(double(plot.Left) + bars[0].Args[0] + bars[0].Args[2], zero, 2.0);
    EXPECT_NEAR(double(plot.Left) + bars[1].Args[0] + bars[1].Args[2], hundred, 2.0)
        << "the 100 bar ends under 100";
}

// Records which plot PlotCombo calls, with its arguments, and draws nothing. The sequences
// therefore depend on the serie types and mark lines alone, and no axes or plot rectangle have to
// be set.
class ComboProbe : public PlotProbe
{
  public:
    using ChartCore::PlotCombo;
    std::vector<std::string> calls;
    void PlotColumn(platform::Graphics &, int64_t serie, int64_t more) override
    {
        calls.push_back("column " + std::to_string(serie) + " " + std::to_string(more));
    }
    void PlotLine(platform::Graphics &, int64_t serie, bool stored) override
    {
        calls.push_back("line " + std::to_string(serie) + (stored ? " stored" : ""));
    }
    void PlotSpline(platform::Graphics &, int64_t serie) override
    {
        calls.push_back("spline " + std::to_string(serie));
    }
    void PlotArea(platform::Graphics &, int64_t serie, bool strip) override
    {
        calls.push_back("area " + std::to_string(serie) + (strip ? " strip" : ""));
    }
};

// Neighbouring column series are drawn by one call with the first index and the number that follow
// it: three columns give "column 0 2". Any other serie in between ends the run, a mark line too,
// although it draws nothing itself. Types 203 and 204 go to the spline, and 400 and 600 are passed
// over.
TEST(ChartPlotCombo, CallSequences)
{
    struct Case
    {
        std::vector<int64_t> types; // a negative type: a mark line of that type
        std::vector<std::string> calls;
    } cases[] = {
        {{100, 100, 200}, {"column 0 1", "line 2"}},
        {{100, 300, 200}, {"column 0 0", "area 1", "line 2"}},
        {{200, 203, 300}, {"line 0", "spline 1", "area 2"}},
        {{200, 100, 100}, {"line 0", "column 1 1"}},
        {{100, 100, 100}, {"column 0 2"}},
        {{100, 200, 100}, {"column 0 0", "line 1", "column 2 0"}},
        {{400, 600, 204}, {"spline 2"}},
        {{100, -200, 100}, {"column 0 0", "column 2 0"}},
        {{-100, 200}, {"line 1"}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        auto p = std::make_unique<ComboProbe>();
        p->SetType(500);
        for (int64_t t : c.types)
            p->AddPlain({1.0}, 0x0000FF, t < 0 ? -t : t).MarkLine = t < 0;
        RecordingGraphics g;
        p->PlotCombo(g);
        EXPECT_EQ(p->calls, c.calls) << c.types.size();
    }
}
