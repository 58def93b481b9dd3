// The radar frame and plot, the tree map and the scatter plot: their calls on
// the recording double with the scales a paint would leave, pixel probes of
// offscreen renders well inside the shapes, and degenerate data through the
// whole paint.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ChartProbe.h"
#include "chart/ChartAngles.h"
#include "platform_ui/QtGraphics.h"
#include "support/RecordingGraphics.h"

namespace {

using V = platform::ChartValue;

// Builds charts by hand, so a single radar, tree map or scatter routine can run without the layout
// step. Make supplies axes, plot and labels, SetScale fixes how many pixels a value takes, and Add
// pushes a serie straight into Series. The routine then draws on a recording or Qt surface and
// leaves its computed points in each serie's mPts, which the tests compare with worked
// coordinates. The fill-picture hooks come from the base class. Axes[0] is the category axis and
// Axes[1] the value axis, and both must exist before SetScale is called.
class RadialProbe : public FillPictureProbe
{
  public:
    using ChartCore::DrawAxisRadar;
    using ChartCore::Plot;
    using ChartCore::PlotRadar;
    using ChartCore::PlotScatter;
    using ChartCore::PlotTreeMap;
    using ChartCore::Precision;

    // Two fresh axes, a plot rectangle and labels, as the layout leaves them.
    static std::unique_ptr<RadialProbe> Make(int64_t type, int64_t labels, int64_t w = 400,
                                             int64_t h = 300)
    {
        auto p = std::make_unique<RadialProbe>();
        p->SetType(type);
        p->Axes = {std::make_shared<ChartAxis>(), std::make_shared<ChartAxis>()};
        p->Plot = std::make_shared<ChartPlot>();
        p->Plot->Width = w;
        p->Plot->Height = h;
        p->Precision = 1;
        p->Labels.clear();
        // The radar plot makes one vertex per entry here, however many values a serie has. The
        // scatter plot reads Axes[0]->Label instead, so its helpers ask for 0 labels and fill that
        // list themselves.
        for (int64_t i = 0; i < labels; ++i)
            p->Labels.push_back("L" + std::to_string(i));
        return p;
    }
    // Leaves MarkerType at its default, unlike AddPlain, so the plots draw a marker at each point.
    // The returned reference stays valid when more series are added, because Series holds shared
    // pointers.
    ChartSerie &Add(std::vector<V> values, ChartColor colour)
    {
        auto s = std::make_shared<ChartSerie>();
        s->Values = std::move(values);
        s->FillColor = colour;
        Series.push_back(s);
        return *s;
    }
    // One value step covers unitWidth / unit pixels: unit 20 with width 28 gives 1.4 pixels per
    // value, so 100 lies 140 pixels from 0. UnitWidth is normally worked out by SetMetrics; here
    // it is set directly and has to suit the plot size.
    void SetScale(size_t axis, double min, double max, float unit, double unitWidth)
    {
        Axes[axis]->SetMinimumScale(min);
        Axes[axis]->SetMaximumScale(max);
        Axes[axis]->SetMajorUnit(unit);
        Axes[axis]->UnitWidth = unitWidth;
    }
};

using Args = std::vector<double>;

// Takes calls that are already filtered, so a test can choose the operation and context with of()
// first.
std::vector<Args> argsOf(const std::vector<RecordingGraphics::Call> &calls)
{
    std::vector<Args> out;
    for (const auto &c : calls)
        out.push_back(c.Args);
    return out;
}

// A Nil point becomes an empty list, which keeps a missing value distinct from a point at (0, 0).
std::vector<Args> pointsOf(const std::vector<ChartXY> &pts)
{
    std::vector<Args> out;
    for (const auto &p : pts)
        out.push_back(p.Nil ? Args{} : Args{double(p.X), double(p.Y)});
    return out;
}

// ---- Radar frame ----

TEST(ChartPaintRadar, AxisExampleRingsTicksAndTexts)
{
    auto p = RadialProbe::Make(900, 5);
    p->Plot->Left = 10;
    p->Plot->Top = 20;
    // The plot of 400 by 300 has its centre at (200, 150) and a radius of 300 / 2 - 10 = 140. Five
    // steps of 28 pixels fill that radius exactly. Left and Top show up in the clip alone, since
    // coordinates inside it count from the plot's corner.
    p->SetScale(1, 0, 100, 20, 28);
    p->Axes[0]->MajorGridLine = std::make_shared<ChartLine>(0x00AA00, 1, 1);
    p->Axes[0]->MajorGridLine->Visible = true;
    p->Axes[1]->MajorGridLine = std::make_shared<ChartLine>(0xAA0000, 1, 1);
    p->Axes[1]->MajorGridLine->Visible = true;
    // Differs from the grid line's width of 1, so the ring checks can tell that the pen comes from
    // the axis line while the colour comes from the grid line.
    p->Axes[1]->AxeLine->Width = 2;
    RecordingGraphics g(500, 400);
    p->DrawAxisRadar(g);
    const std::string clip = "g/clip(10,20,400,300)";
    for (const auto &c : g.calls()) {
        if (c.Op != "clip") {
            EXPECT_EQ(c.Context, clip) << c.Str();
        }
    }

    const auto ovals = g.of("oval");
    // One outer circle and five rings. The value 100 gets no ring of its own, as 5 * 28 = 140 is
    // already the outer circle.
    ASSERT_EQ(ovals.size(), 6u);
    // The outer circle in the category axis line's style, then the rings of
    // the counter values 0 to 80 in the grid colour and the axis' pen.
    EXPECT_EQ(ovals[0].Args, (Args{60, 10, 280, 280}));
    EXPECT_EQ(ovals[0].Color, 0x000000u);
    EXPECT_EQ(ovals[0].PenWidth, 1);
    const double radii[] = {0, 28, 56, 84, 112};
    for (int i = 0; i < 5; ++i) {
        const double r = radii[i];
        EXPECT_EQ(ovals[size_t(i + 1)].Args, (Args{200 - r, 150 - r, 2 * r, 2 * r})) << i;
        EXPECT_EQ(ovals[size_t(i + 1)].Color, 0xAA0000u);
        EXPECT_EQ(ovals[size_t(i + 1)].PenWidth, 2);
    }

    // End points are cut to whole pixels, not rounded. The second spoke ends at 200 + 140 * cos
    // 72° = 243.26 and 150 + 140 * sin 72° = 283.1, so (243, 283); the third ends at x = 86.7,
    // recorded as 86. Rows grow downwards, so the spokes run clockwise.
    const auto lines = argsOf(g.of("line"));
    // Five spokes 72 degrees apart, the value axis on the first, then a
    // tick 3 pixels below each text position.
    const std::vector<Args> expected = {
        {200, 150, 340, 150}, {200, 150, 243, 283}, {200, 150, 86, 232},  {200, 150, 86, 67},
        {200, 150, 243, 16},  {200, 150, 340, 150}, {200, 150, 200, 153}, {228, 150, 228, 153},
        {256, 150, 256, 153}, {284, 150, 284, 153}, {312, 150, 312, 153}, {340, 150, 340, 153}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(g.of("line")[0].Color, 0x00AA00u);
    EXPECT_EQ(g.of("line")[0].PenWidth, 1);
    // Index 5 is the value axis, drawn over the first spoke with the same end points; the pen
    // width tells the two apart.
    EXPECT_EQ(g.of("line")[5].PenWidth, 2);

    // "20" is 14 pixels wide, so it starts at 228 - 7 = 221. Odd widths give halves that go up:
    // "0" at 196.5 becomes 197 and "100" at 329.5 becomes 330. The baseline is 150 + 6 + the
    // ascent of 11 = 167.
    const auto texts = g.of("string");
    ASSERT_EQ(texts.size(), 6u);
    const char *values[] = {"0", "20", "40", "60", "80", "100"};
    // Centred under the tick (7 pixels a character), tops 6 below the axis.
    const double lefts[] = {197, 221, 249, 277, 305, 330};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(texts[i].Text, values[i]);
        EXPECT_EQ(texts[i].Args, (Args{lefts[i], 167, 0, 0})) << i;
    }
}

// With the axis pointing up, the value 20 sits at row 150 - 28 = 122; a line of 14 centred there
// starts at 115 and has its baseline at 126. Pointing down, it sits at row 178 with the baseline
// at 182, and the 14 pixels of text end at 194, so they start at 180.
TEST(ChartPaintRadar, AxisTextsBesideAVerticalAxis)
{
    struct Case
    {
        double angle;
        double tickDx;
        double textLeft20; // of "20", 7 pixels a character
        double baseline20;
    };
    // Up: ticks right, texts start 6 right; down: ticks left, texts end 6
    // left; both centred on the tick (line 14, ascent 11).
    const Case cases[] = {{3 * chart::kPi / 2, 3, 206, 126}, {chart::kPi / 2, -3, 180, 182}};
    for (const Case &k : cases) {
        auto p = RadialProbe::Make(900, 3);
        p->SetScale(1, 0, 100, 20, 28);
        p->PieRadarAngle = k.angle;
        RecordingGraphics g(400, 300);
        p->DrawAxisRadar(g);
        const auto lines = g.of("line");
        // No grid line is made visible, so there are no spokes: the axis line comes first, then
        // six ticks. Index 2 is therefore the tick of the value 20, matching texts[1].
        ASSERT_EQ(lines.size(), 7u) << k.angle;
        EXPECT_EQ(lines[2].Args[2] - lines[2].Args[0], k.tickDx) << k.angle;
        EXPECT_EQ(lines[2].Args[3], lines[2].Args[1]) << k.angle;
        const auto texts = g.of("string");
        ASSERT_EQ(texts.size(), 6u);
        EXPECT_EQ(texts[1].Text, "20");
        EXPECT_EQ(texts[1].Args[0], k.textLeft20) << k.angle;
        EXPECT_EQ(texts[1].Args[1], k.baseline20) << k.angle;
    }
}

// Texts and rings are counted separately because they can differ: unit 2.5 over 0 to 10 gives six
// texts in steps of 2 but four rings. A zero or infinite unit, or a UnitWidth that is zero or not
// finite, must stop both the frame and the plot, as otherwise a walk might not end or coordinates
// would not be finite.
TEST(ChartPaintRadar, CounterStepsAndScalesThatDrawNoFrame)
{
    struct Case
    {
        const char *name;
        double min, max;
        float unit;
        double unitWidth;
        std::vector<std::string> texts; // empty with drawn false: nothing at all
        size_t rings;
        bool drawn;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // The texts show the whole counter, the rings stand one UnitWidth apart.
        {"unit 2.5", 0, 10, 2.5f, 20, {"0", "2", "4", "6", "8", "10"}, 4, true},
        // A counter that would not move ends the walk after its first pass.
        {"unit 0.5", 0, 10, 0.5f, 6, {"0"}, 1, true},
        {"unit -0.5", -10, 0, -0.5f, 6, {}, 0, true},
        {"unit 0", 0, 10, 0, 20, {}, 0, false},
        {"width 0", 0, 10, 2, 0, {}, 0, false},
        {"width inf", 0, 10, 2, inf, {}, 0, false},
        {"width nan", 0, 10, 2, nan, {}, 0, false},
        {"unit inf", 0, 10, std::numeric_limits<float>::infinity(), 20, {}, 0, false},
    };
    for (const Case &k : cases) {
        auto p = RadialProbe::Make(901, 4);
        p->SetScale(1, k.min, k.max, k.unit, k.unitWidth);
        p->Axes[1]->MajorGridLine = std::make_shared<ChartLine>(0xAA0000, 1, 1);
        p->Axes[1]->MajorGridLine->Visible = true;
        p->Add({V(1.0), V(2.0), V(3.0), V(4.0)}, 0x0000FF);
        RecordingGraphics g(400, 300);
        // Frame and plot share one recording, so an empty transcript proves that both returned
        // early. PlotRadar's markers are recorded as filloval and do not disturb the count of
        // ovals.
        p->DrawAxisRadar(g);
        p->PlotRadar(g, -1, false);
        if (!k.drawn) {
            EXPECT_TRUE(g.calls().empty()) << k.name << "\n" << g.Transcript();
            EXPECT_TRUE(p->Series[0]->mPts.empty()) << k.name;
            continue;
        }
        std::vector<std::string> texts;
        for (const auto &c : g.of("string"))
            texts.push_back(c.Text);
        EXPECT_EQ(texts, k.texts) << k.name;
        // The extra oval is the outer circle. It is drawn even for unit -0.5, where there is
        // neither a ring nor a text.
        EXPECT_EQ(g.of("oval").size(), k.rings + 1) << k.name;
    }
}

TEST(ChartPaintRadar, EmptyLabelsDrawCircleAndAxisButNoSpokesOrPlot)
{
    auto p = RadialProbe::Make(900, 0);
    p->SetScale(1, 0, 100, 20, 28);
    p->Axes[0]->MajorGridLine = std::make_shared<ChartLine>(0x00AA00, 1, 1);
    p->Axes[0]->MajorGridLine->Visible = true;
    ChartSerie &s = p->Add({V(1.0)}, 0x0000FF);
    // A marker value that no computation here would produce. Finding it unchanged at the end shows
    // that PlotRadar returned before it cleared or refilled the points.
    s.mPts = {ChartXY{7, 8, false}};
    RecordingGraphics g(400, 300);
    p->DrawAxisRadar(g);
    p->PlotRadar(g, -1, false);
    EXPECT_EQ(g.of("oval").size(), 1u);
    // The axis line and six ticks; no spoke.
    EXPECT_EQ(g.of("line").size(), 7u);
    // The first line is black and not the grid's green, so it is the axis line and no spoke came
    // before it.
    EXPECT_EQ(g.of("line")[0].Color, 0x000000u);
    EXPECT_EQ(s.mPts, (std::vector<ChartXY>{ChartXY{7, 8, false}}));
}

// Goes through SetMetrics instead of SetScale, to check that the layout yields the UnitWidth the
// hand-made charts assume.
TEST(ChartPaintRadar, LayoutLaysTheValueAxisAlongTheRadius)
{
    struct Case
    {
        int64_t type;
        float unit; // 0: automatic
        double maximum, unitWidthSteps;
    };
    // Maximum 32 from the largest value (901 does not stack its series);
    // with unit 10 the radius holds four steps.
    const Case cases[] = {{900, 10, 32, 4}, {901, 10, 32, 4}, {900, 64, 32, 1}};
    for (const Case &k : cases) {
        auto p = ChartProbe::Opened();
        p->SetType(k.type);
        // Stacked, the third label would reach 18 + 32 + 31 = 81. A maximum of 32 therefore shows
        // that the largest single value counts for both types. It is also not raised to a multiple
        // of the unit, such as 40.
        for (const auto &values : {std::vector<double>{12, 30, 18}, {22, 14, 32}, {8, 20, 31}}) {
            auto s = std::make_shared<ChartSerie>();
            for (double v : values)
                s->Values.emplace_back(v);
            p->AddSerie(s);
        }
        p->Axes[1]->SetMajorUnit(k.unit);
        p->SetControlSize(400, 300);
        p->SetMetrics();
        // The halving is a whole-number division, as in the drawing code's coordinates, so an odd
        // plot side loses half a pixel before the margin of 10 is taken off.
        const double radius = double(std::min(p->Plot->Width, p->Plot->Height) / 2 - 10);
        EXPECT_GT(radius, 50);
        EXPECT_EQ(p->Axes[1]->MaximumScale(), k.maximum) << k.type;
        // A part step counts as a whole one: 32 / 10 = 3.2 gives four steps, and 32 / 64 gives
        // one. The unit width is the radius divided by that count.
        EXPECT_DOUBLE_EQ(p->Axes[1]->UnitWidth, radius / k.unitWidthSteps) << k.type;
    }
}

// ---- Radar plot ----

std::unique_ptr<RadialProbe> fiveLabels(int64_t type, std::vector<V> values)
{
    // The centre is (150, 150) and each value step takes 2 pixels, so the value 50 reaches 100
    // pixels out. Transparency 50 turns up in the recorded colours as the alpha byte 7F.
    auto p = RadialProbe::Make(type, 5, 300, 300);
    p->SetScale(1, 0, 50, 1, 2);
    ChartSerie &s = p->Add(std::move(values), 0x0000FF);
    s.Transparency = 50;
    s.LineWeight = 2;
    return p;
}

// Vertices of the values 10 to 50, 72 degrees apart and cut to whole pixels. The value 20 lies 40
// pixels out: 150 + 40 * cos 72° = 162.4 and 150 + 40 * sin 72° = 188.04. The value 40 lies 80 out
// at 216 degrees, where row 102.98 becomes 102.
const std::vector<Args> kFive = {{170, 150}, {162, 188}, {101, 185}, {85, 102}, {180, 54}};

TEST(ChartPaintRadar, FiveLabelVerticesLinesAndMarkers)
{
    auto p = fiveLabels(900, {V(10.0), V(20.0), V(30.0), V(40.0), V(50.0)});
    RecordingGraphics g(300, 300);
    p->PlotRadar(g, -1, false);
    EXPECT_EQ(pointsOf(p->Series[0]->mPts), kFive);
    const std::vector<Args> lines = {{170, 150, 162, 188},
                                     {162, 188, 101, 185},
                                     {101, 185, 85, 102},
                                     {85, 102, 180, 54},
                                     {180, 54, 170, 150}};
    EXPECT_EQ(argsOf(g.of("line")), lines);
    // Edges in the translucent serie colour; the closing edge follows the
    // last marker, which leaves the serie's own colour.
    const auto drawn = g.of("line");
    // The colour of an edge depends on what was drawn before it: a marker sets the pen to the
    // opaque serie colour. Moving the closing edge ahead of the last marker, or resetting the
    // colour, would change the last entry.
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].PenWidth, 2);
        EXPECT_EQ(drawn[i].Color, i + 1 < drawn.size() ? 0x7F0000FFu : 0x0000FFu) << i;
    }
    EXPECT_EQ(g.of("filloval").size(), 5u);
    EXPECT_TRUE(g.of("fillpolygon").empty());
}

