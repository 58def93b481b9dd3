// The pie family on the recording double, called directly as the paint calls
// it: layout, slice geometry left for the click selection, the 3-D bases and
// walls, the off-screen composition, picture fills, value labels and
// degenerate data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "PieProbe.h"
#include "support/RecordingGraphics.h"

namespace {

// Several angles are compared with EXPECT_EQ, so terms such as kTwoPi / 4 have to give the very
// double the pie arrives at; a constant with fewer digits would fail them.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

using V = platform::ChartValue;

// ---- Layout ----

TEST(ChartPie, LayoutOfTheDiameterHeightCentreAndGrowIn)
{
    // D is the smaller side less 30, times 0.95, cut to whole pixels: (300 - 30) * 0.95 = 256.5
    // gives 256. H equals D on the flat pies and is 0.8 of it on the 3-D pie, 204.8 cut to 204.
    // The flat centre lies half of H down; the 3-D one lies 20 lower still, 102 + 20 = 122, and at
    // 50 % that extra is halved too: 51 + 10 = 61.
    struct Case
    {
        int64_t type;
        int64_t w, h;
        bool label;
        int64_t animType, percent; // percent < 0: no animation
        int64_t D, H, cx, cy;
    };
    // Kind 29 at 50 is 76.5625 %: Trunc(256 * 0.765625) = 196.
    const std::vector<Case> cases = {
        {800, 400, 300, false, 0, -1, 256, 256, 200, 128},
        {801, 400, 300, false, 0, -1, 256, 256, 200, 128},
        {810, 400, 300, false, 0, -1, 256, 204, 200, 122},
        {800, 400, 300, false, 0, 50, 128, 128, 200, 64},
        {800, 400, 300, false, 0, 75, 192, 192, 200, 96},
        {800, 400, 300, false, 29, 50, 196, 196, 200, 98},
        {810, 400, 300, false, 0, 50, 128, 102, 200, 61},
        // A label band of 14 above and below, 20 left and right.
        {800, 400, 300, true, 0, -1, 229, 229, 200, 128},
        {800, 401, 301, false, 0, -1, 257, 257, 200, 128},
    };
    for (const Case &c : cases) {
        auto p = PieProbe::Make(c.type);
        p->Add({V(5.0)}, 0x3366CC, "A");
        // The height still limits the pie here, even with 20 taken off on both sides: (300 - 28 -
        // 30) * 0.95 = 229.9 gives D = 229, and the centre is 14 + 114 = 128.
        if (c.label) {
            p->setDataLabelFormat("#");
            p->DataLabel->maxWidth = 20;
        }
        if (c.percent >= 0) {
            p->AnimationInProgress = true;
            p->AnimationType = c.animType;
            p->AnimationPercent = c.percent;
        }
        RecordingGraphics g(c.w, c.h);
        p->PlotPie(g);
        const auto ovals = g.of("filloval", "g");
        // The doughnut's hole (of radius 0 here) comes after the slice.
        ASSERT_EQ(ovals.size(), c.type == 801 ? 2u : 1u) << c.type << " " << c.percent;
        // One slice holding the whole total: the full ellipse at the centre.
        EXPECT_EQ(ovals[0].Args,
                  (std::vector<double>{double(c.cx) - double(c.D) / 2,
                                       double(c.cy) - double(c.H) / 2, double(c.D), double(c.H)}))
            << c.type << " " << c.percent;
        // The plot's Radius holds the whole diameter D, so code that needs the real radius has to
        // halve it.
        EXPECT_EQ(p->Plot->Radius, c.D);
        ASSERT_EQ(p->Series[0]->mPts.size(), 1u);
        EXPECT_EQ(p->Series[0]->mPts[0], (ChartXY{c.cx, c.cy, false}));
        EXPECT_DOUBLE_EQ(p->Series[0]->mArcAngles[0], kTwoPi);
        // A chart that is still growing in gets no labels, hence the second condition.
        EXPECT_EQ(p->labels.size(), c.label && c.percent < 0 ? 1u : 0u);
    }
}

// The setting is read in two ways: 0.5 is a share of the pie's radius, 0.5 * 128 = 64, while 50 is
// taken as pixels. Large values stop 10 short of the rim, 128 - 10 = 118, and negative ones count
// as 0.
TEST(ChartPie, DoughnutHoleRadius)
{
    struct Case
    {
        double radius;
        int64_t hole;
    };
    const std::vector<Case> cases = {{0.5, 64}, {50, 50}, {200, 118}, {0, 0}, {-3, 0}};
    for (const Case &c : cases) {
        auto p = PieProbe::Make(801);
        p->DoughnutRadius = c.radius;
        p->Add({V(1.0)}, 0x3366CC);
        p->Add({V(1.0)}, 0xCC6633);
        RecordingGraphics g(400, 300);
        p->PlotPie(g);
        const auto ovals = g.of("filloval", "g");
        // Two series are used so that both slices are arcs and the one oval left is the hole; a
        // single serie would add an oval of its own. A hole of radius 0 is still drawn, as an oval
        // without size.
        ASSERT_EQ(ovals.size(), 1u) << c.radius;
        EXPECT_EQ(ovals[0].Color, 0xFFFFFFu);
        EXPECT_EQ(ovals[0].Args, (std::vector<double>{double(200 - c.hole), double(128 - c.hole),
                                                      double(2 * c.hole), double(2 * c.hole)}))
            << c.radius;
    }
}

// ---- Slices ----

TEST(ChartPie, SlicesOfOneZeroAndThreeAndTheirGeometry)
{
    // The total is 4, so the shares are a quarter, nothing and three quarters.
    auto p = PieProbe::Make(800);
    p->Add({V(1.0)}, 0x3366CC, "a");
    p->Add({V(0.0)}, 0x00AA00, "b");
    p->Add({V(3.0)}, 0xCC3333, "c");
    // Geometry of an earlier paint must not survive for the empty slice.
    p->Series[1]->mPts = {ChartXY{5, 5, false}};
    p->Series[1]->mArcAngles = {2.0};
    RecordingGraphics g(400, 300);
    p->PlotPie(g);
    const auto arcs = g.of("arc", "g");
    // The zero slice draws no arc, yet further down it still has a point, a start angle and a
    // sweep of 0, so the geometry stays in step with the series.
    ASSERT_EQ(arcs.size(), 2u);
    // The first six arguments of an arc are centre x and y, width, height, start angle and sweep,
    // in radians. The sixth is not an end angle: slice c starts at a quarter turn and sweeps three
    // quarters, ending at the full turn.
    EXPECT_EQ(arcs[0].Args,
              (std::vector<double>{200, 128, 256, 256, 0, kTwoPi / 4, 10000, 1, 0, 0}));
    EXPECT_EQ(arcs[0].Color, 0x3366CCu);
    EXPECT_EQ(arcs[1].Args, (std::vector<double>{200, 128, 256, 256, kTwoPi / 4, kTwoPi * 3 / 4,
                                                 10000, 1, 0, 0}));
    EXPECT_EQ(arcs[1].Color, 0xCC3333u);
    // Each slice starts where the one before it ends, so b and c share a start angle because b has
    // no sweep.
    const std::vector<double> starts = {0, kTwoPi / 4, kTwoPi / 4};
    const std::vector<double> sweeps = {kTwoPi / 4, 0, kTwoPi * 3 / 4};
    for (size_t i = 0; i < 3; ++i) {
        const ChartSerie &s = *p->Series[i];
        ASSERT_EQ(s.mPts.size(), 1u);
        EXPECT_EQ(s.mPts[0], (ChartXY{200, 128, false})) << i;
        EXPECT_EQ(s.mStartAngles[0], starts[i]) << i;
        EXPECT_EQ(s.mArcAngles[0], sweeps[i]) << i;
    }
    EXPECT_EQ(p->SelectedSlice, (std::vector<bool>{false, false, false}));
    // The white start lines, one per slice, after the slices.
    const auto lines = g.of("line", "g");
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].Color, 0xFFFFFFu);
        EXPECT_EQ(lines[i].Args[0], 200);
        EXPECT_EQ(lines[i].Args[1], 128);
        // Angles run clockwise on the screen because y grows downwards: 0 points right and a
        // quarter turn points straight down. The lines go from the centre to the rim, 128 pixels
        // out.
        EXPECT_NEAR(lines[i].Args[2], 200 + std::cos(starts[i]) * 128, 1e-9);
        EXPECT_NEAR(lines[i].Args[3], 128 + std::sin(starts[i]) * 128, 1e-9);
    }
}

