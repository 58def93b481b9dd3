// The paint of the chart on the recording double: the pipeline's order and
// guards, the layout, the axes, the legend, mark lines, value labels and
// markers, each as the calls it makes with fixed text metrics (7 pixels a
// character, lines of 14, ascent 11).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChartProbe.h"
#include "support/RecordingGraphics.h"

namespace {

// A chart whose plot routines and hooks record that they ran, and on which
// context.
class PaintProbe : public ChartProbe
{
  public:
    using ChartProbe::HighlightPoints;
    // One entry for each plot routine or hook that ran, as "routine@context" in the order of the
    // calls. Nothing empties it between paints, so a test that paints again has to clear it first.
    std::vector<std::string> plots;
    // The context is the name of the recording graphics, for example "g/clip(22,32,361,232)", so
    // an entry shows whether the routine was handed the control's own graphics or a clipped one.
    // Any other kind of graphics is noted as "?" and the cast does not throw.
    void note(const char *what, platform::Graphics &g)
    {
        auto *r = dynamic_cast<RecordingGraphics *>(&g);
        plots.push_back(std::string(what) + "@" + (r ? r->name() : "?"));
    }
    // The overrides from here on note their call and draw nothing, so the calls on the recording
    // graphics come from the shared stages (background, axes, legend, border) and not from a plot.
    void PlotCombo(platform::Graphics &g) override { note("combo", g); }
    void PlotColumn(platform::Graphics &g, int64_t, int64_t) override { note("column", g); }
    void PlotSpline(platform::Graphics &g, int64_t) override { note("spline", g); }
    void PlotLine(platform::Graphics &g, int64_t s, bool) override
    {
        // Derived mark series come through the same routine as ordinary lines and are told apart
        // by their series number, which is -10 or lower.
        note(s <= -10 ? "markserie" : "line", g);
    }
    void PlotArea(platform::Graphics &g, int64_t, bool) override { note("area", g); }
    void PlotBar(platform::Graphics &g, int64_t) override { note("bar", g); }
    void PlotScatter(platform::Graphics &g, int64_t) override { note("scatter", g); }
    void PlotTrend(platform::Graphics &g) override { note("trend", g); }
    void PlotPie(platform::Graphics &g) override { note("pie", g); }
    void PlotRadar(platform::Graphics &g, int64_t, bool) override { note("radar", g); }
    void PlotTreeMap(platform::Graphics &g, int64_t) override { note("treemap", g); }
    void DrawAxisRadar(platform::Graphics &g) override { note("axisradar", g); }
    void PaintAnimation1(platform::Graphics &g) override { note("animation", g); }
    void DrawHelpTag(platform::Graphics &g, int64_t x, int64_t y, int64_t, int64_t) override
    {
        // The position goes into the entry because the tests check where the tag is put as well as
        // that it is drawn. The size is left out.
        note(("helptag " + std::to_string(x) + "," + std::to_string(y)).c_str(), g);
    }