TEST(ChartPaintRadar, FilledPolygonUnderItsOpaqueOutline)
{
    auto p = fiveLabels(901, {V(10.0), V(20.0), V(30.0), V(40.0), V(50.0)});
    RecordingGraphics g(300, 300);
    p->PlotRadar(g, -1, false);
    std::vector<std::string> ops;
    for (const auto &c : g.calls())
        ops.push_back(c.Op);
    // Two passes. The first computes the vertices and draws five markers, then the polygon goes
    // over them. The second draws each marker again, followed by an edge, which is why the markers
    // lie on top of the fill and the edges are opaque.
    const std::vector<std::string> expected = {"filloval", "filloval",    "filloval", "filloval",
                                               "filloval", "fillpolygon", "filloval", "line",
                                               "filloval", "line",        "filloval", "line",
                                               "filloval", "line",        "filloval", "line"};
    EXPECT_EQ(ops, expected);
    const auto fill = g.of("fillpolygon");
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].Args, (Args{170, 150, 162, 188, 101, 185, 85, 102, 180, 54}));
    EXPECT_EQ(fill[0].Color, 0x7F0000FFu);
    for (const auto &c : g.of("line"))
        EXPECT_EQ(c.Color, 0x0000FFu);

    // Without a border only the fill over the markers; one serie alone is
    // drawn as lines.
    auto q = fiveLabels(901, {V(10.0), V(20.0), V(30.0), V(40.0), V(50.0)});
    q->Series[0]->BorderWidth = 0;
    RecordingGraphics h(300, 300);
    q->PlotRadar(h, -1, false);
    EXPECT_EQ(h.of("fillpolygon").size(), 1u);
    EXPECT_TRUE(h.of("line").empty());
    RecordingGraphics k(300, 300);
    // Index 0 plots that serie alone, where -1 plots the whole list. The single serie gets its
    // five edges although its BorderWidth is 0, because it takes the path of a line radar.
    q->PlotRadar(k, 0, false);
    EXPECT_TRUE(k.of("fillpolygon").empty());
    EXPECT_EQ(k.of("line").size(), 5u);
}