TEST(ChartPie, SelectedSliceMovesOutAndItsLabelIsAimedFurther)
{
    // A label band of 14 and a 400 by 328 plot keep D at 256, the centre at 142.
    auto p = PieProbe::Make(800);
    p->setDataLabelFormat("#");
    p->Add({V(1.0)}, 0x3366CC, "a");
    p->Add({V(1.0)}, 0xCC3333, "b");
    // The selection may be shorter than the list of series. Plotting brings it to one entry per
    // serie, keeps what was set and fills up with false.
    p->SelectedSlice = {true};
    RecordingGraphics g(400, 328);
    p->PlotPie(g);
    EXPECT_EQ(p->Plot->Radius, 256);
    EXPECT_EQ(p->SelectedSlice, (std::vector<bool>{true, false}));
    const auto arcs = g.of("arc", "g");
    ASSERT_EQ(arcs.size(), 2u);
    // Slice 0 spans 0 ... pi, its middle straight down: 12.8 pixels lower.
    EXPECT_NEAR(arcs[0].Args[0], 200, 1e-9);
    // A selected slice moves along its middle angle by 5 % of the diameter: 256 * 0.05 = 12.8.
    EXPECT_NEAR(arcs[0].Args[1], 142 + 12.8, 1e-9);
    // The shape is drawn at the fractional centre 154.8, but the stored point holds whole pixels
    // and cuts it to 154.
    EXPECT_EQ(p->Series[0]->mPts[0], (ChartXY{200, 154, false}));
    EXPECT_EQ(arcs[1].Args[0], 200);
    EXPECT_EQ(arcs[1].Args[1], 142);
    ASSERT_EQ(p->labels.size(), 2u);
    // The label keeps the unmoved pie centre and follows its slice through a larger radius
    // instead, 128 * 1.09 = 139.52. The cast is needed because the recorded radius is a float.
    EXPECT_EQ(p->labels[0].radius, float(139.52));
    EXPECT_EQ(p->labels[1].radius, 128.0f);
    for (const auto &l : p->labels) {
        EXPECT_EQ(l.cx, 200);
        EXPECT_EQ(l.cy, 142);
        EXPECT_FALSE(l.offscreen);
    }
    // Labels are aimed at the middle of a slice: start plus half the sweep, so 0 + pi / 2 and pi +
    // pi / 2.
    EXPECT_DOUBLE_EQ(p->labels[0].angle, kPi / 2);
    EXPECT_DOUBLE_EQ(p->labels[1].angle, kPi * 3 / 2);
}

