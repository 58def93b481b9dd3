// The range strip, the smoothed lines, the sampled curve and the older bar
// plot on the recording double, with the scales a paint would leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChartProbe.h"
#include "support/RecordingGraphics.h"

namespace {

// Calls the chart's plot methods directly on a recording graphics and compares the recorded calls
// with coordinates worked out by hand. StripProbe opens those methods and builds a chart whose
// axes, plot rectangle and base row are set directly, because no paint runs to compute them.
// Series are added after Make, and a test may change an axis or a size before it plots. PlotTrend
// reaches the overridden PlotArea for the miniature as well as the main plot, so the counter tells
// a rebuilt strip from a reused one. One test goes through Event_Paint instead and reads the
// geometry the chart worked out.
class StripProbe : public ChartProbe
{
  public:
    using ChartCore::BezierX;
    using ChartCore::BezierY;
    using ChartCore::DrawBezier;
    using ChartCore::PlotBar_old;
    using ChartCore::PlotSpline;
    using ChartCore::PlotTrend;
    using ChartCore::ValueScale;
    // Counts the calls with strip set. The main area plot comes through the same method without
    // it, so a paint that reuses the strip picture leaves the count as it was.
    int stripDrawings = 0;
    void PlotArea(platform::Graphics &g, int64_t serie, bool strip) override
    {
        if (strip)
            ++stripDrawings;
        ChartCore::PlotArea(g, serie, strip);
    }

    // Plot rectangle at (20, 30), 300 x 150; pitch and pixels per value.
    static std::unique_ptr<StripProbe> Make(int64_t type, int64_t categories, double pitch,
                                            double scale, int64_t baseY = 150)
    {
        // Axes[0] carries the categories and Axes[1] the values. A value v stands on row baseY - v
        // * scale, as the major unit is 1: with scale 10 and baseY 150 the value 10 lands on row
        // 50. The maximum of 10 matters to the strip, which fits that value to its own height.
        auto p = std::make_unique<StripProbe>();
        p->SetType(type);
        p->Axes = {std::make_shared<ChartAxis>(), std::make_shared<ChartAxis>()};
        p->Axes[0]->UnitWidth = pitch;
        p->Axes[0]->SetMajorUnit(1);
        p->Axes[1]->UnitWidth = scale;
        p->Axes[1]->SetMajorUnit(1);
        p->Axes[1]->SetMinimumScale(0);
        p->Axes[1]->SetMaximumScale(10);
        p->Plot = std::make_shared<ChartPlot>();
        p->Plot->Left = 20;
        p->Plot->Top = 30;
        p->Plot->Width = 300;
        p->Plot->Height = 150;
        p->BaseDrawY = baseY;
        p->Precision = 1;
        p->RangeSelectorHeight = 45;
        // The plots walk the categories by the labels, not by the length of a serie: with 0 labels
        // a serie that holds a value still draws nothing.
        p->Labels.clear();
        for (int64_t i = 0; i < categories; ++i)
            p->Labels.push_back(std::to_string(i + 1));
        return p;
    }
};

// The context under which calls inside the plot's clip are recorded. It repeats the rectangle set
// in Make, so the two must change together. Coordinates in it count from the plot's corner: x 0 is
// the plot's left edge, not the control's.
const std::string kPlotClip = "g/clip(20,30,300,150)";

// The calls made on the control's graphics and its clips.
std::string onControl(RecordingGraphics &g)
{
    // A match at position 0 takes in "g" and clips such as "g/clip(...)" and leaves out calls made
    // inside pictures, whose contexts start with "picture".
    std::string s;
    for (const auto &c : g.calls())
        if (c.Context.rfind("g", 0) == 0)
            s += c.Str() + "\n";
    return s;
}

TEST(ChartRangeStrip, StripBelowThePlotAndStepAreasInIt)
{
    auto p = StripProbe::Make(701, 3, 100, 10);
    p->AddPlain({10.0, 5.0, 8.0}, 0x0000FF); // the default serie type: not an area
    RecordingGraphics g(400, 300);
    p->PlotTrend(g);
    EXPECT_EQ(ArgsOf(g, "clip"), (std::vector<std::vector<double>>{{20, 30, 300, 150}}))
        << "the plot exactly, without the five extra pixels";
    // The strip has the plot's left edge and width; its top 185 is 30 + 150 and a gap of 5.
    EXPECT_EQ(ArgsOf(g, "picture"), (std::vector<std::vector<double>>{{20, 185, 300, 45}}));
    // The miniature shows from the first paint: a grey step area whose
    // value axis maximum reaches row 2 of the strip.
    const auto mini = g.of("fillpolygon", "picture1");
    ASSERT_EQ(mini.size(), 1u);
    EXPECT_EQ(mini[0].Color & 0xFFFFFF, 0x505050u);
    // The strip is 45 high and the maximum 10 takes 43 of it, so a value is 4.3 pixels. The
    // lengths 43, 21.5 and 34.4 round to 43, 22 and 34, which from 45 leaves rows 2, 23 and 11.
    // Two points per value make the steps, and the closing corner stands at 299, the last column.
    EXPECT_EQ(mini[0].Args, (std::vector<double>{0, 2, 100, 2, 100, 23, 200, 23, 200, 11, 300, 11,
                                                 299, 45, 0, 45}));
    EXPECT_TRUE(g.of("line", "picture1").empty()) << "no outline over the miniature";
    const auto main = g.of("fillpolygon", kPlotClip);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].Color & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(main[0].Args[1], 50) << "the main plot on its own scale";
    EXPECT_EQ(p->Series[0]->Type, 100) << "the plot writes no serie type";
}