    // Gives an opened chart ready to paint. The locale is fixed before Open so that the expected
    // number texts, such as "2.5", do not depend on the machine. Tests of a single stage call that
    // stage directly after setting Plot by hand; Event_Paint would lay the plot out again.
    static std::unique_ptr<PaintProbe> Make(int64_t type, int64_t w = 400, int64_t h = 300)
    {
        auto p = std::make_unique<PaintProbe>();
        p->SetLocale(std::make_shared<platform::Locale>("en_US"));
        p->Open();
        p->SetType(type);
        p->SetControlSize(w, h);
        return p;
    }
};

// The texts in the order they were drawn, which the axis tests rely on: the first value label is
// the one at the start of the scale.
std::vector<std::string> texts(const RecordingGraphics &g, const std::string &context = {})
{
    std::vector<std::string> out;
    for (const auto &c : g.of("string", context))
        out.push_back(c.Text);
    return out;
}

TEST(ChartPaintLayout, PlotRectangleByTypeLegendAndTitles)
{
    // The numbers are for a control of 400 by 300. In the first case 22 is left free on both sides
    // (400 - 44 = 356), 32 above and 36 below (300 - 68 = 232). The other cases differ from it by
    // what they take or give back: 2 a side for the border, 10 above and 30 below for the legend,
    // 14 for the label line or a title, 40 for the range selector.
    struct Case
    {
        const char *name;
        int64_t type;
        int64_t legend;
        bool border;
        const char *categoryTitle;
        const char *valueTitle;
        int64_t left, top, width, height;
    } cases[] = {
        {"column, legend above", 100, 1, true, "", "", 22, 32, 356, 232},
        {"pie: no label line, square", 801, 1, true, "", "", 22, 32, 356, 246},
        {"no border", 100, 1, false, "", "", 20, 30, 360, 236},
        {"legend below", 100, 4, true, "", "", 22, 22, 356, 212},
        {"legend other", 100, 5, true, "", "", 22, 22, 356, 242},
        {"range selector", 700, 1, true, "", "", 22, 32, 356, 192},
        {"category title", 100, 1, true, "Month", "", 22, 32, 356, 218},
        {"bar: value title", 400, 1, true, "", "Amount", 22, 32, 356, 218},
        {"bar: category title takes nothing", 400, 1, true, "Month", "", 22, 32, 356, 232},
    };
    for (const Case &k : cases) {
        auto c = PaintProbe::Make(k.type);
        c->LegendPosition = ChartCore::Position(k.legend);
        c->Border = k.border;
        // Both titles are set in every case, mostly to empty text. The bar cases show that its
        // titles count the other way round: the value title costs 14 of the height and the
        // category title costs nothing.
        c->Axes[0]->Title = k.categoryTitle;
        c->Axes[1]->Title = k.valueTitle;
        c->SetMetrics();
        EXPECT_EQ(c->Plot->Left, k.left) << k.name;
        EXPECT_EQ(c->Plot->Top, k.top) << k.name;
        EXPECT_EQ(c->Plot->Width, k.width) << k.name;
        EXPECT_EQ(c->Plot->Height, k.height) << k.name;
    }
}

TEST(ChartPaintLayout, LegendColumnsTakeTheWidestEntryAndTreeMapsDropTheLegend)
{
    // A pie, whose plot is 356 wide before the legend takes its share. The wider entry, 84,
    // decides the column: on the right the plot shrinks to 272, on the left it also moves and
    // gives up 10 more for the gap, so it starts at 116 and is 262 wide.
    auto c = PaintProbe::Make(801);
    c->AddSerie(SerieOf({1}, "Alpha"));      // 11 + 3 + 35
    c->AddSerie(SerieOf({2}, "Beta gamma")); // 14 + 70 = 84
    // The layout has to cope with an axis that has no label style.
    c->Axes[0]->LabelStyle.reset();
    c->LegendPosition = ChartCore::PositionRight;
    c->SetMetrics();
    EXPECT_EQ(c->Plot->Width, 356 - 84);
    c->LegendPosition = ChartCore::PositionLeft;
    c->SetMetrics();
    EXPECT_EQ(c->Plot->Left, 22 + 84 + 10);
    EXPECT_EQ(c->Plot->Width, 356 - 84 - 10);
    c->SetType(1000);
    c->SetMetrics();
    // The layout writes the property itself, so after a tree map has been laid out the earlier
    // legend position is gone and does not come back with another chart type.
    EXPECT_EQ(c->LegendPosition, ChartCore::PositionNone);
}

// Runs the whole paint for each type and checks which routine was chosen and on which graphics.
// The clip of the types with axes is 5 wider than the plot (361 for 356), while pie, radar and
// tree map are clipped to the plot exactly. The trend chart gets the control's graphics unclipped.
TEST(ChartPaintPipeline, DispatchByTypeOnThePlotOrControlGraphics)
{
    struct Case
    {
        int64_t type;
        const char *plot; // empty: none
        const char *context;
    } cases[] = {
        {100, "column", "g/clip(22,32,361,232)"},
        {102, "column", "g/clip(22,32,361,232)"},
        {200, "line", "g/clip(22,32,361,232)"},
        {201, "line", "g/clip(22,32,361,232)"},
        {203, "spline", "g/clip(22,32,361,232)"},
        {204, "spline", "g/clip(22,32,361,232)"},
        {300, "area", "g/clip(22,32,361,232)"},
        {400, "bar", "g/clip(22,32,361,232)"},
        {500, "combo", "g/clip(22,32,361,232)"},
        {501, "", ""},
        {600, "scatter", "g/clip(22,32,361,232)"},
        {700, "trend", "g"},
        {801, "pie", "g/clip(22,32,356,246)"},
        {900, "radar", "g/clip(22,32,356,246)"},
        {1000, "treemap", "g/clip(22,22,356,256)"},
        {50, "", ""},
        {1100, "", ""},
    };
    for (const Case &k : cases) {
        auto c = PaintProbe::Make(k.type);
        RecordingGraphics g;
        c->Event_Paint(g);
        std::vector<std::string> plots;
        // A radar chart also notes its axis hook, which belongs to the axis stage. It is left out
        // so that exactly one plot entry can be demanded.
        for (const auto &p : c->plots)
            if (p.rfind("axisradar", 0) != 0)
                plots.push_back(p);
        if (*k.plot == 0) {
            EXPECT_TRUE(plots.empty()) << k.type;
        } else {
            ASSERT_EQ(plots.size(), 1u) << k.type;
            EXPECT_EQ(plots[0], std::string(k.plot) + "@" + k.context) << k.type;
        }
        // The border is the last thing drawn on the control, every time.
        const auto rects = g.of("rect", "g");
        // Asserted before back() is called, which must not be used on an empty list.
        ASSERT_FALSE(rects.empty()) << k.type;
        EXPECT_EQ(rects.back().Args, (std::vector<double>{0, 0, 400, 300})) << k.type;
        // The mask drops the top byte, so the test compares the colour and leaves the alpha open.
        EXPECT_EQ(rects.back().Color & 0xFFFFFF, 0x828790u) << k.type;
    }
}

// Frozen, or with no Plot object, the paint must return before its first call, so not even the
// background or border appears. The second half checks that a paint leaves nothing behind that
// alters the next one: two paints of an unchanged chart give the same transcript.
TEST(ChartPaintPipeline, FrozenOrWithoutPlotDrawsNothingAndTwoPaintsAgree)
{
    auto c = PaintProbe::Make(100);
    c->AddSerie(SerieOf({1, 5, 3}, "A"));
    c->Freeze = true;
    RecordingGraphics g;
    c->Event_Paint(g);
    EXPECT_TRUE(g.calls().empty());
    c->Freeze = false;
    c->Plot.reset();
    c->Event_Paint(g);
    EXPECT_TRUE(g.calls().empty());

    auto d = PaintProbe::Make(100);
    d->AddSerie(SerieOf({1, 5, 3}, "A"));
    d->Axes[0]->Label = {"x", "y", "z"};
    d->AddMark(2, "two", 0xFF0000, 3);
    // Two separate recorders, so that each transcript starts from nothing and the names given to
    // pictures can match.
    RecordingGraphics a, b;
    d->Event_Paint(a);
    d->Event_Paint(b);
    EXPECT_FALSE(a.calls().empty());
    EXPECT_EQ(a.Transcript(), b.Transcript());
}

TEST(ChartPaintPipeline, AnimationFramesAndSizeChanges)
{
    auto c = PaintProbe::Make(100);
    RecordingGraphics g;
    c->Event_Paint(g);
    EXPECT_EQ(c->LastSize, 400 * 300);
    // A picture kept for the range strip goes when either side changes.
    c->RangeBuffer = g.NewPicture(2, 2);
    // Turning 400 x 300 into 300 x 400 keeps the product at 120000, the number held in LastSize. A
    // check of that product alone would miss the change and keep a picture of the wrong shape.
    c->SetControlSize(300, 400);
    c->Event_Paint(g);
    EXPECT_FALSE(c->RangeBuffer);
    // From here a paint is an animation frame: it calls the animation hook on the control's
    // graphics in place of the column routine.
    c->Animate = true;
    c->AnimationInProgress = true;
    c->AnimInit = true;
    c->plots.clear();
    // A width that no layout would give serves as a marker: if it is still 1 after the paint,
    // SetMetrics did not run.
    c->Plot->Width = 1; // not laid out again during frames
    c->Event_Paint(g);
    EXPECT_EQ(c->plots, (std::vector<std::string>{"animation@g"}));
    EXPECT_EQ(c->Plot->Width, 1);
    // With AnimInit off, the frame lays the chart out first and then animates, so the marker width
    // is overwritten.
    c->AnimInit = false;
    c->plots.clear();
    c->Event_Paint(g);
    EXPECT_EQ(c->plots, (std::vector<std::string>{"animation@g"}));
    EXPECT_NE(c->Plot->Width, 1);
}

TEST(ChartPaintPipeline, HighlightsHelpTagAndFollowValuesStayInsideTheirPoints)
{
    auto c = PaintProbe::Make(200);
    auto s = SerieOf({1, 2, 3, 4, 5, 6}, "A");
    c->AddSerie(s);
    // With a precision of 3 the six values stand for fewer drawn points, so a highlight's value
    // index has to be divided by 3 and rounded before it can pick a point.
    c->Precision = 3;
    // Makes a data point of this series that carries just an index and a colour; the text and
    // value are not looked at here.
    auto point = [&](int64_t index) {
        auto p = std::make_shared<ChartDataPoint>(s, index, "", 0.0f);
        p->FillColor = 0x00FF00;
        return p;
    };
    // Two usable points, then the entries the paint has to pass over: an index past the end, a
    // negative one and a null pointer. Without those guards the lookup in mPts would run out of
    // bounds.
    c->HighlightPoints = {point(5), point(4), point(9), point(-1), nullptr};
    RecordingGraphics g;
    // Paint once to lay out, then fill the points the plot would have drawn.
    c->Event_Paint(g);
    // The plot routine is overridden and fills in no points, so they are put in by hand, in
    // coordinates relative to the plot.
    s->mPts = {{0, 10}, {30, 20}, {60, 30}};
    g.calls().clear();
    c->Event_Paint(g);
    auto ovals = g.of("filloval");
    ASSERT_EQ(ovals.size(), 2u);
    // Index 5 / 3 rounds to point 2, index 4 / 3 to point 1; 9 and -1 are skipped.
    EXPECT_EQ(ovals[0].Args[0], std::round(60 - 4.5 + 0.5));
    // A marker of 9 pixels around x 30 starts at 30 - 4.5 + 0.5 = 26; the one around 60 starts at
    // 56.
    EXPECT_EQ(ovals[1].Args[0], std::round(30 - 4.5 + 0.5));
    EXPECT_EQ(ovals[0].Color, 0x00FF00u);

    c->ShowHelpTag = true;
    c->HelpTagVisible = true;
    c->HelpTag2->Visible = true; // the bubble is drawn once the timer has shown it
    // The values -1 and 3 lie just outside the three points and must draw no tag. The valid one
    // comes last so that the checks after the loop see its entry. An invalid value must also leave
    // HelpTagVisible on.
    for (int64_t value : {-1, 3, 1}) {
        c->HelpTag2->Serie = 0;
        c->HelpTag2->Value = value;
        c->plots.clear();
        c->Event_Paint(g);
        int tags = 0;
        for (const auto &p : c->plots)
            tags += p.rfind("helptag", 0) == 0;
        EXPECT_EQ(tags, value == 1 ? 1 : 0) << value;
    }
    EXPECT_TRUE(c->HelpTagVisible);
    // Value 1 picks the second point, (30, 20), as it stands, without a division by the precision.
    // The tag is drawn on the control's graphics, so the plot's left and top are added.
    EXPECT_EQ(c->plots.back(), "helptag " + std::to_string(c->Plot->Left + 30) + "," +
                                   std::to_string(c->Plot->Top + 20) + "@g");

    c->ShowHelpTag = false;
    c->FollowValues = true;
    // Following all series draws a line through the point's category instead of a marker. Its x is
    // counted in category widths from the plot's left edge, so it does not need the drawn points.
    c->FollowAllSeries = true;
    c->LastDataPoint = point(2);
    g.calls().clear();
    c->Event_Paint(g);
    const auto lines = g.of("line", "g");
    ASSERT_FALSE(lines.empty());
    const double x = double(c->Plot->Left) + c->Axes[0]->UnitWidth * 2;
    EXPECT_DOUBLE_EQ(lines.back().Args[0], x);
    EXPECT_EQ(lines.back().PenWidth, 2);
    c->FollowAllSeries = false;
    c->LastDataPoint = point(7);
    g.calls().clear();
    c->Event_Paint(g); // index beyond the drawn points: skipped, no throw
    c->LastDataPoint = point(0);
    // The earlier calls are cleared and the count is limited to context "g" because the two
    // highlights are still set. Their ovals are drawn on the clipped graphics and would otherwise
    // be counted with the follow marker.
    g.calls().clear();
    c->Event_Paint(g);
    EXPECT_EQ(g.of("filloval", "g").size(), 1u);
}

// A chart with a hand-set scale, for the axis stages alone.
std::unique_ptr<PaintProbe> axisChart(int64_t type, double min, float major, double uw,
                                      int64_t left = 40, int64_t width = 600, int64_t height = 300)
{
    auto c = PaintProbe::Make(type, 700, 400);
    // Plot is overwritten after the set-up and DrawAxis is called directly, so these numbers stay
    // in force. The axis stage clips to the control's full width from the plot's top down, hence
    // "g/clip(0,30,700,370)", and y counts from the plot's top: with a height of 300 the bottom
    // row is 300.
    c->Plot->Left = left;
    c->Plot->Top = 30;
    c->Plot->Width = width;
    c->Plot->Height = height;
    c->Axes[1]->SetMinimumScale(min);
    c->Axes[1]->SetMajorUnit(major);
    // UnitWidth is the number of pixels one major unit takes, not the width of a single value.
    c->Axes[1]->UnitWidth = uw;
    return c;
}

TEST(ChartPaintAxis, ZeroLineAndStartValue)
{
    // BaseDrawY is the row of the value zero. With a minimum of -25 and a unit of 10 the scale
    // starts at -30, so zero lies three units of 30 pixels up: 300 - 90 = 210. A start of -1 in
    // half units of 20 pixels gives 300 - 40 = 260. A scale starting above zero keeps the line at
    // the bottom, 300.
    struct Case
    {
        double min;
        float major;
        double uw;
        int64_t baseDrawY;
        const char *firstLabel;
    } cases[] = {
        {-25, 10, 30, 210, "-30"},
        {5, 10, 30, 300, "5"},
        {-1.25, 0.5f, 20, 260, "-1"},
        {-3, 0, 30, 300, "-3"}, // no unit: the zero line stays at the bottom
    };
    for (const Case &k : cases) {
        auto c = axisChart(100, k.min, k.major, k.uw);
        c->Axes[1]->SetMaximumScale(10);
        RecordingGraphics g(700, 400);
        c->DrawAxis(g);
        EXPECT_EQ(c->BaseDrawY, k.baseDrawY) << k.min;
        const auto labels = texts(g, "g/clip(0,30,700,370)");
        // The list is checked first because labels[0] would read past an empty one.
        ASSERT_FALSE(labels.empty()) << k.min;
        EXPECT_EQ(labels[0], k.firstLabel) << k.min;
    }
    // The category axis line lies on the zero row.
    auto c = axisChart(100, -25, 10, 30);
    c->Axes[1]->SetMaximumScale(40);
    RecordingGraphics g(700, 400);
    c->DrawAxis(g);
    const auto lines = g.of("line", "g/clip(0,30,700,370)");
    ASSERT_FALSE(lines.empty());
    // The line runs the full plot width, 40 to 40 + 600, on row 210 and not along the bottom.
    EXPECT_EQ(lines[0].Args, (std::vector<double>{40, 210, 640, 210}));
}

TEST(ChartPaintAxis, CategoryTicksAndCentredLabels)
{
    auto c = axisChart(100, 0, 10, 60);
    c->Axes[1]->SetMaximumScale(50);
    // Ticks then stand on the borders between categories and a label is centred within its
    // category: ticks at 40, 90, 140 and centres 25 further right at 65, 115, 165.
    c->CrossesBetweenTickMarks = true;
    c->Axes[0]->UnitWidth = 50;
    for (int i = 0; i < 12; ++i)
        c->Labels.push_back("m" + std::to_string(10 + i)); // three characters: 21 px
    RecordingGraphics g(700, 400);
    c->DrawAxis(g);
    // A tick is recognised as a vertical line reaching 3 pixels either side of the bottom row, 297
    // to 303. This keeps the axis lines out of the count.
    std::vector<double> ticks, centres;
    for (const auto &l : g.of("line", "g/clip(0,30,700,370)"))
        if (l.Args[0] == l.Args[2] && l.Args[1] == 297 && l.Args[3] == 303)
            ticks.push_back(l.Args[0]);
    // A string is recorded with its left edge, so half the label width, 10, is added to get the
    // centre. The leading "m" tells category labels from value labels.
    for (const auto &s : g.of("string", "g/clip(0,30,700,370)"))
        if (s.Text[0] == 'm')
            centres.push_back(s.Args[0] + 10); // 21 div 2
    std::vector<double> wantTicks, wantCentres;
    for (int i = 0; i < 12; ++i) {
        wantTicks.push_back(40 + 50 * i);
        wantCentres.push_back(65 + 50 * i);
    }
    EXPECT_EQ(ticks, wantTicks);
    EXPECT_EQ(centres, wantCentres);
}

TEST(ChartPaintAxis, CategoryUnitBelowOneAndIntervalZeroCountAsOne)
{
    auto c = axisChart(100, 0, 10, 60);
    c->Axes[1]->SetMaximumScale(50);
    c->Axes[0]->UnitWidth = 50;
    // Cut to a whole number 0.4 would be 0, and a loop stepping by 0 would never get past the
    // first category. Both this unit and the label interval of 0 have to act as 1, which gives
    // three ticks and one "b".
    c->Axes[0]->SetMajorUnit(0.4f);
    c->Axes[0]->SetLabelInterval(0);
    c->Labels = {"a", "b", "c"};
    RecordingGraphics g(700, 400);
    c->DrawAxis(g);
    int ticks = 0;
    for (const auto &l : g.of("line", "g/clip(0,30,700,370)"))
        ticks += l.Args[0] == l.Args[2] && l.Args[1] == 297;
    EXPECT_EQ(ticks, 3);
    const auto labels = texts(g, "g/clip(0,30,700,370)");
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "b"), 1);
}

