// The antialiased lines as they are drawn straight into an image, against a
// plain reference: every pixel of the line's box by the distance rule (or
// the dash pattern), each blended on its own through the context's span
// blending, on a background of varied colours and opacities.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "platform_ui/QtGraphics.h"

using platform::GraphicsPixel;

namespace {

// Draws each line of a table through AntialiasedGraphics into one image and, pixel by pixel from
// reference(), into a second image that began the same, then compares the two images whole.
// Segment is one row of the table, and reference() turns it into a box of blend levels that the
// test hands to BlendSpan one at a time. The images are not reset between lines of one paint, so
// later lines also blend over earlier ones and both sides have to be drawn in step.
struct Segment
{
    const char *name;
    double x1, y1, x2, y2;
    // The order matters, as the table fills these by position: "dots" ends in 1, 3, which is dash
    // 1 and gap 3 with pen and band left at 1.
    float dash = 3, gap = 1, pen = 1, band = 1;
    // Picks the drawing call. Slanted lines with this set still come out solid, as reference()
    // uses the dash pattern only for a box one pixel wide or high.
    bool dotted = true;
};

bool whole(double v)
{
    return std::ceil(v) == std::floor(v);
}

// The levels of the line's box, every pixel worked out on its own.
struct Reference
{
    int64_t X0 = 0, Y0 = 0, W = 0, H = 0;
    // Row by row, W levels to a row: 0 is the line itself, 255 leaves the pixel alone.
    std::vector<uint8_t> levels;
};

Reference reference(const Segment &k)
{
    Reference r;
    r.X0 = GraphicsPixel(std::min(k.x1, k.x2));
    r.Y0 = GraphicsPixel(std::min(k.y1, k.y2));
    r.W = GraphicsPixel(std::abs(k.x2 - k.x1) + 1);
    r.H = GraphicsPixel(std::abs(k.y2 - k.y1) + 1);
    const double band = std::max(0.0, double(k.band));
    // The box grows right and down only, as X0 and Y0 stay put. "horizontal whole" goes from 81 by
    // 1 to 83 by 3 and so misses the dash branch below, while the tables' dashed lines at 10.5 or
    // 40.5 stay one pixel thick and reach it. A band of 0 adds nothing, so "no band vertical" is
    // dashed too.
    if ((r.W == 1 || r.H == 1) && whole(k.x1) && whole(k.y1)) {
        const int64_t grow = 2 * int64_t(std::ceil(band));
        r.W += grow, r.H += grow;
    }
    r.levels.assign(size_t(r.W * r.H), 255);
    auto at = [&](int64_t x, int64_t y) -> uint8_t & { return r.levels[size_t(y * r.W + x)]; };
    if (k.dotted && (r.W == 1 || r.H == 1)) {
        const int64_t dash = std::lround(k.dash), gap = std::lround(k.gap);
        const int64_t last = (r.H == 1 ? r.W : r.H) - 1;
        // The last dash may run past the end of the line, so positions beyond it are dropped.
        auto mark = [&](int64_t i) {
            if (i <= last)
                (r.H == 1 ? at(i, 0) : at(0, i)) = 0;
        };
        // A dash of 1 marks single pixels gap apart: 1 and 3 give 0, 3, 6. Longer dashes cover
        // dash + 1 pixels: 3 and 2 step by 5 and mark 0 to 3, then 5 to 8, leaving one pixel free.
        const int64_t step = dash == 1 ? gap : dash + gap;
        // A step of 0 would never move on, so the whole line is marked instead.
        if (step <= 0)
            for (int64_t i = 0; i <= last; ++i)
                mark(i);
        else
            for (int64_t i = 0; i <= last; i += step)
                for (int64_t j = i; j <= i + (dash == 1 ? 0 : dash); ++j)
                    mark(j);
        return r;
    }
    const double half = double(k.pen) / 2, outer = half + band;
    for (int64_t y = 0; y < r.H; ++y)
        for (int64_t x = 0; x < r.W; ++x) {
            double dist;
            // Equal end points have no slope (0 / 0), so just the first pixel of the box is set.
            if (k.x1 == k.x2 && k.y1 == k.y2) {
                at(x, y) = x == 0 && y == 0 ? 0 : 255;
                continue;
            }
            if (k.x1 == k.x2) {
                dist = double(x);
            } else {
                const double m = (k.y1 - k.y2) / (k.x1 - k.x2);
                // Coordinates count from the box's top left corner. A negative slope starts at the
                // bottom left: "diagonal rising" has m = -1 and H = 41, so c = 40 and pixel (0,
                // 40) lies at distance 0.
                const double c = m < 0 ? double(r.H - 1) : 0.0;
                dist = std::abs(m * double(x) - double(y) + c) / std::sqrt(m * m + 1);
            }
            // Solid up to half the pen, then a ramp across the band: with pen 1 and band 1,
            // distance 1 gives 255 * 0.5 = 127.5, cut to 127.
            if (dist <= half)
                at(x, y) = 0;
            else if (dist <= outer && band > 0)
                at(x, y) = uint8_t(std::min(255.0, std::trunc(255.0 * (dist - half) / band)));
        }
    return r;
}

// A background that shows any blending slip: colours change along both
// axes, and a band of rows is half transparent.
QImage background(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = y >= 30 && y < 45 ? 128 : 255;
            // The image format stores colours already multiplied by their alpha, so they are
            // converted before being written.
            img.setPixel(x, y, qPremultiply(qRgba((x * 7) % 256, (y * 5) % 256, (x * y) % 256, a)));
        }
    return img;
}