// A gap removes the edges on both of its sides. The vertex after a gap gets a marker and a point
// but does not enter the polygon: with label 2 missing, label 3 at (85, 102) is left out and the
// polygon holds labels 0, 1 and 4. With label 4 missing nothing follows the gap, so the other four
// stay.
TEST(ChartPaintRadar, MissingValuesBreakTheLineAndLeaveThePolygon)
{
    struct Case
    {
        int missing;
        std::vector<Args> lines; // of Type 900
        Args polygon;            // of Type 901
    };
    const Case cases[] = {
        // No closing edge; label 1 gets its marker only.
        {0,
         {{162, 188, 101, 185}, {101, 185, 85, 102}, {85, 102, 180, 54}},
         {101, 185, 85, 102, 180, 54}},
        {2,
         {{170, 150, 162, 188}, {85, 102, 180, 54}, {180, 54, 170, 150}},
         {170, 150, 162, 188, 180, 54}},
        {4,
         {{170, 150, 162, 188}, {162, 188, 101, 185}, {101, 185, 85, 102}},
         {170, 150, 162, 188, 101, 185, 85, 102}},
    };
    for (const Case &k : cases) {
        std::vector<V> values = {V(10.0), V(20.0), V(30.0), V(40.0), V(50.0)};
        values[size_t(k.missing)] = V();
        std::vector<Args> pts = kFive;
        pts[size_t(k.missing)] = {};
        auto p = fiveLabels(900, values);
        RecordingGraphics g(300, 300);
        p->PlotRadar(g, -1, false);
        // The missing label keeps its place as a Nil point, so positions in mPts still match label
        // numbers.
        EXPECT_EQ(pointsOf(p->Series[0]->mPts), pts) << k.missing;
        EXPECT_EQ(argsOf(g.of("line")), k.lines) << k.missing;
        EXPECT_EQ(g.of("filloval").size(), 4u) << k.missing;

        auto q = fiveLabels(901, values);
        RecordingGraphics h(300, 300);
        q->PlotRadar(h, -1, false);
        ASSERT_EQ(h.of("fillpolygon").size(), 1u);
        EXPECT_EQ(h.of("fillpolygon")[0].Args, k.polygon) << k.missing;
        // The outline pass joins what the computing pass joined.
        EXPECT_EQ(argsOf(h.of("line")), k.lines) << k.missing;
    }
    // Values past a short serie's end are missing too.
    auto p = fiveLabels(900, {V(10.0), V(20.0)});
    RecordingGraphics g(300, 300);
    p->PlotRadar(g, -1, false);
    EXPECT_EQ(pointsOf(p->Series[0]->mPts),
              (std::vector<Args>{{170, 150}, {162, 188}, {}, {}, {}}));
    EXPECT_EQ(g.of("line").size(), 1u);
}