TEST(ChartPaintAxis, LongRangeLabelsStandApartAndTicksFollowThem)
{
    // The daily balance over 17 years as its panel sets it up: a day label
    // every 100th category at least, at several widths. Each label of 10
    // characters is 70 pixels wide.
    std::vector<platform::ChartValue> days, values;
    // Setting the day one past the month's end rolls over into the next month. SQL dates have the
    // year first and fixed widths, so comparing them as text orders them by time.
    for (platform::Date d(2007, 1, 1); d.SQLDate() <= "2024-12-31"; d.SetDay(d.Day() + 1)) {
        days.emplace_back(d.SQLDate());
        values.emplace_back(1000.0 + double(days.size() % 400));
    }
    // The interval of 100 is too tight at each of these widths: there are 6575 days, so 100 of
    // them span about 6 pixels at a width of 400 and about 36 at 2400, against labels of 70. The
    // axis has to widen the step by itself.
    for (int64_t width : {400, 754, 1384, 2400}) {
        // A plain ChartProbe, without the recording overrides above, so the area plot really runs
        // here.
        auto c = ChartProbe::Opened();
        c->SetType(300);
        c->CrossesBetweenTickMarks = false;
        auto serie = std::make_shared<ChartSerie>();
        serie->Values = values;
        c->AddSerie(serie);
        c->Axes[0]->Label = days;
        c->Axes[0]->LabelStyle->Format = "M\n?yyyy";
        c->Axes[0]->SetLabelInterval(100);
        c->SetControlSize(width, 400);
        RecordingGraphics g(width, 400);
        c->Event_Paint(g);
        const ChartPlot &plot = *c->Plot;
        // The same axis clip as elsewhere, built from the plot's top because the layout is left to
        // the paint.
        const std::string axis = "g/clip(0," + std::to_string(plot.Top) + "," +
                                 std::to_string(width) + "," + std::to_string(400 - plot.Top) + ")";
        // Left and right edge of each day label. Strings below the plot with 10 characters are
        // taken, which leaves out the value labels and the legend.
        std::vector<std::pair<double, double>> boxes;
        for (const auto &call : g.of("string", axis))
            if (call.Args[1] > double(plot.Height) && call.Text.size() == 10)
                boxes.push_back({call.Args[0], call.Args[0] + 70});
        // With fewer than two labels the spacing loop would have nothing to compare and would pass
        // without proving anything.
        ASSERT_GE(boxes.size(), 2u) << width;
        for (size_t i = 1; i < boxes.size(); ++i)
            EXPECT_GE(boxes[i].first, boxes[i - 1].second + 2) << width << ": label " << i;
        EXPECT_GE(boxes.front().first, 2) << width;
        EXPECT_LE(boxes.back().second, double(width) - 2) << width;
        std::vector<double> ticks;
        for (const auto &l : g.of("line", axis))
            if (l.Args[0] == l.Args[2] && l.Args[1] == double(plot.Height) - 3)
                ticks.push_back(l.Args[0]);
        // Ticks have to thin out along with the labels. One more than the number of labels is
        // allowed.
        EXPECT_LE(ticks.size(), boxes.size() + 1) << width;
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_GE(ticks[i] - ticks[i - 1], 3) << width;
    }
}