// The kept picture stays valid while what it shows is unchanged: the first serie's values, the
// value axis maximum, the plot's width and the strip's height. The second serie is not part of the
// miniature, so a change to it must not cost a rebuild.
TEST(ChartRangeStrip, PictureReusedUntilSizeDataOrTypeChange)
{
    struct Case
    {
        const char *name;
        void (*change)(StripProbe &);
        bool rebuilt;
    } cases[] = {
        {"nothing changed: the picture is reused", [](StripProbe &) {}, false},
        {"a value changed", [](StripProbe &p) { p.Series[0]->Values[1] = 7.0; }, true},
        {"a value removed", [](StripProbe &p) { p.Series[0]->Values.pop_back(); }, true},
        {"the plot narrower", [](StripProbe &p) { p.Plot->Width = 250; }, true},
        {"a lower strip", [](StripProbe &p) { p.RangeSelectorHeight = 30; }, true},
        {"another axis maximum", [](StripProbe &p) { p.Axes[1]->SetMaximumScale(20); }, true},
        {"another serie first", [](StripProbe &p) { std::swap(p.Series[0], p.Series[1]); }, true},
        {"the serie after the first changed", [](StripProbe &p) { p.Series[1]->Values[0] = 9.0; },
         false},
    };
    for (const Case &c : cases) {
        auto p = StripProbe::Make(701, 3, 100, 10);
        p->AddPlain({10.0, 5.0, 8.0}, 0x0000FF);
        p->AddPlain({1.0, 2.0, 3.0}, 0x00FF00);
        RecordingGraphics first(400, 300);
        p->PlotTrend(first);
        ASSERT_EQ(p->stripDrawings, 1) << c.name;
        // Held from before the change, to be compared after the second paint. The count and the
        // pointer are both checked, as a redraw into the same picture would show in the count
        // alone.
        const auto kept = p->RangeBuffer;
        c.change(*p);
        RecordingGraphics second(400, 300);
        p->PlotTrend(second);
        EXPECT_EQ(p->stripDrawings, c.rebuilt ? 2 : 1) << c.name;
        EXPECT_EQ(p->RangeBuffer == kept, !c.rebuilt) << c.name;
        // Reused or rebuilt, the strip must still be placed on the control in the second paint, at
        // the height now set (30 in the lower-strip case, else 45).
        ASSERT_EQ(second.of("picture", "g").size(), 1u) << c.name;
        EXPECT_EQ(second.of("picture", "g")[0].Args[3], double(p->RangeSelectorHeight)) << c.name;
    }
    // Away to another type and back: drawn from the data of then.
    auto p = StripProbe::Make(701, 3, 100, 10);
    p->AddPlain({10.0, 5.0, 8.0}, 0x0000FF);
    RecordingGraphics g(400, 300);
    p->PlotTrend(g);
    // Type 700 draws no strip, so the count stays at 1 while the first value goes from 10 to 2.
    // The third plot must notice that change and draw again, which makes 2.
    p->SetType(700);
    p->Series[0]->Values[0] = 2.0;
    p->PlotTrend(g);
    p->SetType(701);
    p->PlotTrend(g);
    EXPECT_EQ(p->stripDrawings, 2);
}