// Only the chart's start angle is brought below a full turn: 7.0 becomes about 0.717. The starts
// added up from it are not reduced again, so with 6.0 the second slice is stored at 6.0 + pi,
// about 9.14. Whoever compares a click with these angles has to allow for values past 2 pi.
TEST(ChartPie, StartAngleReducedOnceAndStoredAnglesGrowPastATurn)
{
    auto p = PieProbe::Make(800);
    p->PieRadarAngle = 7.0;
    p->Add({V(1.0)}, 0x3366CC);
    p->Add({V(1.0)}, 0xCC3333);
    RecordingGraphics g(400, 300);
    p->PlotPie(g);
    EXPECT_DOUBLE_EQ(p->Series[0]->mStartAngles[0], 7.0 - kTwoPi);
    EXPECT_DOUBLE_EQ(p->Series[1]->mStartAngles[0], 7.0 - kTwoPi + kPi);
    p->PieRadarAngle = 6.0;
    // The second plot on the same chart must replace the stored geometry, not append to it; index
    // 0 would otherwise still show the angles of the first.
    p->PlotPie(g);
    EXPECT_GT(p->Series[1]->mStartAngles[0], kTwoPi);
    EXPECT_DOUBLE_EQ(p->Series[1]->mStartAngles[0], 6.0 + kPi);
}

// A slice with the whole total is painted as an oval, with no arc in any context, even when it is
// selected. Its middle is half a turn from the start, which puts the label at 1.0 + pi.
TEST(ChartPie, SingleSliceIsTheFullCircleWithItsLabelOpposite)
{
    auto p = PieProbe::Make(800);
    p->setDataLabelFormat("#");
    p->PieRadarAngle = 1.0;
    p->Add({V(4.0)}, 0x3366CC, "a");
    p->SelectedSlice = {true};
    RecordingGraphics g(400, 300);
    p->PlotPie(g);
    EXPECT_TRUE(g.of("arc").empty());
    ASSERT_EQ(g.of("filloval", "g").size(), 1u);
    ASSERT_EQ(p->labels.size(), 1u);
    EXPECT_DOUBLE_EQ(p->labels[0].angle, 1.0 + kPi);
}

// ---- Picture fill ----

TEST(ChartPie, PictureFillThroughTheSliceMask)
{
    // With handler set, the owner is asked for the fill; with drop set as well, its picture is
    // missing at the end. Without a handler nothing is raised but the masked picture is still
    // painted, so only a dropped picture leaves the slice out.
    struct Case
    {
        bool handler, drop;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {true, false, true}, {false, false, true}, {true, true, false}};
    for (const Case &c : cases) {
        auto p = PieProbe::Make(800);
        p->handler = c.handler;
        p->dropPicture = c.drop;
        p->setDataLabelFormat("#");
        p->Add({V(1.0)}, 0x3366CC, "a").FillType = 3;
        p->Add({V(3.0)}, 0xCC3333, "b");
        RecordingGraphics g(400, 328);
        p->PlotPie(g);
        ASSERT_EQ(p->raised.size(), c.handler ? 1u : 0u);
        if (c.handler) {
            EXPECT_EQ(p->raised[0].serie, "a");
            EXPECT_EQ(p->raised[0].index, 0);
            // The size handed to the owner has the same numbers as the pie's centre, 200 and 142,
            // and is not the 400 by 328 of the plot.
            EXPECT_EQ(p->raised[0].width, 200);
            EXPECT_EQ(p->raised[0].height, 142);
        }
        // The mask: all white, then the sector in black, nothing else on it.
        const auto maskArcs = g.of("arc", "picture1/mask");
        // The mask is made in all three cases, also when the picture is dropped and never reaches
        // the chart.
        ASSERT_EQ(maskArcs.size(), 1u);
        EXPECT_EQ(maskArcs[0].Color, 0x000000u);
        // Slice a is 1 of 4, so its sector in the mask spans a quarter turn.
        EXPECT_EQ(maskArcs[0].Args[5], kTwoPi / 4);
        EXPECT_EQ(g.of("arc", "g").size(), 1u); // only slice b as a shape
        EXPECT_EQ(g.of("picture", "g").size(), c.drawn ? 1u : 0u);
        // The owner's image lands on the working picture first, not directly on the chart, and
        // only if there is a handler that kept its picture.
        EXPECT_EQ(g.of("image", "picture1").size(), c.handler && !c.drop ? 1u : 0u);
        // Its label is drawn all the same.
        EXPECT_EQ(p->labels.size(), 2u);
    }
}

// ---- 3-D pie ----

