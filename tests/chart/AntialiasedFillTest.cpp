// The antialiased round rectangle and ellipse: their exact levels from the
// kernels, what they leave on a real image (inside, outside, the soft band),
// their fallbacks, and the two charts that use them: the help-tag bubble's
// soft corners and the pie's round mask.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ChartProbe.h"
#include "PieProbe.h"
#include "chart/AntialiasedGraphics.h"
#include "platform_ui/QtGraphics.h"
#include "support/RecordingGraphics.h"

using namespace AntialiasedGraphics;

namespace {

constexpr QRgb kPaper = 0xFF3080C0; // what the fills must leave alone

QImage paper(int w = 120, int h = 90, QRgb fill = kPaper)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

QRgb grey(int v)
{
    return qRgb(v, v, v);
}

TEST(AntialiasedFillKernels, RoundRectLevels)
{
    struct Case
    {
        const char *name;
        double w, h, radius, band;
        int x, y, level;
    } cases[] = {
        // Radius 5, band -1 (2.5), the top-left corner centred on (5, 5).
        {"on the arc is black", 30, 20, 5, -1, 1, 2, 0},
        {"just outside", 30, 20, 5, -1, 0, 4, 10},
        {"diagonal", 30, 20, 5, -1, 1, 1, 66},
        {"the corner pixel", 30, 20, 5, -1, 0, 0, 211},
        {"top right mirrors it", 30, 20, 5, -1, 29, 0, 211},
        {"bottom left mirrors it", 30, 20, 5, -1, 0, 19, 211},
        {"bottom right mirrors it", 30, 20, 5, -1, 28, 18, 66},
        {"edge between the corners", 30, 20, 5, -1, 15, 0, 0},
        {"middle", 30, 20, 5, -1, 15, 10, 0},
        // Radius 4, band 1: distance 4 black, exactly 5 the last grey (255).
        {"distance r", 20, 20, 4, 1, 0, 4, 0},
        {"distance r + band", 20, 20, 4, 1, 0, 1, 255},
        {"beyond the band", 20, 20, 4, 1, 0, 0, 255},
        {"inside the band", 20, 20, 4, 1, 1, 1, 61},
        // A tall shape visits rows, not columns: the same corners.
        {"tall", 20, 30, 5, -1, 0, 0, 211},
        {"tall bottom", 20, 30, 5, -1, 1, 28, 66},
    };
    for (const Case &k : cases) {
        const Coverage c = RoundRectCoverage(7, 3, k.w, k.h, k.radius, k.band);
        ASSERT_EQ(std::vector<int64_t>({c.X, c.Y, c.W, c.H}),
                  std::vector<int64_t>({7, 3, int64_t(k.w), int64_t(k.h)}))
            << k.name;
        EXPECT_EQ(c.At(k.x, k.y), k.level) << k.name;
    }
    // A radius above half the short side is that half: both ends round.
    const Coverage capped = RoundRectCoverage(0, 0, 40, 20, 30, 1);
    EXPECT_EQ(capped.Levels, RoundRectCoverage(0, 0, 40, 20, 10, 1).Levels);
    EXPECT_NE(capped.At(0, 9), 0);
    EXPECT_NE(capped.At(39, 10), 0);
    // Too small a radius, or too thin a shape: no picture, the plain rectangle.
    EXPECT_TRUE(RoundRectCoverage(0, 0, 40, 20, 0.5, 1).Levels.empty());
    EXPECT_TRUE(RoundRectCoverage(0, 0, 40, 1.5, 5, 1).Levels.empty());

    struct BandCase
    {
        double radius, band, expected;
    } bands[] = {{1, -1, 1},   {4, -1, 2},    {4.99, -1, std::sqrt(4.99)},
                 {5, -1, 2.5}, {12, -1, 2.5}, {4, 1.5, 1.5}};
    for (const BandCase &b : bands)
        EXPECT_DOUBLE_EQ(RoundRectBand(b.radius, b.band), b.expected) << b.radius << "/" << b.band;
    EXPECT_NEAR(RoundRectBand(4.99, -1), 2.234, 0.001);
}

TEST(AntialiasedFillKernels, OvalLevels)
{
    // 11 by 11, band 1: both foci on picture pixel (5, 5), L = 10.
    const Coverage c = OvalCoverage(100, 50, 11, 11, 1);
    EXPECT_EQ(std::vector<int64_t>({c.X, c.Y, c.W, c.H}), std::vector<int64_t>({95, 45, 11, 11}));
    struct Case
    {
        int x, y, level;
    } cases[] = {{0, 5, 0}, {0, 4, 50}, {0, 3, 196}, {1, 1, 255}, {5, 5, 0}, {10, 5, 0}, {5, 0, 0}};
    for (const Case &k : cases)
        EXPECT_EQ(c.At(k.x, k.y), k.level) << k.x << "," << k.y;
    EXPECT_EQ(OvalCoverage(100, 50, 11, 11, -1).Levels, c.Levels); // -1 is one pixel

    // The foci lie on the long axis: a tall oval is the wide one turned.
    const Coverage wide = OvalCoverage(0, 0, 30, 10, 1), tall = OvalCoverage(0, 0, 10, 30, 1);
    ASSERT_EQ(wide.Levels.size(), 300u);
    ASSERT_EQ(tall.Levels.size(), 300u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(wide.At(x, y), tall.At(y, x)) << x << "," << y;
    EXPECT_EQ(wide.At(0, 4), 41);
    EXPECT_EQ(wide.At(14, 0), 0);
    EXPECT_EQ(wide.At(0, 0), 255);

    // The box's left edge: cx - 5 for width 10, cx - 4 for 9; nothing for
    // no area or a picture without pixels.
    EXPECT_EQ(OvalCoverage(50, 50, 10, 10, 1).X, 45);
    EXPECT_EQ(OvalCoverage(50, 50, 9, 9, 1).X, 46);
    EXPECT_EQ(OvalCoverage(50, 50, 9.9, 9.9, 1).X, 46);
    for (auto [w, h] : {std::pair<double, double>{0, 5}, {5, -1}, {0.5, 5}, {NAN, 5}})
        EXPECT_TRUE(OvalCoverage(50, 50, w, h, 1).Levels.empty()) << w << "x" << h;
}

// Every pixel of the image: the coverage's grey inside its box, the paper
// elsewhere.
void expectCoverageOnPaper(const QImage &img, const Coverage &c, const std::string &name)
{
    ASSERT_FALSE(c.Levels.empty()) << name;
    int wrong = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool in = x >= c.X && x < c.X + c.W && y >= c.Y && y < c.Y + c.H;
            const QRgb want = in ? grey(c.At(x - c.X, y - c.Y)) : kPaper;
            if (img.pixel(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << name << " pixel " << x << "," << y << ": " << std::hex
                              << img.pixel(x, y) << " not " << want;
        }
}

TEST(AntialiasedFills, MaskOnlyRoundRectDrawsItsCoverageWhateverTheColour)
{
    struct Case
    {
        const char *name;
        double x, y, w, h, radius, band;
    } cases[] = {
        {"wide, default band", 10, 10, 60, 20, 5, -1},
        {"tall, band 1", 30, 5, 20, 60, 7.5, 1},
        {"square, wide band", 20, 20, 21.5, 21.5, 10, 2},
        {"fractional position", 10.7, 20.2, 40, 30, 6, 1},
        {"capped radius", 5, 5, 40, 20, 30, 1},
    };
    for (const Case &k : cases) {
        QImage img = paper();
        QtGraphics g(img);
        g.ForeColor = 0xFF0000;
        AAG_FillRoundRectA(g, k.x, k.y, k.w, k.h, k.radius, k.band, true);
        expectCoverageOnPaper(img, RoundRectCoverage(k.x, k.y, k.w, k.h, k.radius, k.band), k.name);
        EXPECT_EQ(g.ForeColor, 0xFF0000u) << k.name;
    }
}

TEST(AntialiasedFills, RoundRectInItsColourWithSoftCorners)
{
    QImage img = paper(120, 90, 0xFFFFFFFF);
    QtGraphics g(img);
    g.ForeColor = 0x000000;
    AAG_FillRoundRectA(g, 10, 10, 60, 30, 5, -1, false);
    EXPECT_EQ(g.ForeColor, 0x000000u);
    const Coverage c = RoundRectCoverage(10, 10, 60, 30, 5, -1);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool in = x >= 10 && x < 70 && y >= 10 && y < 40;
            const int v = in ? c.At(x - 10, y - 10) : 255;
            // Black over white through a grey v leaves about that grey.
            ASSERT_LE(std::abs(qRed(img.pixel(x, y)) - v), 1) << x << "," << y;
        }
    EXPECT_EQ(img.pixel(40, 25), 0xFF000000u); // inside
    EXPECT_EQ(img.pixel(9, 25), 0xFFFFFFFFu);  // outside
    EXPECT_EQ(img.pixel(10, 10), grey(211));   // corner: mostly white
    EXPECT_EQ(img.pixel(11, 11), grey(66));    // band
    EXPECT_EQ(img.pixel(69, 39), grey(211));   // the opposite corner
    EXPECT_EQ(img.pixel(40, 10), 0xFF000000u); // straight edge: hard
    EXPECT_EQ(img.pixel(10, 25), 0xFF000000u);

    // A colour: full inside, blended in the band, the paper outside.
    QImage red = paper();
    QtGraphics r(red);
    r.ForeColor = 0xFF0000;
    AAG_FillRoundRectA(r, 10, 10, 60, 30, 5, -1, false);
    EXPECT_EQ(red.pixel(40, 25), 0xFFFF0000u);
    EXPECT_EQ(red.pixel(9, 9), kPaper);
    EXPECT_EQ(red.pixel(70, 25), kPaper);
    const QRgb soft = red.pixel(11, 11);
    EXPECT_GT(qRed(soft), qRed(kPaper));
    EXPECT_LT(qRed(soft), 255);
    EXPECT_GT(qBlue(soft), 0);
    EXPECT_LT(qBlue(soft), qBlue(kPaper));
}

TEST(AntialiasedFills, RoundRectFallbacksAndEmptySizes)
{
    struct Case
    {
        const char *name;
        double w, h, radius;
        bool maskOnly;
        std::string transcript; // of g, after the colour 0x123456
        platform::GraphicsColor after;
    } cases[] = {
        {"radius below 1", 40, 20, 0.5, false, "g fillrect 3 4 40 20 #123456 p1x1\n", 0x123456},
        {"thin", 40, 1.5, 5, false, "g fillrect 3 4 40 1.5 #123456 p1x1\n", 0x123456},
        {"radius below 1, mask", 40, 20, 0.5, true, "g fillrect 3 4 40 20 #000000 p1x1\n", 0},
        {"narrow, mask", 1.9, 20, 5, true, "g fillrect 3 4 1.9 20 #000000 p1x1\n", 0},
        {"no width", 0, 20, 5, true, "", 0x123456},
        {"negative height", 40, -3, 5, false, "", 0x123456},
    };
    for (const Case &k : cases) {
        RecordingGraphics g;
        g.ForeColor = 0x123456;
        AAG_FillRoundRectA(g, 3, 4, k.w, k.h, k.radius, 1, k.maskOnly);
        EXPECT_EQ(g.Transcript(), k.transcript) << k.name;
        EXPECT_EQ(g.ForeColor, k.after) << k.name;
    }
    // Non-finite sizes draw nothing and end.
    RecordingGraphics n;
    AAG_FillRoundRectA(n, 0, 0, NAN, 20, 5, 1, true);
    AAG_FillRoundRectA(n, 0, 0, 1e300, INFINITY, 5, 1, false);
    AAG_FillRoundRectA(n, 0, 0, 40, 20, NAN, NAN, false); // a NaN radius is none
    EXPECT_EQ(n.Transcript(), "g fillrect 0 0 40 20 #000000 p1x1\n");

    // Through a picture at its own size; with a mask in the colour mode only.
    RecordingGraphics p;
    p.ForeColor = 0x123456;
    AAG_FillRoundRectA(p, 3, 4, 40, 20, 5, 1, false);
    ASSERT_EQ(p.of("picture", "g").size(), 1u);
    EXPECT_EQ(p.of("picture", "g")[0].Args, (std::vector<double>{3, 4, 40, 20}));
    EXPECT_EQ(p.of("fillrect", "picture1").at(0).Color, 0x123456u);
    EXPECT_FALSE(p.of("span", "picture1/mask").empty());
    RecordingGraphics m;
    AAG_FillRoundRectA(m, 3, 4, 40, 20, 5, 1, true);
    EXPECT_TRUE(m.of("span", "picture1/mask").empty());
    EXPECT_FALSE(m.of("span", "picture1").empty());
}

TEST(AntialiasedFills, OvalOnTheImage)
{
    // The oval of the layer's own table: 9 by 9 about (100, 50) covers 96..104.
    QImage img = paper(200, 100, 0xFFFFFFFF);
    QtGraphics g(img);
    g.ForeColor = 0x000000;
    AAG_FillOvalA(g, 100, 50, 9, 9, 1);
    EXPECT_EQ(g.ForeColor, 0x000000u);
    for (int x = 90; x < 110; ++x)
        EXPECT_EQ(qRed(img.pixel(x, 50)) < 128, x >= 96 && x <= 104) << x;
    for (int y = 40; y < 60; ++y)
        EXPECT_EQ(qRed(img.pixel(100, y)) < 128, y >= 46 && y <= 54) << y;

    // 11 by 11 in a colour: the picture's (0, 0) lands on (cx - 5, cy - 5).
    QImage red = paper();
    QtGraphics r(red);
    r.ForeColor = 0xFF0000;
    AAG_FillOvalA(r, 60, 40, 11, 11, 1);
    EXPECT_EQ(red.pixel(60, 40), 0xFFFF0000u); // centre
    EXPECT_EQ(red.pixel(55, 40), 0xFFFF0000u); // picture (0, 5), on the rim
    EXPECT_EQ(red.pixel(56, 36), kPaper);      // picture (1, 1), outside
    EXPECT_EQ(red.pixel(54, 40), kPaper);      // left of the box
    const QRgb soft = red.pixel(55, 39);       // picture (0, 4), grey 50
    EXPECT_GT(qRed(soft), qRed(kPaper));
    EXPECT_LT(qRed(soft), 255);

    // Black over white: each pixel about its level, exactly outside.
    const Coverage c = OvalCoverage(60, 40, 30, 10, 1);
    QImage bw = paper(120, 90, 0xFFFFFFFF);
    QtGraphics b(bw);
    AAG_FillOvalA(b, 60, 40, 30, 10, 1);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool in = x >= c.X && x < c.X + c.W && y >= c.Y && y < c.Y + c.H;
            const int v = in ? c.At(x - c.X, y - c.Y) : 255;
            ASSERT_LE(std::abs(qRed(bw.pixel(x, y)) - v), 1) << x << "," << y;
        }

    // One by one: a single opaque pixel at the centre.
    QImage dot = paper();
    QtGraphics d(dot);
    d.ForeColor = 0x00FF00;
    AAG_FillOvalA(d, 50, 40, 1, 1, -1);
    EXPECT_EQ(dot.pixel(50, 40), 0xFF00FF00u);
    for (auto [x, y] : {std::pair<int, int>{49, 40}, {51, 40}, {50, 39}, {50, 41}})
        EXPECT_EQ(dot.pixel(x, y), kPaper) << x << "," << y;

    // No area: nothing at all.
    for (auto [w, h] : {std::pair<double, double>{0, 5}, {5, -2}, {0.5, 0.5}, {NAN, 3}}) {
        RecordingGraphics n;
        AAG_FillOvalA(n, 50, 50, w, h, 1);
        EXPECT_EQ(n.Transcript(), "") << w << "x" << h;
    }
}

// ---- The charts that use them ----

class TagProbe : public ChartProbe
{
  public:
    using ChartCore::DrawHelpTag;
    using ChartCore::Labels;
};

TEST(AntialiasedFillUsers, HelpTagBubbleCornersAreSoft)
{
    auto t = std::make_unique<TagProbe>();
    t->SetLocale(std::make_shared<platform::Locale>("en_US"));
    t->Open();
    t->SetType(200);
    t->SetControlSize(400, 300);
    t->Labels = {"L0", "L1", "L2", "L3"};
    t->AddSerie(SerieOf({1, 2, 3, 4}, "S0"));
    t->BorderColor = 0x2040A0;
    t->BackgroundColor = {0xFFFFCC};
    QImage img = paper(400, 300, 0xFFFFFFFF);
    QtGraphics g(img);
    t->DrawHelpTag(g, 200, 200, 2, 0);
    ASSERT_TRUE(t->HelpTag2->Buffer);
    ASSERT_EQ(t->HelpTag2->TailPosition, ChartHelpTag::TailBottom);
    const int left = 200 - int(t->HelpTag2->TailX);
    const int top = 200 - int(t->HelpTag2->Buffer->Height());
    const int w = int(t->HelpTag2->Buffer->Width());
    const int h = int(t->HelpTag2->Buffer->Height()) - 6; // without the tail
    auto between = [](QRgb p, QRgb a, QRgb b) {
        auto in = [](int v, int x, int y) { return v > std::min(x, y) && v < std::max(x, y); };
        return in(qRed(p), qRed(a), qRed(b)) && in(qGreen(p), qGreen(a), qGreen(b)) &&
               in(qBlue(p), qBlue(a), qBlue(b));
    };
    const QRgb paperWhite = 0xFFFFFFFF, border = 0xFF2040A0, inner = 0xFFFFFFCC;
    // The outer rim at each corner: the frame's colour in part over the paper.
    for (auto [x, y] : {std::pair<int, int>{left + 1, top + 1},
                        {left + w - 2, top + 1},
                        {left + 1, top + h - 2},
                        {left + w - 2, top + h - 2}})
        EXPECT_TRUE(between(img.pixel(x, y), paperWhite, border))
            << x - left << "," << y - top << ": " << std::hex << img.pixel(x, y);
    EXPECT_EQ(img.pixel(left, top), paperWhite); // the very corner stays clear
    // The inner area's corner: the background in part over the frame.
    EXPECT_TRUE(between(img.pixel(left + 2, top + 2), border, inner))
        << std::hex << img.pixel(left + 2, top + 2);
    // Hard where the sides are straight.
    EXPECT_EQ(img.pixel(left + w / 2, top), border);
    EXPECT_EQ(img.pixel(left, top + h / 2), border);
    EXPECT_EQ(img.pixel(left + 3, top + h / 2), inner);
}

TEST(AntialiasedFillUsers, OffscreenPieMaskIsTheAntialiasedOval)
{
    for (int64_t type : {800, 801}) {
        auto p = PieProbe::Make(type);
        p->BackgroundType = 1;
        p->DoughnutRadius = 0.5;
        p->Add({platform::ChartValue(1.0)}, 0x3366CC, "a");
        p->Add({platform::ChartValue(3.0)}, 0xCC3333, "b");
        RecordingGraphics g(400, 328);
        p->PlotPie(g);
        const auto ovals = g.of("picture", "picture1/mask");
        ASSERT_EQ(ovals.size(), type == 801 ? 2u : 1u) << type;
        // The pie's oval: its mask rows are the kernel's, row for row.
        const auto &box = ovals[0].Args;
        ASSERT_EQ(box.size(), 4u);
        EXPECT_GT(box[2], 100);
        const int64_t D = int64_t(box[2]), H = int64_t(box[3]);
        const Coverage c =
            OvalCoverage(int64_t(box[0]) + D / 2, int64_t(box[1]) + H / 2, box[2], box[3], 1);
        ASSERT_EQ(std::vector<double>({double(c.X), double(c.Y)}),
                  std::vector<double>({box[0], box[1]}));
        std::vector<uint8_t> levels(c.Levels.size(), 255);
        for (const auto &s : g.of("span", ovals[0].Text + "/mask")) {
            const size_t at = size_t(s.Args[1] * double(D) + s.Args[0]);
            ASSERT_LE(at + s.Levels.size(), levels.size());
            std::copy(s.Levels.begin(), s.Levels.end(), levels.begin() + std::ptrdiff_t(at));
        }
        EXPECT_EQ(levels, c.Levels) << type;
    }
}

} // namespace