// The miniature is scaled by the axis maximum. With 0 or less there is no scale, so its picture is
// placed without a polygon while the main plot draws as usual. A strip height of 0 gives no
// picture at all.
TEST(ChartRangeStrip, WhatDrawsNothing)
{
    struct Case
    {
        const char *name;
        int64_t type;
        bool serie;
        double maximum;
        int64_t stripHeight;
        size_t pictures;     // drawn on g
        size_t miniPolygons; // inside the strip picture
        size_t plotPolygons; // in the plot
    } cases[] = {
        {"700: no strip, no plot", 700, true, 10, 45, 0, 0, 0},
        {"702: no strip, no plot", 702, true, 10, 45, 0, 0, 0},
        {"701 without series: no strip", 701, false, 10, 45, 0, 0, 0},
        {"701 with maximum 0: an empty strip", 701, true, 0, 45, 1, 0, 1},
        {"701 with a negative maximum: an empty strip", 701, true, -5, 45, 1, 0, 1},
        {"701 with a strip of no pixels: the plot alone", 701, true, 10, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        auto p = StripProbe::Make(c.type, 3, 100, 10);
        p->Axes[1]->SetMaximumScale(c.maximum);
        p->RangeSelectorHeight = c.stripHeight;
        if (c.serie)
            p->AddPlain({10.0, 5.0, 8.0}, 0x0000FF);
        RecordingGraphics g(400, 300);
        p->PlotTrend(g);
        EXPECT_EQ(g.of("picture", "g").size(), c.pictures) << c.name;
        EXPECT_EQ(g.of("fillpolygon", "picture1").size(), c.miniPolygons) << c.name;
        EXPECT_EQ(g.of("fillpolygon", kPlotClip).size(), c.plotPolygons) << c.name;
    }
}

TEST(ChartRangeStrip, PaintedChartShowsTheStripAndRebuildsItOnResize)
{
    auto c = ChartProbe::Opened();
    c->SetType(701);
    c->SetControlSize(400, 300);
    auto s = std::make_shared<ChartSerie>();
    // Gives the values 2, 7, 5, 3, 8 and 6, one for each of the six category labels below.
    for (int i = 0; i < 6; ++i)
        s->Values.emplace_back(double(2 + (i * 5) % 7));
    c->AddSerie(s);
    c->Axes[0]->Label = {platform::ChartValue("a"), platform::ChartValue("b"),
                         platform::ChartValue("c"), platform::ChartValue("d"),
                         platform::ChartValue("e"), platform::ChartValue("f")};
    RecordingGraphics first(400, 300);
    c->Event_Paint(first);
    ASSERT_TRUE(c->RangeBuffer);
    const auto kept = c->RangeBuffer;
    // The strip is the last picture drawn on the control (the legend's key
    // comes before it).
    const auto pictures = first.of("picture", "g");
    ASSERT_FALSE(pictures.empty());
    const auto &strip = pictures.back();
    // Nothing in this test sets the strip's height; 45 is what the opened chart brings with it.
    EXPECT_EQ(strip.Args, (std::vector<double>{double(c->Plot->Left),
                                               double(c->Plot->Top + c->Plot->Height + 5),
                                               double(c->Plot->Width), 45}));
    // The strip's own name finds the calls made inside it. A fixed "picture1" would not do here,
    // since the legend's key takes a picture before it.
    const auto mini = first.of("fillpolygon", strip.Text);
    ASSERT_EQ(mini.size(), 1u);
    EXPECT_EQ(mini[0].Color & 0xFFFFFF, 0x505050u) << "a grey miniature from the first paint";
    RecordingGraphics second(400, 300);
    c->Event_Paint(second);
    EXPECT_EQ(c->RangeBuffer, kept) << "the next paint reuses the strip";
    // The full transcripts differ, because the first paint also holds the calls that built the
    // miniature. What reaches the control must be equal.
    EXPECT_EQ(onControl(first), onControl(second)) << "and draws the same";
    for (const auto &call : second.calls())
        EXPECT_FALSE(call.Context.rfind("picture", 0) == 0 && call.Op == "fillpolygon")
            << "no miniature drawn again";
    c->SetControlSize(500, 300);
    RecordingGraphics wider(500, 300);
    c->Event_Paint(wider);
    EXPECT_NE(c->RangeBuffer, kept);
    EXPECT_EQ(c->RangeBuffer->Width(), c->Plot->Width);
}

// ---- Smoothed lines ----

std::vector<std::vector<double>> curvesOf(const RecordingGraphics &g)
{
    // A curve's eight numbers are four x, y pairs: start, two control points, end.
    return ArgsOf(g, "curve");
}

TEST(ChartPlotSpline, ControlPointsFromTheNeighbours)
{
    struct Case
    {
        const char *name;
        std::vector<platform::ChartValue> values; // at pitch 50, scale 1, base 100
        size_t curve;
        std::vector<double> want;
    } cases[] = {
        {"the worked example", {0.0, 40.0, 20.0, 80.0}, 1, {50, 60, 67, 56, 82, 86, 100, 80}},
        {"the first curve: the chord as start tangent",
         {0.0, 40.0, 20.0, 80.0},
         0,
         {0, 100, 8, 93, 32, 63, 50, 60}},
        {"over a peak the control point leaves the plot",
         {0.0, 100.0, 50.0},
         1,
         {50, 0, 67, -8, 91, 41, 100, 50}},
        {"two categories: practically the chord", {0.0, 40.0}, 0, {0, 100, 8, 93, 41, 66, 50, 60}},
    };
    for (const Case &c : cases) {
        auto p = StripProbe::Make(203, int64_t(c.values.size()), 50, 1, 100);
        p->AddPlain(c.values, 0x0000FF, 203);
        RecordingGraphics g;
        p->PlotSpline(g, -1);
        const auto curves = curvesOf(g);
        ASSERT_GT(curves.size(), c.curve) << c.name;
        EXPECT_EQ(curves[c.curve], c.want) << c.name;
        EXPECT_EQ(g.of("curve")[c.curve].PenWidth, 1.5) << c.name;
        EXPECT_EQ(g.of("curve")[c.curve].Color, 0x0000FFu) << c.name;
    }
}

// A curve runs from every point to the next while the start exists. From 1 to the missing 2 the
// end falls back to the start, which gives the short spur; from 2 to 3 nothing is drawn. That
// makes three curves for five categories.
TEST(ChartPlotSpline, GapsMarkersAndLabels)
{
    auto p = StripProbe::Make(203, 5, 10, 1, 100);
    ChartSerie &s = p->AddPlain({10.0, 20.0, platform::ChartValue(), 40.0, 50.0}, 0x0000FF, 203);
    s.MarkerType = 1;
    s.LineWeight = 3;
    p->setDataLabel("System", 0, 0x000000, false, 0, "0", false, 0);
    RecordingGraphics g;
    p->PlotSpline(g, -1);
    const auto curves = curvesOf(g);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0], (std::vector<double>{0, 90, 1, 88, 8, 81, 10, 80}))
        << "0 to 1, its end tangent the chord: point 2 is missing";
    EXPECT_EQ(curves[1], (std::vector<double>{10, 80, 11, 78, 10, 80, 10, 80})) << "the spur at 1";
    EXPECT_EQ(curves[2], (std::vector<double>{30, 60, 31, 58, 38, 51, 40, 50}));
    // The pen is half a pixel wider than the line weight: 3 gives 3.5.
    EXPECT_EQ(g.of("curve")[0].PenWidth, 3.5);
    const auto ovals = g.of("filloval");
    ASSERT_EQ(ovals.size(), 4u) << "markers at 0, 1, 3 and 4";
    EXPECT_EQ(ovals[0].PenWidth, 1) << "markers with the pen of 1";
    const auto texts = g.of("string");
    ASSERT_EQ(texts.size(), 4u);
    // Labels are drawn for existing values only, so the third text belongs to category 3, not to
    // the gap at 2.
    EXPECT_EQ(texts[2].Text, "40");
    EXPECT_EQ(s.mPts.size(), 0u) << "the smoothed line stores no points";

    p->AnimationInProgress = true;
    RecordingGraphics h;
    p->PlotSpline(h, -1);
    EXPECT_TRUE(h.of("string").empty()) << "no labels while animating";

    // One category: a marker, no curve.
    auto q = StripProbe::Make(203, 1, 10, 1, 100);
    q->AddPlain({10.0}, 0x0000FF, 203).MarkerType = 1;
    RecordingGraphics k;
    q->PlotSpline(k, -1);
    EXPECT_TRUE(k.of("curve").empty());
    EXPECT_EQ(k.of("filloval").size(), 1u);

    // No categories: nothing.
    auto r = StripProbe::Make(203, 0, 10, 1, 100);
    r->AddPlain({10.0}, 0x0000FF, 203);
    RecordingGraphics m;
    r->PlotSpline(m, -1);
    EXPECT_TRUE(m.calls().empty());
}