TEST(ChartPie, ThreeDBasesWallsInDepthOrderAndTopFaces)
{
    // The pie is painted from back to front: bases 20 pixels below the top faces, then the walls
    // that join the two levels, then the top faces over everything. Changing that order would let
    // hidden parts show.
    auto p = PieProbe::Make(810);
    p->Add({V(1.0)}, 0x3366CC, "a");
    p->Add({V(1.0)}, 0xCC3333, "b");
    RecordingGraphics g(400, 300);
    p->PlotPie(g);
    const auto &calls = g.calls();
    std::vector<std::string> ops;
    for (const auto &c : calls)
        ops.push_back(c.Op);
    // Two bases, four walls, two top faces; no white lines on the 3-D pie.
    EXPECT_EQ(ops, (std::vector<std::string>{"arc", "arc", "figure", "figure", "figure", "figure",
                                             "arc", "arc"}));
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].Args, (std::vector<double>{200, 142, 256, 204, 0, kPi, 10000, 1, 0, 0}));
    // Bases and walls take 80 % of each colour channel, cut to whole numbers: 0x33, 0x66, 0xCC or
    // 51, 102, 204 become 40, 81, 163, which is 0x28, 0x51, 0xA3.
    EXPECT_EQ(calls[0].Color, 0x002851A3u);
    EXPECT_EQ(calls[1].Args[4], kPi);
    const ChartColor darkRed = ChartColor(0xCC * 8 / 10) << 16 | ChartColor(0x33 * 8 / 10) << 8 |
                               ChartColor(0x33 * 8 / 10);
    EXPECT_EQ(calls[1].Color, darkRed);
    // Keys 0, pi - 1e-5, pi, 2pi - 1e-5 paint as: b's end, b's start, a's end, a's start.
    const std::vector<double> aStart = {200, 122, 328, 122, 328, 142, 200, 142};
    // A wall has four corners: the centre, the rim at the wall's angle, and the same two points 20
    // lower. The rim is 128 away from 200, so x is 328 at angle 0 and 72 at pi.
    const std::vector<double> aEnd = {200, 122, 72, 122, 72, 142, 200, 142};
    EXPECT_EQ(calls[2].Args, aStart) << "b's end wall stands where a's start wall does";
    EXPECT_EQ(calls[2].Color, darkRed);
    EXPECT_EQ(calls[3].Args, aEnd);
    EXPECT_EQ(calls[3].Color, darkRed);
    // Both of a's walls stand exactly on walls of b painted before them, so a's colour is the one
    // that stays where the slices meet.
    EXPECT_EQ(calls[4].Args, aEnd);
    EXPECT_EQ(calls[4].Color, 0x002851A3u);
    EXPECT_EQ(calls[5].Args, aStart);
    EXPECT_EQ(calls[5].Color, 0x002851A3u);
    EXPECT_EQ(calls[6].Args, (std::vector<double>{200, 122, 256, 204, 0, kPi, 10000, 1, 0, 0}));
    EXPECT_EQ(calls[6].Color, 0x3366CCu);
    // The stored point is the centre of the top face at 122, not that of the base at 142.
    EXPECT_EQ(p->Series[0]->mPts[0], (ChartXY{200, 122, false}));
}

TEST(ChartPie, ThreeDEverySliceHasABaseAndTwoWalls)
{
    // Bases first, then the walls in depth order, then the top faces; a slice
    // of value 0 keeps its base and walls but has no top face.
    struct Case
    {
        const char *name;
        std::vector<double> values;
        size_t bases, walls, tops;
    } cases[] = {
        {"two halves", {1, 1}, 2, 4, 2},
        {"an empty slice between two", {1, 0, 1}, 3, 6, 2},
        {"an empty first slice", {0, 1, 3}, 3, 6, 2},
        {"one serie: a full turn", {2}, 1, 2, 1},
    };
    for (const Case &c : cases) {
        auto p = PieProbe::Make(810);
        for (double v : c.values)
            p->Add({V(v)}, 0x3366CC);
        RecordingGraphics g(400, 300);
        p->PlotPie(g);
        std::vector<std::string> ops;
        // Only calls made directly on the chart count here; drawing in other contexts would upset
        // the expected sequence.
        for (const auto &call : g.calls())
            if (call.Context == "g")
                ops.push_back(call.Op);
        std::vector<std::string> want(c.bases, "arc");
        want.insert(want.end(), c.walls, "figure");
        // This has to hold before the next check, which steps want.size() entries into ops and
        // would otherwise run past its end.
        ASSERT_GE(ops.size(), want.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + long(want.size())), want)
            << c.name;
        // The remaining calls are counted and not compared by name, because the top face of a
        // single full slice is an oval while the others are arcs.
        EXPECT_EQ(ops.size() - want.size(), c.tops) << c.name;
    }
    // The empty slice of 1, 0, 1 stands at pi: a base of no sweep there, and
    // its two walls one on the other, keys pi and pi - 0.00001.
    auto p = PieProbe::Make(810);
    for (double v : {1.0, 0.0, 1.0})
        p->Add({V(v)}, 0x3366CC);
    RecordingGraphics g(400, 300);
    p->PlotPie(g);
    const auto arcs = g.of("arc", "g");
    // Bases come in the order of the series, so the second arc belongs to the empty slice.
    ASSERT_GE(arcs.size(), 3u);
    EXPECT_DOUBLE_EQ(arcs[1].Args[4], kPi);
    EXPECT_EQ(arcs[1].Args[5], 0);
    const std::vector<double> atPi = {200, 122, 72, 122, 72, 142, 200, 142};
    // The 0.00001 belongs to the sort key only. Drawn at the reduced angle, a wall's rim would sit
    // about 102 * 0.00001 = 0.001 pixels lower and fail this exact comparison.
    size_t standing = 0;
    for (const auto &w : g.of("figure", "g"))
        standing += w.Args == atPi ? 1 : 0;
    EXPECT_EQ(standing, 4u) << "slice 0's end, slice 1's two walls and slice 2's start";
}