TEST(ChartPaintRadar, OneLabelZeroNegativeAndGrowIn)
{
    // One label: one vertex, closed onto itself.
    auto one = RadialProbe::Make(900, 1, 300, 300);
    one->SetScale(1, 0, 50, 1, 2);
    one->Add({V(10.0)}, 0x0000FF);
    RecordingGraphics g(300, 300);
    one->PlotRadar(g, -1, false);
    EXPECT_EQ(argsOf(g.of("line")), (std::vector<Args>{{170, 150, 170, 150}}));

    // 0 on the centre, a negative value on the opposite spoke.
    auto p = fiveLabels(900, {V(0.0), V(-20.0), V(30.0), V(40.0), V(50.0)});
    RecordingGraphics h(300, 300);
    p->PlotRadar(h, -1, false);
    EXPECT_EQ(pointsOf(p->Series[0]->mPts)[0], (Args{150, 150}));
    // -20 goes 40 pixels against the direction of 72 degrees: 150 - 12.36 = 137.64 and 150 - 38.04
    // = 111.96, both cut down.
    EXPECT_EQ(pointsOf(p->Series[0]->mPts)[1], (Args{137, 111}));

    // Half way through a linear grow-in the vertices stand at half their
    // distance, truncated; an eased one follows its curve.
    struct Grow
    {
        int64_t percent, easing;
        Args first, second;
    };
    // At 50 percent the value 10 lies 10 pixels out instead of 20, giving (160, 150). The value 20
    // lies 20 out: 150 + 6.18 and 150 + 19.02 give (156, 169). At 0 percent every vertex is the
    // centre, and the row with easing 29 must end at the full distance.
    const Grow grows[] = {{50, 0, {160, 150}, {156, 169}},
                          {100, 0, {170, 150}, {162, 188}},
                          {0, 0, {150, 150}, {150, 150}},
                          {100, 29, {170, 150}, {162, 188}}};
    for (const Grow &k : grows) {
        auto q = fiveLabels(900, {V(10.0), V(20.0), V(30.0), V(40.0), V(50.0)});
        q->AnimationInProgress = true;
        q->AnimationPercent = k.percent;
        q->AnimationType = k.easing;
        RecordingGraphics r(300, 300);
        q->PlotRadar(r, -1, false);
        EXPECT_EQ(pointsOf(q->Series[0]->mPts)[0], k.first) << k.percent;
        EXPECT_EQ(pointsOf(q->Series[0]->mPts)[1], k.second) << k.percent;
    }
}