// The axis is drawn on a graphics clipped at the plot's top, where a label on the top row would be
// cut, so that label goes to the control's graphics instead. From 0 to 100 in steps of 20 at 60
// pixels, 100 lands 300 pixels up, exactly on the top row.
TEST(ChartPaintAxis, ValueLabelsByUnitTypeAndScale)
{
    // The expected texts also fix the number format: tenths print as "0.3" although the unit is a
    // float, and the stacked type adds a percent sign except to zero. On the logarithmic scale 1
    // to 4 stand for 1, 10, 100 and 1000.
    struct Case
    {
        const char *name;
        int64_t type;
        double min, max;
        float major;
        double uw;
        bool log;
        std::vector<std::string> clipped; // on the axis graphics
        std::vector<std::string> topmost; // on the control graphics
    } cases[] = {
        {"0 to 100", 100, 0, 100, 20, 60, false, {"0", "20", "40", "60", "80"}, {"100"}},
        {"100 % stacked", 102, 0, 100, 20, 60, false, {"0", "20%", "40%", "60%", "80%"}, {"100%"}},
        {"owner's 2.5", 100, 0, 5, 2.5f, 100, false, {"0", "2.5", "5"}, {"7.5"}},
        {"tenths", 100, 0, 0.3, 0.1f, 100, false, {"0", "0.1", "0.2"}, {"0.3"}},
        {"negative", 100, -30, 20, 20, 60, false, {"-40", "-20", "0", "20", "40"}, {}},
        {"log", 200, 1, 4, 1, 100, true, {"1", "10", "100"}, {"1000"}},
    };
    for (const Case &k : cases) {
        auto c = axisChart(k.type, k.min, k.major, k.uw);
        c->Axes[1]->SetMaximumScale(k.max);
        c->Axes[1]->LogarithmicScale = k.log;
        // Without the category axis, the strings found are value labels alone.
        c->Axes[0]->Visible = false;
        RecordingGraphics g(700, 400);
        c->DrawAxis(g);
        EXPECT_EQ(texts(g, "g/clip(0,30,700,370)"), k.clipped) << k.name;
        EXPECT_EQ(texts(g, "g"), k.topmost) << k.name;
    }
}