TEST(ChartPie, ThreeDBaseStaysOpaqueAndMovesWithASelectedSlice)
{
    auto p = PieProbe::Make(810);
    // Transparency reaches the top face alone. It goes into the high byte of the colour, where 0
    // is opaque and 50 % of 255 is cut to 127, or 0x7F; the base keeps 0 there.
    p->Add({V(1.0)}, 0x3366CC, "a").Transparency = 50;
    p->Add({V(1.0)}, 0xCC3333, "b");
    p->SelectedSlice = {true, false};
    RecordingGraphics g(400, 300);
    p->PlotPie(g);
    const auto arcs = g.of("arc", "g");
    ASSERT_EQ(arcs.size(), 4u);
    EXPECT_EQ(arcs[0].Color, 0x002851A3u);
    EXPECT_EQ(arcs[2].Color, 0x7F3366CCu); // the top face at 50 %
    // Base and top face of the selected slice: same offset, 20 pixels apart.
    EXPECT_DOUBLE_EQ(arcs[0].Args[0], arcs[2].Args[0]);
    EXPECT_NEAR(arcs[0].Args[1], arcs[2].Args[1] + 20, 1e-9);
    // The vertical shift is 5 % of the ellipse's height, 204 * 0.05 = 10.2, and not of its width,
    // which would give 12.8.
    EXPECT_NEAR(arcs[2].Args[1], 122 + 204 * 0.05, 1e-9);
    // Its walls hang from the moved axis.
    const auto walls = g.of("figure", "g");
    ASSERT_EQ(walls.size(), 4u);
    // The last wall painted is the start wall of the selected slice, and its first corner is the
    // slice's own centre. The expected value goes through float because the corners are stored in
    // that precision.
    EXPECT_EQ(walls[3].Args[1], float(122 + 10.2));
}

// ---- Off-screen composition ----

TEST(ChartPie, OffscreenOrderMaskAndLabelsAfterThePicture)
{
    for (int64_t type : {800, 801, 810}) {
        auto p = PieProbe::Make(type);
        p->BackgroundType = 1;
        // Set for all three types, but only the doughnut, 801, may cut a hole from it; the number
        // of ovals in the mask checks this.
        p->DoughnutRadius = 0.5;
        p->setDataLabel("System", 10, 0x123456, true, 0xABCDEF, "#", true, 0x654321);
        p->Add({V(1.0)}, 0x3366CC, "a");
        p->Add({V(3.0)}, 0xCC3333, "b");
        RecordingGraphics g(400, 328);
        p->PlotPie(g);
        const auto &calls = g.calls();
        // The number of calls stands for "not found", so the assertion after the loop fails if the
        // composed picture never reaches the chart.
        size_t picture = calls.size();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].Op == "picture" && calls[i].Context == "g")
                picture = i;
        ASSERT_LT(picture, calls.size()) << type;
        EXPECT_EQ(calls[picture].Args, (std::vector<double>{0, 0, 400, 328}));
        for (size_t i = 0; i < calls.size(); ++i) {
            const auto &c = calls[i];
            if (c.Context == "g" && (c.Op == "arc" || c.Op == "figure")) {
                EXPECT_LT(i, picture) << type << ": extrusion after the picture";
            }
            if (c.Context == "g" && (c.Op == "string" || c.Op == "fillrect")) {
                EXPECT_GT(i, picture) << type << ": label before the picture";
                EXPECT_NE(c.Color, 0x000000u) << type << ": labels keep their colours";
            }
        }
        // On the 3-D pie the two arcs drawn directly are the bases. Top faces go to the working
        // picture for every type, which the next line counts.
        EXPECT_EQ(g.of("arc", "g").size(), type == 810 ? 2u : 0u) << type;
        EXPECT_EQ(g.of("arc", "picture1").size(), 2u) << type;
        EXPECT_EQ(g.of("string", "g").size(), 2u * 5u) << type; // four halo strings and the text
        // The same count over all contexts proves that no label text went into the picture or its
        // mask.
        EXPECT_EQ(g.of("string").size(), 2u * 5u) << type;
        // The mask: the pie's ellipse opaque, start lines and hole transparent;
        // each antialiased oval is a picture in the mask's colour over its box.
        const auto maskOvals = g.of("picture", "picture1/mask");
        ASSERT_EQ(maskOvals.size(), type == 801 ? 2u : 1u) << type;
        // The label band of 14 moves the centres down: 14 + 128 = 142 on the flat pies and 14 + 20
        // + 102 = 136 on the 3-D one.
        const double H = type == 810 ? 204 : 256, cy = type == 810 ? 136 : 142;
        EXPECT_EQ(maskOvals[0].Args, (std::vector<double>{200 - 128, cy - H / 2, 256, H}));
        EXPECT_EQ(maskOvals[0].Color, 0x000000u);
        // The Text of a recorded picture call names the context in which that picture was painted,
        // so the oval's fill is looked up there.
        EXPECT_EQ(g.of("fillrect", maskOvals[0].Text).at(0).Color, 0x000000u);
        if (type == 801) {
            // The hole is half of the radius 128, so its box starts 64 left of and above the
            // centre and is 128 wide.
            EXPECT_EQ(maskOvals[1].Args, (std::vector<double>{200 - 64, cy - 64, 128, 128}));
            EXPECT_EQ(maskOvals[1].Color, 0xFFFFFFu);
            EXPECT_EQ(g.of("fillrect", maskOvals[1].Text).at(0).Color, 0xFFFFFFu);
        }
        EXPECT_TRUE(g.of("arc", "picture1/mask").empty());
        const auto maskLines = g.of("line", "picture1/mask");
        // The 3-D pie gets its two start lines here as well, although it has none when it is drawn
        // directly.
        ASSERT_EQ(maskLines.size(), 2u);
        EXPECT_EQ(maskLines[0].Color, 0xFFFFFFu);
        EXPECT_TRUE(g.of("line", "g").empty());
        EXPECT_TRUE(g.of("filloval", "g").empty());
    }
}