// ---- Tree map ----

std::unique_ptr<RadialProbe> treeMap(const std::vector<double> &totals)
{
    // The plot size from Make plays no part: the rectangles fill the width and height of the
    // surface they are drawn on.
    auto p = RadialProbe::Make(1000, 0);
    ChartColor colour = 0x100000;
    for (double t : totals) {
        p->Add({V(t)}, colour);
        // The red byte names the serie: 0x10 for the first, 0x11 for the second and so on. This
        // lets the tests read the drawing order from the colours.
        colour += 0x010000;
    }
    return p;
}

// In the first case the totals add up to 24 on 240000 pixels, so 10000 pixels each. The two sixes
// share a column 300 wide, 4 and 3 a row 233 high beside it, and 2, 2 and 1 the rest. A rectangle
// gives up one pixel at its right or lower side for the gap, unless it ends at the far edge; the
// last one still loses a pixel in one direction.
TEST(ChartPaintTreeMap, RowsAndRectanglesOfTheLayoutTables)
{
    struct Case
    {
        const char *name;
        int64_t w, h;
        std::vector<double> totals;
        std::vector<Args> rects; // in drawing order
    };
    const Case cases[] = {
        {"600x400",
         600,
         400,
         {2, 6, 1, 4, 6, 3, 2},
         {{0, 0, 299, 199},
          {0, 200, 299, 200},
          {300, 0, 170, 232},
          {471, 0, 129, 232},
          {300, 233, 119, 167},
          {420, 233, 119, 167},
          {540, 233, 60, 166}}},
        {"200x400 equal", 200, 400, {5, 5}, {{0, 0, 200, 199}, {0, 200, 199, 200}}},
        {"400x200 two to one", 400, 200, {1, 2}, {{0, 0, 266, 200}, {267, 0, 133, 199}}},
        // Totals of 0 and below take no room.
        {"zero and negative", 400, 200, {0, 1, -3, 2}, {{0, 0, 266, 200}, {267, 0, 133, 199}}},
        {"one wide", 400, 200, {7}, {{0, 0, 399, 200}}},
        {"one tall", 200, 400, {7}, {{0, 0, 200, 399}}},
        {"all zero", 400, 200, {0, 0}, {}},
        {"negative", 400, 200, {-1, -5}, {}},
        {"none", 400, 200, {}, {}},
        {"1x1", 1, 1, {3, 1}, {{0, 0, 0, 1}, {1, 0, 0, 0}}},
        {"0x0", 0, 0, {3, 1}, {{0, 0, -1, -1}, {0, 0, -1, 0}}},
    };
    for (const Case &k : cases) {
        auto p = treeMap(k.totals);
        RecordingGraphics g(k.w, k.h);
        p->PlotTreeMap(g, -1);
        EXPECT_EQ(argsOf(g.of("fillrect", "g")), k.rects) << k.name;
        for (const auto &s : p->Series)
            EXPECT_FALSE(s->needsCalc) << k.name;
    }
    // Each rectangle in its serie's colour: the largest first.
    auto p = treeMap({2, 6, 1, 4, 6, 3, 2});
    RecordingGraphics g(600, 400);
    p->PlotTreeMap(g, -1);
    const auto fills = g.of("fillrect", "g");
    ASSERT_EQ(fills.size(), 7u);
    // The third rectangle belongs to the total 4, the fourth serie, hence 0x13. The last belongs
    // to the total 1, the third serie, hence 0x12.
    EXPECT_EQ(fills[2].Color, 0x130000u);
    EXPECT_EQ(fills[6].Color, 0x120000u);
}

TEST(ChartPaintTreeMap, LabelsInTheirBoxesWhereTheyFit)
{
    auto p = treeMap({6, 6, 4, 3, 2, 2, 1});
    const char *titles[] = {"Miete", "Lohn", "Auto", "Essen", "Bank", "Reise", "Xy"};
    for (size_t i = 0; i < 7; ++i)
        p->Series[i]->Title = titles[i];
    p->setDataLabel("System", 12, 0x000000, false, 0, "Title", false, 0);
    RecordingGraphics g(600, 400);
    p->PlotTreeMap(g, -1);
    std::vector<std::string> shown;
    for (const auto &c : g.of("string")) {
        shown.push_back(c.Text + "@" + c.Context);
        EXPECT_EQ(c.Args[1], 12) << c.Text; // baseline at ascent + 1
    }
    // The 60 pixels of the last box are too narrow for nothing; all show.
    EXPECT_EQ(shown.size(), 7u);
    // Two equal totals are drawn with the later serie first, so "Lohn" comes before "Miete". The
    // clip is the whole box of 300 by 200, one pixel more each way than the filled rectangle of
    // 299 by 199.
    EXPECT_EQ(shown[0], "Lohn@g/clip(0,0,300,200)");
    EXPECT_EQ(shown[6], "Xy@g/clip(540,233,60,167)");

    // A label whose first two characters do not fit is left out.
    auto q = treeMap({100, 1});
    q->Series[1]->Title = "Wide";
    q->setDataLabel("System", 12, 0x000000, false, 0, "Title", false, 0);
    RecordingGraphics h(400, 400);
    q->PlotTreeMap(h, -1);
    for (const auto &c : h.of("string"))
        EXPECT_NE(c.Text, "Wide");
    // No labels while an animation runs.
    q->AnimationInProgress = true;
    RecordingGraphics k(400, 400);
    q->PlotTreeMap(k, -1);
    EXPECT_TRUE(k.of("string").empty());
}