TEST(ChartPaintAxis, ValueLineOverhangGridZonesAndBoundedLoops)
{
    auto c = axisChart(100, -30, 20, 60);
    c->Axes[1]->SetMaximumScale(20);
    c->Axes[1]->AxeLine->Width = 3;
    // A colour used by nothing else in this chart, so that grid lines can be picked out of the
    // recorded lines.
    c->Axes[1]->MajorGridLine = std::make_shared<ChartLine>(0xDDDDDD, 1, 1);
    c->Axes[1]->AddZone(20, 40, 0x00FF00);
    c->Axes[0]->Visible = false;
    RecordingGraphics g(700, 400);
    c->DrawAxis(g);
    const std::string ag = "g/clip(0,30,700,370)";
    const auto lines = g.of("line", ag);
    ASSERT_FALSE(lines.empty());
    // A pen of 3 hangs right: the line starts at x + 1 - 3.
    EXPECT_EQ(lines[0].Args, (std::vector<double>{38, 0, 38, 300}));
    EXPECT_EQ(lines[0].PenWidth, 3);
    // Grid lines at every tick but the zero line, 300 - 40 * 60 / 20 = 180.
    EXPECT_EQ(c->BaseDrawY, 180);
    int grid = 0;
    for (const auto &l : lines)
        if (l.Color == 0xDDDDDD) {
            ++grid;
            EXPECT_NE(l.Args[1], 180);
        }
    // The ticks are -40, -20, 0, 20 and 40; leaving out zero makes four.
    EXPECT_EQ(grid, 4);
    // Zone 20..40 from start -40 at 3 px a unit: top ceil(300 - 80 * 3), 59 high.
    const auto fills = g.of("fillrect", ag);
    ASSERT_EQ(fills.size(), 1u);
    // The fill stays inside the frame: it starts one pixel right of the axis at 41 and is 598 wide
    // for a plot of 600.
    EXPECT_EQ(fills[0].Args, (std::vector<double>{41, 60, 598, 59}));

    // A unit lost in truncation with no width to climb still ends.
    auto d = axisChart(100, 0, 0.5f, 0);
    // Half units up to a billion would take two billion steps, and with a unit width of 0 the row
    // never reaches the top to stop the loop. The small count of strings shows that the loop has a
    // bound of its own.
    d->Axes[1]->SetMaximumScale(1e9);
    RecordingGraphics h(700, 400);
    d->DrawAxis(h);
    EXPECT_LE(h.of("string").size(), 4u);
}

TEST(ChartPaintAxis, SecondaryAxisStartsAndRadarHandOff)
{
    // A negative minimum goes down to a multiple of the unit, -3.5 to -4 in steps of 2. A positive
    // one is merely cut to a whole number, 3.7 to 3.
    struct Case
    {
        double min;
        float major;
        const char *first;
    } cases[] = {{-3.5, 2, "-4"}, {3.7, 2, "3"}};
    for (const Case &k : cases) {
        auto c = axisChart(100, 0, 10, 60);
        c->Axes[1]->SetMaximumScale(50);
        auto second = std::make_shared<ChartAxis>();
        second->SetMinimumScale(k.min);
        second->SetMaximumScale(10);
        second->SetMajorUnit(k.major);
        second->UnitWidth = 30;
        // The third entry in Axes, after the category and value axes, is the secondary value axis.
        c->Axes.push_back(second);
        RecordingGraphics g(700, 400);
        c->DrawAxis(g);
        // Its labels start 7 pixels beyond the plot's last column, 40 + 600 - 1 + 7 = 646, which
        // sets them apart from the primary labels on the left.
        std::vector<std::string> right;
        for (const auto &s : g.of("string", "g/clip(0,30,700,370)"))
            if (s.Args[0] == 40 + 600 - 1 + 7)
                right.push_back(s.Text);
        ASSERT_FALSE(right.empty()) << k.min;
        EXPECT_EQ(right[0], k.first) << k.min;
    }
    // These types have no straight axes. Pie and tree map leave DrawAxis without a trace, and the
    // radar type passes the work on to its own hook, seen as the one entry in plots.
    for (int64_t type : {801, 900, 1000}) {
        auto c = PaintProbe::Make(type);
        RecordingGraphics g;
        c->DrawAxis(g);
        EXPECT_TRUE(g.calls().empty()) << type;
        EXPECT_EQ(c->plots.size(), type == 900 ? 1u : 0u) << type;
    }
}

TEST(ChartPaintLegend, EntryPositions)
{
    // Positions follow from the plot set below, 40, 30, 500 by 200. A row above stands 10 over the
    // plot's top, at 20; a column on the right starts 10 past its edge, at 550. Within a row the
    // next entry follows after the text (7), a gap (10) and its own key (14): 54, then 85.
    struct Case
    {
        const char *name;
        int64_t type;
        int64_t position;
        const char *title;
        std::vector<std::vector<double>> at; // x, y of each entry's text
        // Drawing can change the property: on a column chart position 4 is turned into 1 and the
        // entries appear above, while a pie keeps 4.
        int64_t positionAfter;
    } cases[] = {
        // Title "Saldo": 5 characters of 7 px at size 14, then 10 px; a box key is 11 + 3.
        {"row above after the title",
         100,
         1,
         "Saldo",
         {{40 + 35 + 10 + 14, 20}, {40 + 35 + 10 + 14 + 7 + 10 + 14, 20}},
         1},
        {"row above", 100, 1, "", {{40 + 14, 20}, {40 + 14 + 7 + 10 + 14, 20}}, 1},
        {"column right", 100, 3, "", {{550 + 14, 40}, {550 + 14, 54}}, 3},
        {"column left", 100, 2, "", {{10 + 14, 40}, {10 + 14, 54}}, 2},
        {"below becomes above", 100, 4, "", {{40 + 14, 20}, {40 + 14 + 7 + 10 + 14, 20}}, 1},
        {"row below a pie", 801, 4, "", {{40 + 14, 205}, {40 + 14 + 7 + 10 + 14, 205}}, 4},
        {"column below", 100, 5, "", {{40 + 14, 205}, {40 + 14, 221}}, 5},
    };
    for (const Case &k : cases) {
        auto c = PaintProbe::Make(k.type, 700, 400);
        c->Title = k.title;
        c->LegendPosition = ChartCore::Position(k.position);
        // Set after Make and used directly by DrawLegend, which does not lay the chart out.
        c->Plot->Left = 40, c->Plot->Top = 30, c->Plot->Width = 500, c->Plot->Height = 200;
        c->AddSerie(SerieOf({1}, "A"));
        c->AddSerie(SerieOf({2}, "B"));
        RecordingGraphics g(700, 400);
        c->DrawLegend(g);
        // The title is a string too, so the entries are picked by their names.
        std::vector<std::vector<double>> at;
        for (const auto &s : g.of("string"))
            if (s.Text == "A" || s.Text == "B")
                at.push_back({s.Args[0], s.Args[1]});
        EXPECT_EQ(at, k.at) << k.name;
        EXPECT_EQ(c->LegendPosition, k.positionAfter) << k.name;
    }
    // A scatter chart leaves line series out; tree maps draw nothing.
    auto c = PaintProbe::Make(600, 700, 400);
    c->AddSerie(SerieOf({1}, "A"));
    c->AddSerie(SerieOf({2}, "B"));
    // The series' own type counts here, not the chart's: a line series within a scatter chart gets
    // no entry.
    c->Series[0]->Type = 200;
    RecordingGraphics g(700, 400);
    c->DrawLegend(g);
    EXPECT_EQ(texts(g), (std::vector<std::string>{"B"}));
    auto t = PaintProbe::Make(1000);
    // The title is set to show that a tree map draws neither entries nor title.
    t->Title = "T";
    RecordingGraphics h;
    t->DrawLegend(h);
    EXPECT_TRUE(h.calls().empty());
}

