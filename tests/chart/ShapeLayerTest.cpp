// Vector shapes and pixel reads of the drawing layer on a QImage: which
// sector an arc covers for its angles, figures, scale, offset and outline,
// antialiased rims, shapes that cannot be drawn, and the colours read back.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform_ui/QtGraphics.h"

namespace {

constexpr double kPi = 3.141592653589793;

QImage white(int w = 200, int h = 100)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

platform::ArcShape arc(double x, double y, double d, double start, double sweep)
{
    platform::ArcShape a;
    a.X = x;
    a.Y = y;
    a.Width = d;
    a.Height = d;
    a.StartAngle = start;
    a.ArcAngle = sweep;
    a.Segments = 10000;
    a.FillColor = 0x000000;
    return a;
}

TEST(ShapeLayer, ArcCoversTheSectorOfItsAngles)
{
    // Probes at 25 pixels from the centre, every 45 degrees from 22.5.
    struct Case
    {
        double start, sweep;
        std::vector<bool> covered; // at 22.5, 67.5, ... 337.5 degrees
    };
    const double q = kPi / 2;
    const std::vector<Case> cases = {
        {0, q, {true, true, false, false, false, false, false, false}},
        {q, q, {false, false, true, true, false, false, false, false}},
        {0, -q, {false, false, false, false, false, false, true, true}},
        {1.0, 0, {false, false, false, false, false, false, false, false}},
        {2 * kPi + q, q, {false, false, true, true, false, false, false, false}},
        {-q, 3 * q, {true, true, true, true, false, false, true, true}},
        {1.0, 2 * kPi, {true, true, true, true, true, true, true, true}},
        {1.0, 3 * kPi, {true, true, true, true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        QImage img = white();
        {
            QtGraphics g(img);
            g.DrawObject(arc(100, 50, 80, c.start, c.sweep), 0, 0);
        }
        for (int k = 0; k < 8; ++k) {
            const double a = (22.5 + 45 * k) * kPi / 180;
            const int x = int(std::floor(100 + 25 * std::cos(a)));
            const int y = int(std::floor(50 + 25 * std::sin(a)));
            EXPECT_EQ(img.pixel(x, y), c.covered[size_t(k)] ? 0xFF000000u : 0xFFFFFFFFu)
                << c.start << " " << c.sweep << " at " << 22.5 + 45 * k;
        }
        EXPECT_EQ(img.pixel(100 + 45, 50), 0xFFFFFFFFu); // beyond the rim
    }
}

TEST(ShapeLayer, ArcRimIsAntialiased)
{
    QImage img = white();
    {
        QtGraphics g(img);
        g.DrawObject(arc(100.3, 50.3, 80, 0, 2 * kPi), 0, 0);
    }
    // Along the diagonal the rim passes through pixels partly covered.
    int partial = 0;
    for (int i = 20; i < 35; ++i) {
        const int level = qRed(img.pixel(100 + i, 50 + i));
        if (level > 10 && level < 245)
            ++partial;
    }
    EXPECT_GE(partial, 1);
    EXPECT_EQ(img.pixel(100 + 20, 50 + 20), 0xFF000000u);
    EXPECT_EQ(img.pixel(100 + 34, 50 + 34), 0xFFFFFFFFu);
}

TEST(ShapeLayer, FigureOffsetScaleOutlineAndTransparency)
{
    QImage img = white();
    {
        QtGraphics g(img);
        platform::FigureShape f;
        // A square of 10 relative to (X, Y), drawn twice as large, moved by (5, 5).
        f.AddLine(0, 0, 10, 0);
        f.AddLine(10, 0, 10, 10);
        f.AddLine(10, 10, 0, 10);
        f.X = 20;
        f.Y = 10;
        f.Scale = 2;
        f.FillColor = 0x0000FF;
        f.Border = 100;
        f.BorderColor = 0xFF0000;
        f.BorderWidth = 2;
        g.DrawObject(f, 5, 5);
        platform::ArcShape half = arc(150, 50, 60, 0, 2 * kPi);
        half.FillColor = 0x7F000000; // half transparent black
        g.DrawObject(half, 0, 0);
    }
    EXPECT_EQ(img.pixel(35, 25), 0xFF0000FFu); // inside the scaled square 25..45, 15..35
    EXPECT_EQ(img.pixel(40, 30), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(25, 25), 0xFFFF0000u); // on its outline
    EXPECT_EQ(img.pixel(48, 25), 0xFFFFFFFFu);
    EXPECT_NEAR(qRed(img.pixel(150, 50)), 128, 2);
}

TEST(ShapeLayer, ShapesThatCannotBeDrawnDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<platform::ArcShape> arcs = {
        arc(nan, 50, 80, 0, 1),   arc(100, 50, inf, 0, 1), arc(100, 50, 80, nan, 1),
        arc(100, 50, 80, 0, inf), arc(100, 50, -80, 0, 1), arc(100, 50, 0, 0, 1),
    };
    arcs.push_back(arc(100, 50, 80, 0, 1));
    arcs.back().Scale = nan;
    QImage img = white();
    {
        QtGraphics g(img);
        for (const auto &a : arcs)
            g.DrawObject(a, 0, 0);
        platform::FigureShape two; // a segment has no area
        two.AddLine(0, 0, 50, 50);
        g.DrawObject(two, 0, 0);
        platform::FigureShape far;
        far.AddLine(0, 0, 10, 0);
        far.AddLine(10, 0, 5, 10);
        far.X = inf;
        g.DrawObject(far, 0, 0);
    }
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(img.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    // Far coordinates are held to the rasteriser's range and end.
    QtGraphics g(img);
    platform::FigureShape huge;
    huge.AddLine(0, 0, 1e30f, 0);
    huge.AddLine(1e30f, 0, 5, 1e30f);
    g.DrawObject(huge, 0, 0);
    g.DrawObject(arc(100, 50, 1e300, 0, 1), 0, 0);
    EXPECT_EQ(img.pixel(1, 0), 0xFF000000u);
}

TEST(ShapeLayer, LineBreakStartsTheNextLineBelow)
{
    // Rows with ink of "A" alone and of "A", a break and "B", baseline 30.
    auto rows = [](const char *text) {
        QImage img = white();
        {
            QtGraphics g(img);
            g.TextSize = 12;
            g.DrawString(text, 10, 30);
        }
        int top = 100, bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qRed(img.pixel(x, y)) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair<int, int>(top, bottom);
    };
    const auto one = rows("A"), two = rows("A\nB");
    ASSERT_LE(one.first, 30);
    EXPECT_EQ(two.first, one.first);
    EXPECT_LE(one.second, 30);
    EXPECT_GT(two.second, 30 + 8); // the second line's glyph lies under the first
    EXPECT_EQ(rows("A\r\nB"), two);
}

TEST(ShapeLayer, PixelReadsTheChartColourAndTransparentWhiteOutside)
{
    QImage img(100, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(0);
    QtGraphics g(img);
    g.ForeColor = 0x3366CC;
    g.FillRect(10, 10, 20, 20);
    g.ForeColor = 0x80FF0000; // red at about half opacity
    g.FillRect(50, 10, 10, 10);
    EXPECT_EQ(g.Pixel(15, 15), 0x003366CCu);
    EXPECT_EQ(g.Pixel(5, 5), 0xFFFFFFFFu); // nothing drawn there
    const platform::GraphicsColor half = g.Pixel(55, 15);
    EXPECT_NEAR(double(half >> 24), 128, 1);
    EXPECT_EQ(half & 0xFFFFFF, 0xFF0000u);
    for (auto [x, y] : std::vector<std::pair<double, double>>{
             {-1, 5}, {5, -1}, {100, 5}, {5, 60}, {1e300, 0}, {std::nan(""), 3}})
        EXPECT_EQ(g.Pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    // A clip reads in its own coordinates, and nothing beyond its rectangle.
    auto c = g.Clip(10, 10, 30, 30);
    EXPECT_EQ(c->Pixel(0, 0), 0x003366CCu);
    EXPECT_EQ(c->Pixel(35, 0), 0xFFFFFFFFu);
    EXPECT_EQ(c->Pixel(-5, 0), 0xFFFFFFFFu);
}

} // namespace