// The round hole stays at the pie's centre and would leave the tip of a pulled-out slice visible,
// so a third arc paints that slice's own part of the hole white.
TEST(ChartPie, DirectDoughnutCoversThePulledOutSliceWithAWhiteWedge)
{
    auto p = PieProbe::Make(801);
    p->DoughnutRadius = 0.5;
    p->Add({V(1.0)}, 0x3366CC);
    p->Add({V(3.0)}, 0xCC3333);
    p->SelectedSlice = {false, true};
    RecordingGraphics g(400, 300);
    p->PlotPie(g);
    const auto arcs = g.of("arc", "g");
    ASSERT_EQ(arcs.size(), 3u);
    const auto &slice = arcs[1], &wedge = arcs[2];
    EXPECT_EQ(wedge.Color, 0xFFFFFFu);
    // The wedge is centred on the stored whole-pixel point, so it can lie a fraction of a pixel
    // away from the slice, which is drawn at the unrounded position.
    EXPECT_EQ(wedge.Args[0], double(p->Series[1]->mPts[0].X));
    EXPECT_EQ(wedge.Args[1], double(p->Series[1]->mPts[0].Y));
    EXPECT_EQ(wedge.Args[2], 128);
    EXPECT_EQ(wedge.Args[3], 128);
    // The wedge starts 0.05 radians early and sweeps 0.1 more, so it reaches 0.05 past the slice
    // on both sides and leaves no coloured edge.
    EXPECT_DOUBLE_EQ(wedge.Args[4], slice.Args[4] - 0.05);
    EXPECT_DOUBLE_EQ(wedge.Args[5], slice.Args[5] + 0.1);
}

TEST(ChartPie, PaintDrawsThePieInThePlotClipInPlotCoordinates)
{
    for (int64_t type : {800, 801, 810}) {
        auto p = PieProbe::Make(type);
        p->Add({V(2.0)}, 0x3366CC, "a");
        p->Add({V(6.0)}, 0xCC3333, "b");
        p->SetControlSize(500, 340);
        RecordingGraphics g(500, 340);
        p->Event_Paint(g);
        const ChartPlot &plot = *p->Plot;
        ASSERT_GT(plot.Width, 0);
        EXPECT_EQ(plot.Height, std::min(plot.Width, plot.Height));
        // The recorder names a clipped context after its parent and the clip rectangle. Looking up
        // the arcs under this name proves that they were drawn inside the plot's own clip.
        const std::string clip = "g/clip(" + std::to_string(plot.Left) + "," +
                                 std::to_string(plot.Top) + "," + std::to_string(plot.Width) + "," +
                                 std::to_string(plot.Height) + ")";
        const auto arcs = g.of("arc", clip);
        ASSERT_EQ(arcs.size(), type == 810 ? 4u : 2u) << type << "\n" << g.Transcript();
        const int64_t D = p->Plot->Radius;
        EXPECT_EQ(D, int64_t((double(std::min(plot.Width, plot.Height)) - 30) * 0.95)) << type;
        // The centre is half the plot's width without plot.Left added, so stored points are
        // relative to the plot and not to the control.
        EXPECT_EQ(p->Series[1]->mPts[0].X, plot.Width / 2) << type;
        EXPECT_DOUBLE_EQ(p->Series[1]->mArcAngles[0], kTwoPi * 6 / 8) << type;
    }
}

// ---- Value labels ----