// With the base at row 300 the value 150 lands on 300 - 150 = 150, with minimum 100 on 300 - 50 =
// 250, and on the secondary axis, at 2 pixels a value, on 300 - 300 = 0. Both values are equal, so
// the start row of the one curve is enough to check.
TEST(ChartPlotSpline, StandsOnTheSerieOwnAxis)
{
    struct Case
    {
        const char *name;
        double minimum;
        bool secondary;
        unsigned major;
        double row; // of the value 150
    } cases[] = {
        {"zero minimum", 0, false, 1, 150},
        {"minimum 100: where the axis labels say", 100, false, 1, 250},
        {"the secondary axis's scale", 0, true, 1, 0},
    };
    for (const Case &c : cases) {
        auto p = StripProbe::Make(203, 2, 50, 1, 300);
        p->Axes[1]->SetMinimumScale(c.minimum);
        // A serie with SecondaryAxis set takes its scale from the axis at index 2.
        p->Axes.push_back(std::make_shared<ChartAxis>());
        p->Axes[2]->UnitWidth = 2;
        p->Axes[2]->SetMajorUnit(1);
        p->AddPlain({150.0, 150.0}, 0x0000FF, 203).SecondaryAxis = c.secondary;
        RecordingGraphics g;
        p->PlotSpline(g, -1);
        ASSERT_EQ(curvesOf(g).size(), 1u) << c.name;
        EXPECT_EQ(curvesOf(g)[0][1], c.row) << c.name;
    }
    auto p = StripProbe::Make(203, 2, 50, 1, 300);
    // Pixels per value are the unit width divided by the major unit, so 0 leaves no scale to place
    // a point with.
    p->Axes[1]->SetMajorUnit(0);
    p->AddPlain({1.0, 2.0}, 0x0000FF, 203).MarkerType = 1;
    RecordingGraphics g;
    p->PlotSpline(g, -1);
    EXPECT_TRUE(g.of("curve").empty() && g.of("filloval").empty())
        << "a value axis with major unit 0 places nothing";
}