TEST(ChartPaintLegend, BoxKeysByFillType)
{
    // The key is as high as the text ascent, 11, and stands on the baseline.
    struct KeyProbe : FillPictureProbe
    {
        using ChartCore::DrawLegendMarker;
    };
    struct Case
    {
        const char *name;
        int64_t fillType;
        // What the owner does when asked for a picture fill: whether it answers at all, takes the
        // key's picture away, or puts another one in its place.
        bool handler, drop, replace;
        std::vector<int64_t> handed;             // widths of the pictures the owner got
        size_t keys;                             // key pictures drawn
        std::vector<std::vector<double>> images; // owner pictures drawn into the key
        ChartColor fill;                         // the key's own fill, or kChartNoColor
    } cases[] = {
        {"plain colour", 1, false, false, false, {}, 1, {}, 0x3366CC},
        {"another fill type: the default marker colour",
         2,
         false,
         false,
         false,
         {},
         1,
         {},
         0x00AA00},
        {"picture, no handler: an empty key", 3, false, false, false, {}, 1, {}, kChartNoColor},
        {"picture: the owner paints into the key's picture",
         3,
         true,
         false,
         false,
         {11},
         1,
         {{0, 0, 11, 11}},
         kChartNoColor},
        {"picture: the owner puts another in its place",
         3,
         true,
         false,
         true,
         {11},
         1,
         {{0, 0, 5, 5}},
         kChartNoColor},
        {"picture: the owner takes it away: no key",
         3,
         true,
         true,
         false,
         {11},
         0,
         {},
         kChartNoColor},
    };
    for (const Case &c : cases) {
        KeyProbe p;
        p.SetType(100);
        // The default marker colour is read from the legend object, and the second case depends on
        // it.
        p.Legend = std::make_shared<ChartLabel>();
        p.Legend->DefaultMarkerColor = 0x00AA00;
        p.handler = c.handler;
        p.dropPicture = c.drop;
        p.replacePicture = c.replace;
        p.AddSerie(SerieOf({1}, "A"));
        p.Series[0]->FillColor = 0x3366CC;
        p.Series[0]->FillType = c.fillType;
        RecordingGraphics g;
        // The routine takes the position by reference and moves it on to where the entry's text
        // begins.
        int64_t x = 40;
        p.DrawLegendMarker(g, x, 20, 0, "A");
        // The position advances by the key and its gap, 40 + 11 + 3, even in the case where the
        // owner takes the picture away, so the texts stay aligned.
        EXPECT_EQ(x, 54) << c.name;
        EXPECT_EQ(p.handedWidths, c.handed) << c.name;
        const auto keys = g.of("picture", "g");
        ASSERT_EQ(keys.size(), c.keys) << c.name;
        if (c.keys) {
            // The y passed in is the baseline, 20, so a key of 11 starts at 20 - 11 = 9.
            EXPECT_EQ(keys[0].Args, (std::vector<double>{40, 9, 11, 11})) << c.name;
        }
        EXPECT_EQ(ArgsOf(g, "image", "picture1"), c.images) << c.name;
        const auto fills = g.of("fillrect", "picture1");
        // kChartNoColor in the table means that no fill may be found in the key's picture.
        ASSERT_EQ(fills.size(), c.fill == kChartNoColor ? 0u : 1u) << c.name;
        if (!fills.empty()) {
            EXPECT_EQ(fills[0].Color, c.fill) << c.name;
        }
    }
}

TEST(ChartPaintMarks, RowsByValueAxisRule)
{
    // The linear cases have 40 pixels for a unit of 10, so 4 a value: 25 lies 100 above the zero
    // row at 200, and 26.3 lies 105.2 above it, which rounds to row 95. On the logarithmic scale a
    // power of ten takes 4 pixels and the scale begins at 1, so 100 lies two steps up. Zero and
    // negative values have no logarithm and draw nothing.
    struct Case
    {
        const char *name;
        double min;
        bool log;
        double value;
        int64_t width;
        int64_t baseDrawY;
        double row; // -1: not drawn
    } cases[] = {
        {"25", 0, false, 25, 1, 200, 100},
        {"26.3", 0, false, 26.3, 1, 200, 95},
        {"zero row below -25", -25, false, 0, 1, 210, 210},
        {"width 3 starts a row higher", 0, false, 25, 3, 200, 99},
        {"log 100", 1, true, 100, 1, 200, 200 - 8},
        {"log of 0", 1, true, 0, 1, 200, -1},
        {"log of -5", 1, true, -5, 1, 200, -1},
    };
    for (const Case &k : cases) {
        auto c = PaintProbe::Make(200);
        c->Plot->Width = 300;
        c->Plot->Height = 250;
        c->Axes[1]->SetMinimumScale(k.min);
        c->Axes[1]->SetMajorUnit(k.log ? 1 : 10);
        c->Axes[1]->UnitWidth = k.log ? 4 : 40;
        c->Axes[1]->LogarithmicScale = k.log;
        // The mark stage takes the zero row from here. DrawAxis normally sets it, so a mark drawn
        // before the axis would use an old row.
        c->BaseDrawY = k.baseDrawY;
        c->AddMark(k.value, "", 0xFF0000, k.width);
        RecordingGraphics g;
        c->DrawMark(g);
        const auto lines = g.of("line"), spans = g.of("span");
        if (k.row < 0) {
            EXPECT_TRUE(lines.empty() && spans.empty()) << k.name;
        } else if (k.width == 1) {
            ASSERT_EQ(lines.size(), 1u) << k.name;
            EXPECT_EQ(lines[0].Args[1], k.row) << k.name;
        } else {
            ASSERT_FALSE(spans.empty()) << k.name;
            EXPECT_EQ(spans[0].Args[1], k.row) << k.name;
        }
    }
    auto c = PaintProbe::Make(200);
    // The row is found by dividing by the major unit, so with a unit of 0 the stage has to stop
    // before drawing anything.
    c->Axes[1]->SetMajorUnit(0);
    c->AddMark(5, "x", 0xFF0000, 1);
    RecordingGraphics g;
    c->DrawMark(g);
    EXPECT_TRUE(g.calls().empty());
}