// Position of the first differing pixel, searched row by row, or empty text when the images agree.
// Both images must have the same size.
std::string firstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

TEST(AntialiasedScanlines, SegmentsMatchThePixelByPixelRule)
{
    const Segment segments[] = {
        {"steep", 10, 5, 14, 60},
        {"steep reversed", 14, 60, 10, 5},
        {"shallow", 5, 10, 100, 17},
        {"diagonal rising", 20, 70, 60, 30},
        {"one step", 40, 40, 41, 41},
        {"horizontal whole", 10, 20, 90, 20},
        {"vertical whole", 30, 5, 30, 70},
        {"equal end points", 50, 50, 50, 50},
        {"not whole", 10.3, 5.7, 80.9, 40.2},
        {"pen 2", 15, 60, 90, 25, 3, 1, 2, 1},
        {"band 0.5", 15, 25, 70, 75, 3, 1, 3, 0.5f},
        {"no band", 5, 75, 110, 5, 3, 1, 1, 0},
        {"no band vertical", 70, 10, 70, 60, 3, 1, 1, 0},
        {"plain line", 12, 8, 55, 66, 3, 1, 1, 1, false},
        {"dots", 0, 10.5, 100, 10.5, 1, 3},
        {"dashes", 0, 12.5, 100, 12.5, 3, 2},
        {"rounded dashes", 0, 14.5, 100, 14.5, 2.4f, 1.6f},
        {"no gap", 0, 16.5, 100, 16.5, 3, 0},
        {"vertical dots", 40.5, 0, 40.5, 70, 1, 3},
        {"vertical dashes", 42.5, 0, 42.5, 70, 3, 2},
        {"clipped both ends", -30, -20, 150, 95},
        {"shallow beyond both edges", -5, 40, 200, 41},
        {"past the right edge", 110, -50, 125, 100},
        {"short across the top left", -3, -2, 5, 6},
        {"short across the top left again", -4, -6, 2, 4},
        {"same slope", 60, 40, 67, 44},
        {"same slope, band 0.5", 60, 40, 67, 44, 3, 1, 1, 0.5f},
        {"same slope, pen 2", 60, 40, 67, 44, 3, 1, 2, 1},
        {"same slope at the corner", 115, 76, 122, 80},
        {"dashes from above", 60.5, -7, 60.5, 50, 3, 2},
        {"dashes from the left", -9, 18.5, 60, 18.5, 3, 2},
        {"beyond the bottom", 10, 85, 90, 120},
    };
    struct Paint
    {
        const char *name;
        platform::GraphicsColor colour;
        double transparency;
        bool clip;
    } paints[] = {
        {"opaque", 0x3366CC, 0, false},
        {"transparent", 0x40C02010, 0.3, false},
        {"clipped", 0x000000, 0, true},
    };
    for (const Paint &p : paints) {
        QImage fast = background(120, 80), slow = background(120, 80);
        QtGraphics fg(fast), sg(slow);
        // These own the clipped contexts and must outlive the references f and s, which otherwise
        // stand for the contexts of the whole images.
        std::unique_ptr<platform::Graphics> fc, sc;
        if (p.clip)
            fc = fg.Clip(15, 12, 70, 50), sc = sg.Clip(15, 12, 70, 50);
        platform::Graphics &f = fc ? *fc : fg, &s = sc ? *sc : sg;
        for (platform::Graphics *g : {&f, &s})
            g->ForeColor = p.colour, g->Transparency = p.transparency;
        for (const Segment &k : segments) {
            // Twice each: a shape seen before must come out the same.
            for (int pass = 0; pass < 2; ++pass) {
                if (k.dotted)
                    AntialiasedGraphics::AAG_DrawDottedLineA(f, k.x1, k.y1, k.x2, k.y2, k.dash,
                                                             k.gap, k.pen, k.band);
                else
                    AntialiasedGraphics::AAG_DrawLineA(f, k.x1, k.y1, k.x2, k.y2, k.pen, k.band);
                // The box is not cut to the image or the clip, so BlendSpan also gets positions
                // such as (-30, -20).
                const Reference r = reference(k);
                for (int64_t y = 0; y < r.H; ++y)
                    for (int64_t x = 0; x < r.W; ++x) {
                        const uint8_t v = r.levels[size_t(y * r.W + x)];
                        if (v != 255)
                            s.BlendSpan(r.X0 + x, r.Y0 + y, &v, 1);
                    }
            }
            // Stops at the first difference, since the images carry on and one wrong pixel would
            // fail the later lines as well.
            ASSERT_EQ(firstDifference(fast, slow), "") << p.name << ": " << k.name;
            EXPECT_EQ(f.ForeColor, p.colour);
        }
    }
}

} // namespace