// At 40 percent the new points still have 60 percent of a pitch to go, 30 pixels, and the old
// value stands one pitch to their left at -20. It joins the line as an extra first point, hence
// two curves for two values. Crossing between tick marks adds half a pitch, 25, before the cut:
// -11.4 becomes -11, but 13.6 becomes 13.
TEST(ChartPlotSpline, HorizontalAnimationSlidesFromTheOldValue)
{
    struct Case
    {
        bool between;
        std::vector<double> first; // the first curve
    } cases[] = {
        // P 40 of pitch 50: the new points 30 px right, the old one 20 px left.
        {false, {-20, 95, -11, 94, 12, 92, 30, 90}},
        {true, {5, 95, 13, 94, 37, 92, 55, 90}},
    };
    for (const Case &c : cases) {
        auto p = StripProbe::Make(203, 2, 50, 1, 100);
        p->CrossesBetweenTickMarks = c.between;
        p->AddPlain({10.0, 20.0}, 0x0000FF, 203);
        auto old = std::make_shared<ChartSerie>();
        old->Values = {5.0};
        p->oldSeries = {old};
        p->AnimationInProgress = true;
        p->AnimationHorizontal = true;
        p->AnimationPercent = 40;
        RecordingGraphics g;
        p->PlotSpline(g, -1);
        const auto curves = curvesOf(g);
        ASSERT_EQ(curves.size(), 2u) << c.between;
        EXPECT_EQ(curves[0], c.first) << c.between;
    }
}