TEST(ChartPaintMarks, LabelSideDerivedSeriesAndRadialTypes)
{
    auto c = PaintProbe::Make(200);
    // Rows are counted from the plot's top: 45 gives 200 - 180 = 20 although Top is 32. A label
    // sits over its line where there is room and under it when the line is close to the top.
    c->Plot->Top = 32, c->Plot->Width = 300, c->Plot->Height = 200;
    c->Axes[1]->SetMinimumScale(0), c->Axes[1]->SetMajorUnit(10), c->Axes[1]->UnitWidth = 40;
    c->BaseDrawY = 200;
    c->AddMark(45, "top", 0xFF0000, 1); // y 20: under the line
    c->AddMark(1, "low", 0x0000FF, 1);  // y 196: over it
    c->MarkSeries = {SerieOf({1}), SerieOf({2})};
    // Just the second of the two derived series is flagged as a mark line, so one plot entry is
    // expected and not two.
    c->MarkSeries[1]->MarkLine = true;
    c->Precision = 4;
    RecordingGraphics g;
    c->DrawMark(g);
    const auto s = g.of("string");
    ASSERT_EQ(s.size(), 2u);
    // The text ends 5 pixels before the plot's right edge: 300 - 5 - 21 = 274. Under the line the
    // baseline is one pixel plus the ascent lower, 32; over it, a full line height is taken off
    // before the ascent is added, 196 - 14 + 11 = 193.
    EXPECT_EQ(s[0].Args, (std::vector<double>{300 - 5 - 21, 20 + 11 + 1, 0, 0}));
    EXPECT_EQ(s[1].Args[1], 196 - 14 + 11);
    EXPECT_EQ(s[0].Color, 0xFF0000u);
    EXPECT_EQ(c->plots, (std::vector<std::string>{"markserie@g"}));
    // The chart's precision must have its old value after the derived series are drawn, or later
    // stages would map value indexes to the wrong points.
    EXPECT_EQ(c->Precision, 4);
    c->SetType(801);
    c->plots.clear();
    RecordingGraphics h;
    c->DrawMark(h);
    EXPECT_TRUE(h.calls().empty() && c->plots.empty());
}

TEST(ChartPaintLabels, ClampsAlignAndTreeMapFit)
{
    // The value 7 is one character with the format "0", so 7 pixels. Centred on 100 it starts at
    // 100 - 3 = 97. Six characters around x 3 would start at -18 and are moved to 2; a y of 3 is
    // moved down to 12 so that the text stays on the control. On tree maps maxWidth and maxY are
    // limits: a text of 14 does not fit into 15, and a y of 50 is below a limit of 40.
    struct Case
    {
        const char *name;
        int64_t type;
        int64_t x, y, maxWidth, maxY, align;
        const char *format;
        bool drawn;
        double textX, textY;
    } cases[] = {
        {"top clamp", 100, 100, 3, 0, 0, 0, "0", true, 97, 12},
        {"left clamp", 100, 3, 50, 0, 0, 0, "000000", true, 2, 50},
        {"ends at x", 100, 100, 50, 0, 0, 2, "0", true, 93, 50},
        {"begins at x", 100, 100, 50, 0, 0, 3, "0", true, 100, 50},
        {"tree map too narrow", 1000, 10, 20, 15, 100, 0, "00", false, 0, 0},
        {"tree map too low", 1000, 10, 50, 100, 40, 0, "0", false, 0, 0},
        {"tree map fits", 1000, 10, 20, 100, 100, 0, "0", true, 7, 20},
    };
    for (const Case &k : cases) {
        auto c = PaintProbe::Make(k.type);
        c->setDataLabel("System", 10, 0x112233, false, 0, k.format, true, 0x445566);
        auto s = SerieOf({1}, "T");
        RecordingGraphics g;
        c->DrawDataLabel(g, *s, 7, k.x, k.y, k.maxWidth, k.maxY, false, k.align);
        const auto strings = g.of("string");
        if (!k.drawn) {
            EXPECT_TRUE(strings.empty()) << k.name;
            continue;
        }
        ASSERT_EQ(strings.size(), 1u) << k.name;
        EXPECT_EQ(strings[0].Args[0], k.textX) << k.name;
        EXPECT_EQ(strings[0].Args[1], k.textY) << k.name;
        EXPECT_EQ(strings[0].Color, 0x112233u) << k.name;
        // Tree map labels are drawn condensed, the other types' are not.
        EXPECT_EQ(strings[0].Args[3], k.type == 1000 ? 1 : 0) << k.name; // condensed
        const auto box = g.of("fillrect");
        ASSERT_EQ(box.size(), 1u) << k.name;
        // The box behind the text reaches further left than the text, and after the clamp it still
        // has to begin on the control.
        EXPECT_GE(box[0].Args[0], 0) << k.name;
    }
    // Black draws all in black; no label while animating or without a style.
    auto c = PaintProbe::Make(100);
    // The colours in the style are not black, so a zero colour in the recorded calls can come from
    // the black argument alone.
    c->setDataLabel("System", 10, 0x112233, true, 0x998877, "0", true, 0x445566);
    RecordingGraphics g;
    c->DrawDataLabel(g, *SerieOf({1}), 5, 50, 50, 0, 0, true, 0);
    ASSERT_EQ(g.calls().size(), 6u);
    for (const auto &call : g.calls())
        EXPECT_EQ(call.Color, 0u);
    c->DataLabel.reset();
    // Without a label style there is nothing to format with, and the call has to return quietly.
    RecordingGraphics h;
    c->DrawDataLabel(h, *SerieOf({1}), 5, 50, 50, 0, 0, false, 0);
    EXPECT_TRUE(h.calls().empty());
}

TEST(ChartPaintMarkers, ShapesColoursAndSmallRoutines)
{
    // The marker is centred on the point: 9 pixels around 100 start at 96, 10 pixels at 95. A
    // colour passed in goes before the series' fill colour, which is used when kChartNoColor is
    // passed.
    auto c = PaintProbe::Make(100);
    auto s = SerieOf({1});
    s->FillColor = 0x336699;
    RecordingGraphics g;
    s->MarkerType = 1;
    c->DrawMarker(g, *s, 100, 50, false, false, kChartNoColor);
    s->MarkerType = 2;
    c->DrawMarker(g, *s, 100, 50, false, false, 0x00FF00);
    s->MarkerSize = 10;
    c->DrawMarker(g, *s, 100, 50, false, false, 0x00FF00);
    // Type 0 is no marker: it adds no fourth call and leaves the pen colour of the graphics as it
    // was.
    s->MarkerType = 0;
    g.ForeColor = 0xABCDEF;
    c->DrawMarker(g, *s, 100, 50, false, false, kChartNoColor);
    EXPECT_EQ(g.ForeColor, 0xABCDEFu);
    ASSERT_EQ(g.calls().size(), 3u);
    EXPECT_EQ(g.calls()[0].Str(), "g filloval 96 46 9 9 #336699 p1x1");
    EXPECT_EQ(g.calls()[1].Str(), "g fillrect 96 46 9 9 #00FF00 p1x1");
    EXPECT_EQ(g.calls()[2].Str(), "g fillrect 95 45 10 10 #00FF00 p1x1");

    // The percentage becomes the top byte, cut and not rounded: 50 % of 255 is 127, 0x7F. A colour
    // that already has an alpha keeps it unless the last argument forces the new one.
    EXPECT_EQ(c->AlphaColor(0x123456, 50, false), 0x7F123456u);
    EXPECT_EQ(c->AlphaColor(0x28123456, 90, false), 0x28123456u);
    EXPECT_EQ(c->AlphaColor(0x28123456, 0, true), 0x00123456u);
    EXPECT_EQ(c->AlphaColor(0x123456, 250, false), 0xFF123456u); // clamped to 100
    EXPECT_EQ(c->AlphaColor(0x123456, -5, false), 0x00123456u);

    RecordingGraphics t;
    // Blanks at the ends are trimmed before measuring, so "abc" is 21 wide and starts at 100 - 10
    // = 90. Line breaks split the text into rows 14 apart, and an empty row still takes its
    // height: 60, 74, 88.
    c->DrawStringCenter(t, "  abc  ", 100, 40);
    c->DrawStringCenter(t, "ab\n\ncd", 100, 60);
    EXPECT_EQ(t.Transcript(), "g string 90 40 0 0 \"abc\" #000000 p1x1\n"
                              "g string 93 60 0 0 \"ab\" #000000 p1x1\n"
                              "g string 100 74 0 0 #000000 p1x1\n"
                              "g string 93 88 0 0 \"cd\" #000000 p1x1\n");
}