// ---- Scatter ----

TEST(ChartPaintScatter, MappingTable)
{
    struct Case
    {
        double minimum;
        int64_t base;
        double value;
        int64_t row;
    };
    const Case cases[] = {{-20, 260, -10, 280}, {0, 300, 55, 190}, {50, 300, 55, 290}};
    for (const Case &k : cases) {
        auto p = RadialProbe::Make(601, 0, 400, 300);
        p->SetScale(0, 2, 100, 10, 50);
        p->SetScale(1, k.minimum, 100, 20, 40);
        p->BaseDrawY = k.base;
        p->Axes[0]->Label = {V(14.0)};
        p->Add({V(k.value)}, 0x0000FF);
        RecordingGraphics g(405, 300);
        p->PlotScatter(g, -1);
        EXPECT_EQ(pointsOf(p->Series[0]->mPts), (std::vector<Args>{{60, double(k.row)}}))
            << k.minimum;
        // A circle of 9 around the point, shifted by half the pen.
        EXPECT_EQ(argsOf(g.of("filloval")), (std::vector<Args>{{56, double(k.row) - 4, 9, 9}}))
            << k.minimum;
    }
}

// The categories are 10, 20, 30 and so on at 4 pixels a step, giving columns 40, 80, 120. A value
// step takes 2 rows up from 300, so the value 1 lies at row 298.
std::unique_ptr<RadialProbe> scatter(int64_t type, std::vector<V> values, size_t labels)
{
    auto p = RadialProbe::Make(type, 0, 400, 300);
    p->SetScale(0, 0, 100, 1, 4);
    p->SetScale(1, 0, 100, 1, 2);
    p->BaseDrawY = 300;
    for (size_t i = 0; i < labels; ++i)
        p->Axes[0]->Label.emplace_back(double(10 * (i + 1)));
    p->Add(std::move(values), 0x0000FF);
    return p;
}

// Precision is the step through the values, and a value below 1 counts as 1. Skipped values leave
// no entry, so step 2 over five values gives three points. A nil value or a missing category does
// leave a Nil entry, which gets no marker.
TEST(ChartPaintScatter, StepNilEntriesAndShortLabels)
{
    struct Case
    {
        const char *name;
        int64_t precision;
        std::vector<V> values;
        size_t labels;
        std::vector<Args> pts;
    };
    const Case cases[] = {
        {"precision 1",
         1,
         {V(1.0), V(2.0), V(), V(4.0), V(5.0)},
         5,
         {{40, 298}, {80, 296}, {}, {160, 292}, {200, 290}}},
        {"precision 2",
         2,
         {V(1.0), V(2.0), V(3.0), V(4.0), V(5.0)},
         5,
         {{40, 298}, {120, 294}, {200, 290}}},
        {"precision 0 as 1", 0, {V(1.0), V(2.0)}, 2, {{40, 298}, {80, 296}}},
        {"precision -3 as 1", -3, {V(1.0), V(2.0)}, 2, {{40, 298}, {80, 296}}},
        {"precision past the end", 1000000, {V(1.0), V(2.0)}, 2, {{40, 298}}},
        {"fewer labels", 1, {V(1.0), V(2.0), V(3.0), V(4.0)}, 2, {{40, 298}, {80, 296}, {}, {}}},
        {"no labels", 1, {V(1.0)}, 0, {{}}},
        {"no values", 1, {}, 3, {}},
    };
    for (const Case &k : cases) {
        auto p = scatter(601, k.values, k.labels);
        p->Precision = k.precision;
        // An old point that has to vanish in every case, including the one without values, where
        // the list must end up empty.
        p->Series[0]->mPts = {ChartXY{1, 1, false}};
        RecordingGraphics g(405, 300);
        p->PlotScatter(g, -1);
        EXPECT_EQ(pointsOf(p->Series[0]->mPts), k.pts) << k.name;
        size_t drawn = 0;
        for (const auto &pt : k.pts)
            drawn += pt.empty() ? 0 : 1;
        EXPECT_EQ(g.of("filloval").size(), drawn) << k.name;
    }
}

// The planted points (9, 9) and (8, 8) show which series were left alone. Plotting index 0 touches
// neither of the others. Plotting with -1 recomputes the third serie to (40, 294) but still passes
// over the mark line, whose points are not this routine's to write.
TEST(ChartPaintScatter, MarkLinesOneSerieMarkerKindsAndColours)
{
    auto p = scatter(601, {V(1.0), V(2.0)}, 2);
    auto &trend = p->Add({V(5.0), V(6.0)}, 0x00FF00);
    trend.MarkLine = true;
    trend.mPts = {ChartXY{9, 9, false}};
    auto &third = p->Add({V(3.0)}, 0xFF0000);
    third.mPts = {ChartXY{8, 8, false}};
    RecordingGraphics g(405, 300);
    p->PlotScatter(g, 0);
    EXPECT_EQ(trend.mPts, (std::vector<ChartXY>{ChartXY{9, 9, false}}));
    EXPECT_EQ(third.mPts, (std::vector<ChartXY>{ChartXY{8, 8, false}}));
    EXPECT_EQ(p->Series[0]->mPts.size(), 2u);
    p->PlotScatter(g, -1);
    EXPECT_EQ(trend.mPts, (std::vector<ChartXY>{ChartXY{9, 9, false}}));
    EXPECT_EQ(pointsOf(third.mPts), (std::vector<Args>{{40, 294}}));

    // Marker kinds that paint nothing still leave their points.
    for (int64_t kind : {0, 3, 4}) {
        auto q = scatter(601, {V(1.0), V(2.0)}, 2);
        q->Series[0]->MarkerType = kind;
        RecordingGraphics h(405, 300);
        q->PlotScatter(h, -1);
        EXPECT_EQ(q->Series[0]->mPts.size(), 2u);
        EXPECT_TRUE(h.of("filloval").empty() && h.of("fillrect").empty()) << kind;
    }

    // Type 600 makes the markers translucent by the serie's transparency.
    for (int64_t type : {600, 601}) {
        auto q = scatter(type, {V(1.0)}, 1);
        q->Series[0]->Transparency = 50;
        RecordingGraphics h(405, 300);
        q->PlotScatter(h, -1);
        ASSERT_EQ(h.of("filloval").size(), 1u);
        EXPECT_EQ(h.of("filloval")[0].Color, type == 600 ? 0x7F0000FFu : 0x0000FFu);
    }
}