TEST(ChartBezier, SamplesAndTheirEnd)
{
    auto p = StripProbe::Make(203, 1, 10, 1);
    // At t 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so the two points at 100 give 37.5 + 12.5 =
    // 50.
    EXPECT_EQ(p->BezierX(0.5f, 0, 0, 100, 100), 50);
    EXPECT_EQ(p->BezierY(0.5f, 0, 100, 0, 0), 38) << "37.5 rounds away from zero";
    EXPECT_EQ(p->BezierX(0, 7, 1, 2, 3), 7);
    EXPECT_EQ(p->BezierX(1, 7, 1, 2, 3), 3);
    struct Case
    {
        const char *name;
        // Samples go on while t is at most t1 plus half a step. With t1 0.6 and step 0.25 the
        // limit is 0.725, so 0.5 is the last sample and the line ends there, not at 0.6. A step of
        // 0 or less would never get past t1.
        float t0, t1, step;
        std::vector<std::vector<double>> lines;
    } cases[] = {
        {"quarter steps along a straight curve",
         0,
         1,
         0.25f,
         {{0, 0, 8, 4}, {8, 4, 15, 8}, {15, 8, 23, 12}, {23, 12, 30, 16}}},
        {"the last sample within half a step of t1", 0, 0.6f, 0.25f, {{0, 0, 8, 4}, {8, 4, 15, 8}}},
        {"a span below half a step draws nothing", 0, 0.1f, 0.25f, {}},
        {"a step of 0 draws nothing", 0, 1, 0, {}},
        {"a negative step draws nothing", 0, 1, -0.25f, {}},
    };
    for (const Case &c : cases) {
        RecordingGraphics g;
        p->DrawBezier(g, c.t0, c.t1, c.step, ChartXY{0, 0}, ChartXY{10, 5}, ChartXY{20, 11},
                      ChartXY{30, 16});
        EXPECT_EQ(ArgsOf(g, "line"), c.lines) << c.name;
    }
}