TEST(ChartPaintBackground, KindsAndTheKeptPicture)
{
    auto c = PaintProbe::Make(100, 300, 200);
    // The scale fills the plot exactly: five units of 40 make 200.
    c->Plot->Left = 20, c->Plot->Top = 0, c->Plot->Width = 260, c->Plot->Height = 200;
    c->Axes[1]->SetMinimumScale(0), c->Axes[1]->SetMaximumScale(100);
    c->Axes[1]->SetMajorUnit(20), c->Axes[1]->UnitWidth = 40;
    c->BackgroundType = 3;
    c->BackgroundColor = {0xEEEEEE, 0xDDDDDD};
    RecordingGraphics g(300, 200);
    // The whole control is filled with the first colour, then the bands go up from the bottom,
    // 160, 120 and so on, taking the two colours in turn. This is painted into a picture that is
    // kept for later paints.
    c->DrawBackground(g);
    std::vector<std::string> bands;
    for (const auto &f : g.of("fillrect", "picture1"))
        bands.push_back(f.Str());
    EXPECT_EQ(bands, (std::vector<std::string>{"picture1 fillrect 0 0 300 200 #EEEEEE p1x1",
                                               "picture1 fillrect 20 160 260 40 #EEEEEE p1x1",
                                               "picture1 fillrect 20 120 260 40 #DDDDDD p1x1",
                                               "picture1 fillrect 20 80 260 40 #EEEEEE p1x1",
                                               "picture1 fillrect 20 40 260 40 #DDDDDD p1x1",
                                               "picture1 fillrect 20 0 260 40 #EEEEEE p1x1"}));
    // Kept while nothing changes, made anew when the scale does.
    g.calls().clear();
    c->DrawBackground(g);
    // The single call is the kept picture being placed; a rebuild would add the fills.
    EXPECT_EQ(g.calls().size(), 1u);
    c->Axes[1]->UnitWidth = 50;
    g.calls().clear();
    c->DrawBackground(g);
    EXPECT_GT(g.calls().size(), 1u);
    // A negative minimum starts a unit below; a unit of 0.5 with no width ends.
    c->Axes[1]->SetMinimumScale(-25);
    c->Axes[1]->SetMajorUnit(0.5f);
    c->Axes[1]->UnitWidth = 0;
    g.calls().clear();
    c->DrawBackground(g);
    // The base fill remains, and bands without any height are left out.
    EXPECT_EQ(g.of("fillrect").size(), 1u);

    c->BackgroundType = 2;
    c->BackgroundColor = {0xFFFFFF};
    g.calls().clear();
    c->DrawBackground(g);
    EXPECT_EQ(g.Transcript(), "g fillrect 0 0 300 200 #FFFFFF p1x1\n");
    // An empty colour list must be noticed before its first entry is read.
    c->BackgroundColor.clear();
    g.calls().clear();
    c->DrawBackground(g);
    EXPECT_TRUE(g.calls().empty());
    c->BackgroundType = -1;
    RecordingGraphics host(500, 400);
    // The chart is 300 wide and stands at x 450 on a backdrop of 500, so a strip of 50 can still
    // be copied. At x 500 below, nothing of the backdrop lies under the chart and no call may be
    // made.
    c->SetBackdrop(host.NewPicture(500, 400), 450, 10);
    g.calls().clear();
    c->DrawBackground(g);
    EXPECT_EQ(g.of("picturepart").size(), 1u);
    c->SetBackdrop(host.NewPicture(500, 400), 500, 10);
    g.calls().clear();
    c->DrawBackground(g);
    EXPECT_TRUE(g.calls().empty());
}

TEST(ChartPaintPlotArea, FillAndTransparencyMask)
{
    // An opaque fill is drawn straight into a clip, where coordinates start at 0, 0 again. With
    // transparency the area is first built as a picture with a grey mask and then placed: 50 %
    // gives 7F, and 250 is held to 100 %, giving FF. Fill type 0 does nothing, and type 3 sets the
    // clip without filling it.
    struct Case
    {
        int64_t fillType, transparency;
        const char *transcript;
    } cases[] = {
        {0, 50, ""},
        {1, 0,
         "g clip 10 20 100 50 #000000 p1x1\ng/clip(10,20,100,50) fillrect 0 0 100 50 #FF0000 "
         "p1x1\n"},
        {1, 50,
         "picture1/mask fillrect 0 0 100 50 #7F7F7F p1x1\npicture1 fillrect 0 0 100 50 #FF0000 "
         "p1x1\ng picture 10 20 100 50 \"picture1\" #000000 p1x1\n"},
        {1, 250,
         "picture1/mask fillrect 0 0 100 50 #FFFFFF p1x1\npicture1 fillrect 0 0 100 50 #FF0000 "
         "p1x1\ng picture 10 20 100 50 \"picture1\" #000000 p1x1\n"},
        {3, 0, "g clip 10 20 100 50 #000000 p1x1\n"},
    };
    for (const Case &k : cases) {
        ChartPlot p;
        p.Left = 10, p.Top = 20, p.Width = 100, p.Height = 50;
        p.FillType = k.fillType;
        p.Transparency = k.transparency;
        p.FillColor = 0xFF0000;
        RecordingGraphics g;
        p.Draw(g);
        EXPECT_EQ(g.Transcript(), k.transcript) << k.fillType << " " << k.transparency;
    }
    // A plot that was never given a size must stop before a picture is made for it, even with a
    // fill and transparency set.
    ChartPlot empty;
    empty.FillType = 1;
    empty.Transparency = 50;
    RecordingGraphics g;
    empty.Draw(g);
    EXPECT_TRUE(g.calls().empty());
}

} // namespace