TEST(ChartPaintScatter, PictureMarkersThroughTheMask)
{
    // Answered: the markers open the owner's picture; a handler that drops
    // the picture gets no markers, and unanswered the new picture shows.
    struct Case
    {
        bool handler, drop;
        size_t markers;
        int raised;
    };
    const Case cases[] = {{true, false, 2, 1}, {true, true, 0, 1}, {false, false, 2, 0}};
    for (const Case &k : cases) {
        auto p = scatter(601, {V(1.0), V(2.0)}, 2);
        // Fill type 3 sends the markers through a picture: they are drawn in black on a white
        // mask, and the picture then goes to the surface once. The surface itself gets no
        // filloval, and the points are computed whether or not a picture is left.
        p->Series[0]->FillType = 3;
        p->handler = k.handler;
        p->dropPicture = k.drop;
        RecordingGraphics g(405, 300);
        p->PlotScatter(g, -1);
        // One event per serie, not per marker: two markers raise it once.
        EXPECT_EQ(p->raised, k.raised);
        EXPECT_EQ(p->Series[0]->mPts.size(), 2u);
        const auto marks = g.of("filloval", "picture1/mask");
        EXPECT_EQ(marks.size(), k.markers);
        for (const auto &c : marks)
            EXPECT_EQ(c.Color, 0x000000u);
        EXPECT_EQ(g.of("picture", "g").size(), k.markers ? 1u : 0u);
        EXPECT_TRUE(g.of("filloval", "g").empty());
        if (k.markers) {
            // The mask starts white over the whole picture.
            const auto white = g.of("fillrect", "picture1/mask");
            ASSERT_FALSE(white.empty());
            EXPECT_EQ(white[0].Args, (Args{0, 0, 405, 300}));
            EXPECT_EQ(white[0].Color, 0xFFFFFFu);
        }
    }
}

// ---- Offscreen probes ----

QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Sums the differences of red, green and blue and ignores alpha. The tests allow a total of 4 for
// rounding in the blend.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

TEST(ChartPaintRadialRender, ScatterMarkerAlphaByType)
{
    for (int64_t type : {600, 601}) {
        // The first category and the value 50 put the marker at (40, 300 - 100). At size 15 it
        // covers the pixel (41, 201) but stays well clear of row 230.
        auto p = scatter(type, {V(50.0)}, 5);
        p->Series[0]->Transparency = 50;
        p->Series[0]->MarkerSize = 15;
        QImage img = whiteImage(405, 300);
        {
            // The inner block ends the QtGraphics before the image is read; the other render tests
            // do the same.
            QtGraphics g(img);
            p->PlotScatter(g, -1);
        }
        // The marker around (40, 200); blue over white at 128/255 or opaque.
        const QRgb expected = type == 600 ? qRgb(127, 127, 255) : qRgb(0, 0, 255);
        EXPECT_LE(distance(img.pixel(41, 201), expected), 4) << type;
        EXPECT_EQ(img.pixel(41, 230), qRgb(255, 255, 255)) << type;
    }
}

TEST(ChartPaintRadialRender, TreeMapGapsOfOnePixel)
{
    auto p = treeMap({6, 6, 4, 3, 2, 2, 1});
    QImage img = whiteImage(600, 400);
    {
        QtGraphics g(img);
        p->PlotTreeMap(g, -1);
    }
    // Cuts off alpha so the pixels can be compared with the plain serie colours. A rectangle from
    // 0 with width 299 covers columns 0 to 298, so column 299 is the white gap.
    auto colourAt = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    // Inside the first two rectangles, their shared gap row and the gap
    // column right of row 1; the last rectangle reaches the right edge.
    EXPECT_EQ(colourAt(150, 100), 0x110000u);
    EXPECT_EQ(colourAt(150, 198), 0x110000u);
    EXPECT_EQ(colourAt(150, 199), 0xFFFFFFu);
    EXPECT_EQ(colourAt(150, 200), 0x100000u);
    EXPECT_EQ(colourAt(150, 399), 0x100000u);
    EXPECT_EQ(colourAt(298, 100), 0x110000u);
    EXPECT_EQ(colourAt(299, 100), 0xFFFFFFu);
    EXPECT_EQ(colourAt(300, 100), 0x120000u);
    EXPECT_EQ(colourAt(470, 100), 0xFFFFFFu);
    EXPECT_EQ(colourAt(599, 100), 0x130000u);
    EXPECT_EQ(colourAt(599, 232), 0xFFFFFFu);
    EXPECT_EQ(colourAt(599, 233), 0x160000u);
    EXPECT_EQ(colourAt(599, 398), 0x160000u);
    EXPECT_EQ(colourAt(599, 399), 0xFFFFFFu);
}