// ---- Rows without the library's rounding ----

TEST(ChartValueScale, RoundsAsTheLibraryDoes)
{
    // The hard inputs are halves of both signs and their nearest neighbours. Adding 0.5 to
    // 0.49999999999999994 already gives 1.0 in a double, so a plain floor of the sum would answer
    // 1 where std::round answers 0. The comparison does not tell -0.0 from 0.0.
    std::vector<double> values = {0.5,
                                  1.5,
                                  2.5,
                                  -0.5,
                                  -1.5,
                                  -2.5,
                                  0.49999999999999994,
                                  -0.49999999999999994,
                                  0.5000000000000001,
                                  1e9,
                                  -1e9,
                                  123456789.5,
                                  std::nextafter(123456789.5, 0.0),
                                  -123456788.5,
                                  std::nextafter(-123456788.5, 0.0),
                                  4503599627370.5 / 4503.0,
                                  0.0,
                                  -0.0};
    // A fixed seed gives the same values on every run; the unsigned product wraps by definition.
    // The top 53 bits make a fraction from 0 up to 1, spread to about 10 either side of 0 for even
    // i and a billion for odd i.
    uint64_t seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = double(seed >> 11) / double(1ull << 53);
        values.push_back((unit - 0.5) * (i % 2 ? 2e9 : 20));
    }
    for (double v : values)
        EXPECT_EQ(StripProbe::ValueScale::Round(v), std::round(v)) << std::hexfloat << v;
}

// ---- The older bar plot ----

TEST(ChartPlotBarOld, PlainBarsFromTheLeftEdge)
{
    // Rectangles come category by category. In 400 a pitch of 50 leaves 5 above and below two bars
    // of 20. In 401 the pile goes from 0 to 30, back by 20 to 10, and the 4 is then drawn from 10
    // to 50; the negative value moves the start without a rectangle of its own.
    struct Case
    {
        const char *name;
        int64_t type;
        std::vector<std::vector<double>> values; // per serie
        std::vector<std::vector<double>> rects;
    } cases[] = {
        {"400: side by side, negative values draw nothing",
         400,
         {{2, 3}, {1, -4}},
         {{0, 5, 20, 20}, {0, 25, 10, 20}, {0, 55, 30, 20}}},
        {"401: piled, a negative value moves the pile back",
         401,
         {{3}, {-2}, {4}},
         {{0, 5, 30, 40}, {10, 5, 40, 40}}},
        {"402 draws nothing", 402, {{1}, {2}}, {}},
        {"403 draws nothing", 403, {{1}, {2}}, {}},
    };
    for (const Case &c : cases) {
        auto p = StripProbe::Make(c.type, int64_t(c.values[0].size()), 50, 10);
        for (size_t s = 0; s < c.values.size(); ++s) {
            std::vector<platform::ChartValue> values(c.values[s].begin(), c.values[s].end());
            p->AddPlain(values, s == 0 ? 0x0000FF : 0x00FF00, c.type).Transparency = 50;
        }
        RecordingGraphics g;
        p->PlotBar_old(g);
        EXPECT_EQ(ArgsOf(g, "fillrect", kPlotClip), c.rects) << c.name;
        // The series are set to 50 percent transparency, yet the top byte of the colour has to
        // stay 0.
        for (const auto &r : g.of("fillrect"))
            EXPECT_EQ(r.Color >> 24, 0u) << c.name << ": plain colours, no transparency";
    }
    auto p = StripProbe::Make(400, 2, 50, 10);
    p->Axes[0]->SetMajorUnit(0);
    p->AddPlain({1.0, 2.0}, 0x0000FF, 400);
    RecordingGraphics g;
    p->PlotBar_old(g);
    EXPECT_TRUE(g.of("fillrect").empty()) << "a category major unit of 0 draws no bars";
}

} // namespace