TEST(ChartPieLabel, PlacementByDirection)
{
    // Text "42" is 14 wide, a line 15 high; radius 100 becomes 102.
    struct Case
    {
        double angle;
        int64_t x, y;
    };
    const double side = std::acos(0.15);
    double exact = side; // the largest angle whose cosine still reaches 0.15
    // acos(0.15) is rounded, so its cosine may fall on either side of 0.15. The first loop steps
    // down until the limit is reached, the second steps up as long as the next double still
    // reaches it; exact and below are then neighbours on the two sides of the rule.
    while (std::cos(exact) < 0.15)
        exact = std::nextafter(exact, 0.0);
    while (std::cos(std::nextafter(exact, 4.0)) >= 0.15)
        exact = std::nextafter(exact, 4.0);
    const double below = std::nextafter(exact, 4.0);
    const float r = float(100.0 * 1.02);
    // On the right the text starts at 200 + 102 and rises half a line, 150 - 7 = 143; on the left
    // its width comes off too, 200 - 102 - 14 = 84. At the bottom and top, half of the width is
    // taken after cutting to a whole number. The cosine of kPi / 2 is a hair above 0, so -13.99...
    // becomes -13 and x is 194; at kPi * 3 / 2 it is a hair below, which gives -14 and 193.
    const std::vector<Case> cases = {
        {0, 302, 143},
        {kPi / 2, 194, 267},
        {kPi, 84, 143},
        {kPi * 3 / 2, 193, 48},
        // |cos| at 0.15 takes the side rule, just below it the centred one.
        {exact, int64_t(200 + std::cos(exact) * r), int64_t(150 + std::sin(exact) * r + 15)},
        {below, 200 + int64_t(std::cos(below) * r - 14) / 2,
         int64_t(150 + std::sin(below) * r + 15)},
    };
    for (const Case &c : cases) {
        auto p = PieProbe::Make(800);
        p->setDataLabelFormat("#");
        RecordingGraphics g;
        g.metrics().LineHeight = 15;
        ChartSerie s;
        p->DrawDataLabelPie(g, s, 42, 200, 150, 100.0f, c.angle, false);
        const auto strings = g.of("string");
        ASSERT_EQ(strings.size(), 1u) << c.angle;
        EXPECT_EQ(strings[0].Text, "42");
        EXPECT_EQ(strings[0].Args, (std::vector<double>{double(c.x), double(c.y), 0, 0}))
            << c.angle;
    }
}

// The painting order is box, four halo copies, then the text itself, so that each covers the one
// before. With offscreen set, every one of them is black instead of its own colour.
TEST(ChartPieLabel, BoxHaloTextColoursTitleAndOffscreenBlack)
{
    for (bool offscreen : {false, true}) {
        auto p = PieProbe::Make(800);
        p->setDataLabel("System", 10, 0x112233, true, 0x445566, "#", true, 0x778899);
        p->DataLabel->DisplayTitleAndValuePie = true;
        RecordingGraphics g;
        ChartSerie s;
        s.Title = "Rent";
        // Angle pi at the left edge: the box would start left of 0.
        p->DrawDataLabelPie(g, s, 7, 0, 150, 10.0f, kPi, offscreen);
        const auto &calls = g.calls();
        ASSERT_EQ(calls.size(), 6u);
        const std::string text = "Rent\n7";
        const int64_t w = 7 * int64_t(text.size()); // the line break measures as a character
        // The text is 6 characters of 7 pixels, 42 wide, so x is 0 - 10.2 - 42 cut to -52. The
        // float literal repeats the precision in which the radius 10 * 1.02 is held.
        const double x = double(int64_t(0 - double(10.2f) - double(w)));
        const double y = 144; // half a line above the anchor
        EXPECT_EQ(calls[0].Op, "fillrect");
        // Only the box is held at the left edge; the text keeps its x of -52. The box is 4 wider
        // than the text, 46.
        EXPECT_EQ(calls[0].Args, (std::vector<double>{0, y - 11, double(w + 4), 14}));
        EXPECT_EQ(calls[0].Color, offscreen ? 0u : 0x778899u);
        const double dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
        for (int k = 0; k < 4; ++k) {
            // The halo is the same text shifted by one pixel to the left, right, up and down.
            EXPECT_EQ(calls[size_t(1 + k)].Args, (std::vector<double>{x + dx[k], y + dy[k], 0, 0}));
            EXPECT_EQ(calls[size_t(1 + k)].Color, offscreen ? 0u : 0x445566u);
        }
        EXPECT_EQ(calls[5].Args, (std::vector<double>{x, y, 0, 0}));
        EXPECT_EQ(calls[5].Text, text);
        EXPECT_EQ(calls[5].Color, offscreen ? 0u : 0x112233u);
    }
}

// The first call has no label style, the second has one but falls into an animation. Both must
// return before touching the graphics: even the text size keeps its 0.
TEST(ChartPieLabel, NothingWithoutStyleOrDuringAnAnimation)
{
    auto p = PieProbe::Make(800);
    RecordingGraphics g;
    ChartSerie s;
    p->DrawDataLabelPie(g, s, 7, 200, 150, 10.0f, 0, false);
    p->setDataLabelFormat("#");
    p->AnimationInProgress = true;
    p->DrawDataLabelPie(g, s, 7, 200, 150, 10.0f, 0, false);
    EXPECT_TRUE(g.calls().empty());
    EXPECT_EQ(g.TextSize, 0);
}

// ---- Degenerate data ----