TEST(ChartPaintRadialRender, RadarFillUnderItsOpaqueOutline)
{
    for (int64_t type : {900, 901}) {
        // A diamond: vertices 100 pixels out at 0, 90, 180 and 270 degrees.
        auto p = RadialProbe::Make(type, 4, 300, 300);
        p->SetScale(1, 0, 50, 1, 2);
        ChartSerie &s = p->Add({V(50.0), V(50.0), V(50.0), V(50.0)}, 0x0000FF);
        s.Transparency = 50;
        s.LineWeight = 3;
        QImage img = whiteImage(300, 300);
        {
            QtGraphics g(img);
            p->PlotRadar(g, -1, false);
        }
        // The pixel (201, 201) lies on the first edge, from (250, 150) to (150, 250). That edge is
        // translucent for type 900; the closing edge at the upper right would be opaque there and
        // unfit for the check.
        const QRgb centre = img.pixel(150, 150), edge = img.pixel(201, 201);
        if (type == 901) {
            EXPECT_LE(distance(centre, qRgb(127, 127, 255)), 4);
            EXPECT_EQ(edge & 0xFFFFFF, 0x0000FFu);
        } else {
            // Translucent edges, no fill.
            EXPECT_EQ(centre & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(qBlue(edge), 255);
            EXPECT_GT(qRed(edge), 0);
            EXPECT_LT(qRed(edge), 128);
        }
        // This corner is 90 + 90 = 180 away from the centre by columns and rows, outside the
        // diamond's 100.
        EXPECT_EQ(img.pixel(60, 60) & 0xFFFFFF, 0xFFFFFFu) << type;
    }
}

TEST(GraphicsLayerIntegerPolygon, SkipsTheLeadingElementAndNeedsThreeVertices)
{
    QImage img = whiteImage(100, 100);
    {
        QtGraphics g(img);
        g.ForeColor = 0x000000;
        // Element 0 is no coordinate: a triangle (10, 10), (90, 10), (10, 90).
        g.FillPolygon(std::vector<int64_t>{77, 10, 10, 90, 10, 10, 90});
        g.ForeColor = 0xFF0000;
        // Two vertices draw nothing. The pixel (80, 80) lies on the line between them and beyond
        // the triangle's slanted side, so it would show any stroke.
        g.FillPolygon(std::vector<int64_t>{0, 60, 60, 90, 90});
    }
    EXPECT_EQ(img.pixel(20, 20) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(img.pixel(80, 80) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    RecordingGraphics r;
    // Calling through the base type makes the overload for whole numbers be looked up there,
    // whatever the recording class declares under the same name.
    platform::Graphics &g = r;
    g.FillPolygon(std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6});
    g.FillPolygon(std::vector<int64_t>{0});
    ASSERT_EQ(r.of("fillpolygon").size(), 1u);
    EXPECT_EQ(r.of("fillpolygon")[0].Args, (Args{1, 2, 3, 4, 5, 6}));
}

// ---- Degenerate data through the whole paint ----

TEST(ChartPaintRadialDegenerate, EveryCaseEndsAndStaysInsideThePlot)
{
    struct Case
    {
        const char *name;
        int64_t width, height;
        std::vector<std::vector<V>> series;
        size_t labels;
        float unit; // 0: automatic
        int64_t precision;
    };
    const V nil;
    const std::vector<V> some = {V(3.0), V(8.0), V(5.0), V(1.0), V(6.0)};
    const Case cases[] = {
        {"no series", 400, 300, {}, 5, 0, 1},
        {"no values", 400, 300, {{}, {}}, 5, 0, 1},
        {"one point", 400, 300, {{V(4.0)}}, 1, 0, 1},
        {"all zero", 400, 300, {{V(0.0), V(0.0), V(0.0)}}, 3, 0, 1},
        {"negative", 400, 300, {{V(-3.0), V(-8.0), V(-1.0)}}, 3, 0, 1},
        {"nil", 400, 300, {{nil, V(2.0), nil}}, 3, 0, 1},
        {"unit 0", 400, 300, {some}, 5, 0.0f, 1},
        {"unit 0.5", 400, 300, {some}, 5, 0.5f, 1},
        {"unit width 0", 64, 84, {some}, 5, 0, 1},
        {"precision 0", 400, 300, {some}, 5, 0, 0},
        {"empty labels", 400, 300, {some}, 0, 0, 1},
        {"fewer labels", 400, 300, {some}, 2, 0, 1},
        {"plot 1x1", 45, 90, {some}, 5, 0, 1},
        {"plot 0x0", 44, 60, {some}, 5, 0, 1},
        {"huge", 400, 300, {{V(1e300), V(-1e300), V(3.0)}}, 3, 0, 1},
    };
    for (int64_t type : {900, 901, 600, 1000}) {
        for (const Case &k : cases) {
            const std::string what = std::to_string(type) + " " + k.name;
            auto p = ChartProbe::Opened();
            p->SetType(type);
            for (const auto &values : k.series) {
                auto s = std::make_shared<ChartSerie>();
                s->Values = values;
                p->AddSerie(s);
            }
            for (size_t i = 0; i < k.labels; ++i)
                p->Axes[0]->Label.emplace_back(double(i + 1));
            // In the table 0 stands for the automatic unit, so the case that really sets a unit of
            // 0 is recognised by its name.
            if (k.name == std::string("unit 0") || k.unit != 0)
                p->Axes[1]->SetMajorUnit(k.unit);
            p->Precision = k.precision;
            p->SetControlSize(k.width, k.height);
            RecordingGraphics g(k.width, k.height);
            EXPECT_NO_THROW(p->Event_Paint(g)) << what;
            ASSERT_TRUE(p->Plot) << what;
            const std::string plot = "g/clip(" + std::to_string(p->Plot->Left) + "," +
                                     std::to_string(p->Plot->Top) + ",";
            for (const auto &c : g.calls()) {
                // The bound of 2e9 keeps every coordinate within a 32-bit integer. The values of
                // 1e300 would break it if they reached the surface unlimited.
                for (double a : c.Args)
                    EXPECT_TRUE(std::isfinite(a) && std::fabs(a) <= 2e9) << what << ": " << c.Str();
                // Tests that the context begins with the plot's clip. The size is left out of the
                // prefix, and contexts nested inside the clip pass as well.
                if (c.Op == "oval" || c.Op == "filloval" || c.Op == "fillpolygon") {
                    EXPECT_EQ(c.Context.rfind(plot, 0), 0u) << what << ": " << c.Str();
                }
            }
            // No serie has more than five values and no case more than five labels, so a longer
            // list would mean points left over or added twice.
            for (const auto &s : p->Series)
                EXPECT_LE(s->mPts.size(), std::max<size_t>(k.labels, 5)) << what;
        }
    }
}

} // namespace