TEST(ChartPie, DegenerateDataDrawsNothingOutsideAndEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        std::string name;
        std::vector<std::vector<V>> values;
        double angle;
        int64_t w, h;
        bool drawn;
    };
    // Only positive, finite values make up the total. In "cancelling" the -2 is ignored and the 2
    // fills the pie, and beside an infinite value the 2 is still drawn. The sum of two 1e308
    // overflows, so nothing is drawn. At 80 by 80 there is just room left: (80 - 28 - 30) * 0.95
    // gives a diameter of 20.
    const std::vector<Case> cases = {
        {"no series", {}, 0, 400, 300, false},
        {"no values", {{}, {}}, 0, 400, 300, false},
        {"all zero", {{V(0.0)}, {V(0.0)}}, 0, 400, 300, false},
        {"negative", {{V(-1.0)}, {V(-3.0)}}, 0, 400, 300, false},
        {"nil", {{V()}, {V()}}, 0, 400, 300, false},
        {"cancelling", {{V(-2.0)}, {V(2.0)}, {V()}}, 0, 400, 300, true},
        {"one slice", {{V(3.0)}}, 0, 400, 300, true},
        {"infinite value", {{V(inf)}, {V(2.0)}}, 0, 400, 300, true},
        {"start inf", {{V(1.0)}, {V(2.0)}}, inf, 400, 300, true},
        {"start nan", {{V(1.0)}, {V(2.0)}}, nan, 400, 300, true},
        {"start 1e300", {{V(1.0)}, {V(2.0)}}, 1e300, 400, 300, true},
        {"huge values", {{V(1e308)}, {V(1e308)}}, 0, 400, 300, false},
        {"plot 1x1", {{V(1.0)}, {V(2.0)}}, 0, 1, 1, false},
        {"plot 0x0", {{V(1.0)}, {V(2.0)}}, 0, 0, 0, false},
        {"plot 80x80", {{V(1.0)}, {V(2.0)}}, 0, 80, 80, true},
    };
    for (int64_t type : {800, 801, 810}) {
        for (int64_t background : {0, 1}) {
            for (const Case &c : cases) {
                const std::string what =
                    std::to_string(type) + "/" + std::to_string(background) + " " + c.name;
                auto p = PieProbe::Make(type);
                p->BackgroundType = background;
                p->PieRadarAngle = c.angle;
                p->DoughnutRadius = nan;
                p->setDataLabelFormat("#");
                for (const auto &v : c.values)
                    p->Add(v, 0x3366CC, "s");
                // One entry is set whatever the number of series, so the list has to shrink to
                // none for "no series" as well as grow for the others.
                p->SelectedSlice = {true};
                RecordingGraphics g(c.w, c.h);
                ASSERT_NO_THROW(p->PlotPie(g)) << what;
                EXPECT_EQ(p->SelectedSlice.size(), c.values.size()) << what;
                for (const auto &s : p->Series) {
                    // Each serie gets exactly one finite set of geometry even if nothing is
                    // painted, so a later click lookup can read index 0 without asking first.
                    ASSERT_EQ(s->mPts.size(), 1u) << what;
                    ASSERT_EQ(s->mArcAngles.size(), 1u) << what;
                    EXPECT_TRUE(std::isfinite(s->mStartAngles[0])) << what;
                    EXPECT_TRUE(std::isfinite(s->mArcAngles[0])) << what;
                }
                // Slices without a positive value have no sweep to be clicked.
                for (size_t i = 0; i < c.values.size(); ++i) {
                    const auto &v = c.values[i];
                    // The order matters: an empty list has no v[0], and nil is sorted out before
                    // the conversion. Writing !(x > 0) instead of x <= 0 would catch a NaN too.
                    if (v.empty() || v[0].IsNull() || !(v[0].ToDouble() > 0)) {
                        EXPECT_EQ(p->Series[i]->mArcAngles[0], 0) << what << " " << i;
                    }
                }
                bool any = false;
                for (const auto &call : g.calls()) {
                    // Pictures count as drawing because with the off-screen background the flat
                    // pies reach the chart only as a picture.
                    if (call.Op == "arc" || call.Op == "filloval" || call.Op == "picture")
                        any = true;
                    if (call.Op == "arc" && call.Context == "g") {
                        const double x = call.Args[0], y = call.Args[1];
                        const double w = call.Args[2], h = call.Args[3];
                        EXPECT_TRUE(std::isfinite(call.Args[4]) && std::isfinite(call.Args[5]))
                            << what;
                        // Selected slices stand out by 5 %, the base 20 lower.
                        EXPECT_GE(x - w / 2 + 0.05 * w, 0) << what;
                        EXPECT_LE(x + w / 2 - 0.05 * w, double(c.w)) << what;
                        EXPECT_GE(y - h / 2 + 0.05 * h, 0) << what;
                        EXPECT_LE(y + h / 2 - 0.05 * h, double(c.h)) << what;
                    }
                }
                EXPECT_EQ(any, c.drawn) << what;
                // Where no pie is expected, nothing else may be left behind either: no start
                // lines, hole, labels or empty picture.
                if (!c.drawn) {
                    EXPECT_TRUE(g.calls().empty()) << what << "\n" << g.Transcript();
                }
            }
        }
    }
}

} // namespace
