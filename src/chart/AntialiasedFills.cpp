// The antialiased round rectangle and ellipse. Each is drawn through a
// picture of its own size: the colour everywhere, and a mask whose levels
// say how much of each pixel shows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/AntialiasedGraphics.h"

using platform::Graphics;
using platform::GraphicsPixel;

namespace AntialiasedGraphics {

namespace {

constexpr platform::GraphicsColor kBlack = 0x000000;
constexpr platform::GraphicsColor kWhite = 0xFFFFFF;

bool finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

double sq(double v)
{
    return v * v;
}

// Black up to edge, then greys across the band, then white.
uint8_t rimLevel(double dist, double edge, double band)
{
    if (dist <= edge)
        return 0;
    if (dist <= edge + band) {
        const double v = std::trunc(255.0 * (dist - edge) / band);
        return uint8_t(std::clamp(v, 0.0, 255.0));
    }
    return 255;
}

struct RoundRect
{
    double r = 0, band = 0, W1 = 0, H1 = 0;
    int64_t W = 0, H = 0;
    bool wide = false;

    // Only the corners are soft; every other pixel is black.
    uint8_t level(int64_t ix, int64_t iy) const
    {
        const double x = double(ix), y = double(iy);
        const bool left = 0 <= x && x < r, right = W1 - r < x && x <= W1;
        const bool top = 0 <= y && y < r, bottom = H1 - r < y && y <= H1;
        double cx, cy;
        if (left && top)
            cx = r, cy = r;
        else if (right && top)
            cx = W1 - r, cy = r;
        else if (left && bottom)
            cx = r, cy = H1 - r;
        else if (right && bottom)
            cx = W1 - r, cy = H1 - r;
        else
            return 0;
        return rimLevel(std::sqrt(sq(x - cx) + sq(y - cy)), r, band);
    }

    // The strips that hold the corners, [x0, x1) by [y0, y1): the columns
    // at both ends of a wide shape, else the rows at top and bottom. The
    // rest of the mask stays black, so a long tag costs its corners only.
    struct Strip
    {
        int64_t x0, y0, x1, y1;
    };
    std::vector<Strip> strips(int64_t pw, int64_t ph) const
    {
        const int64_t before = std::min<int64_t>(wide ? pw : ph, int64_t(std::ceil(r)));
        const int64_t after = std::max<int64_t>(0, int64_t((wide ? W1 : H1) - r + 1));
        if (wide)
            return {{0, 0, before, ph}, {after, 0, pw, ph}};
        return {{0, 0, pw, before}, {0, after, pw, ph}};
    }
};

// The effective radius, below 1 when the shape is a plain rectangle.
double effectiveRadius(double w, double h, double radius)
{
    if (!(radius == radius))
        return 0;
    return std::min({radius, w / 2, h / 2});
}

RoundRect roundRect(double w, double h, double radius, double band)
{
    RoundRect s;
    s.r = effectiveRadius(w, h, radius);
    s.band = RoundRectBand(s.r, band);
    s.W = GraphicsPixel(w), s.H = GraphicsPixel(h);
    s.W1 = w - 1, s.H1 = h - 1;
    s.wide = w > h;
    return s;
}

struct Oval
{
    double f1x = 0, f1y = 0, f2x = 0, f2y = 0, L = 0, band = 1;
    int64_t W = 0, H = 0;

    // By the two focal distances: their sum is the major axis on the rim.
    uint8_t level(int64_t ix, int64_t iy) const
    {
        const double x = double(ix), y = double(iy);
        const double d =
            std::sqrt(sq(x - f1x) + sq(y - f1y)) + std::sqrt(sq(x - f2x) + sq(y - f2y));
        return rimLevel(d, L, band);
    }
};

Oval oval(int64_t W, int64_t H, double w, double h, double band)
{
    Oval o;
    o.W = W, o.H = H;
    o.band = band == -1 ? 1.0 : band;
    const double a = double(W - 1) / 2, b = double(H - 1) / 2;
    if (w >= h) {
        const double c = std::sqrt(std::max(0.0, sq(a) - sq(b)));
        o.f1x = a - c, o.f1y = b, o.f2x = a + c, o.f2y = b;
        o.L = (a - c) + (a + c);
    } else {
        const double c = std::sqrt(std::max(0.0, sq(b) - sq(a)));
        o.f1x = a, o.f1y = b - c, o.f2x = a, o.f2y = b + c;
        o.L = (b - c) + (b + c);
    }
    return o;
}

// Writes the levels of [x0, x1) by [y0, y1) into a mask: white there, then
// black blended row by row at the coverage 255 - level, which leaves
// exactly the grey of each level.
template <class Shape>
void writeLevels(Graphics &mask, const Shape &s, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    if (x0 >= x1 || y0 >= y1)
        return;
    mask.Transparency = 0;
    mask.ForeColor = kWhite;
    mask.FillRect(double(x0), double(y0), double(x1 - x0), double(y1 - y0));
    mask.ForeColor = kBlack;
    std::vector<uint8_t> row(size_t(x1 - x0));
    for (int64_t y = y0; y < y1; ++y) {
        int64_t first = -1, last = -1;
        for (int64_t x = x0; x < x1; ++x) {
            const uint8_t v = s.level(x, y);
            row[size_t(x - x0)] = v;
            if (v != 255) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
            mask.BlendSpan(first, y, row.data() + (first - x0), last - first + 1);
    }
}

template <class Shape> Coverage collect(const Shape &s, int64_t x, int64_t y)
{
    Coverage cv;
    cv.X = x, cv.Y = y;
    if (s.W <= 0 || s.H <= 0 || s.W * s.H > 4000000)
        return cv;
    cv.W = s.W, cv.H = s.H;
    cv.Levels.resize(size_t(s.W * s.H));
    for (int64_t yy = 0; yy < s.H; ++yy)
        for (int64_t xx = 0; xx < s.W; ++xx)
            cv.Levels[size_t(yy * s.W + xx)] = s.level(xx, yy);
    return cv;
}

} // namespace

double RoundRectBand(double radius, double band)
{
    if (band != -1)
        return band;
    return radius >= 5 ? 2.5 : std::sqrt(std::max(0.0, radius));
}

Coverage RoundRectCoverage(double x, double y, double w, double h, double radius, double band)
{
    if (!finite(x, y, w, h) || !(effectiveRadius(w, h, radius) >= 1))
        return {};
    return collect(roundRect(w, h, radius, band), GraphicsPixel(x), GraphicsPixel(y));
}

Coverage OvalCoverage(int64_t cx, int64_t cy, double w, double h, double band)
{
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return {};
    const int64_t W = GraphicsPixel(w), H = GraphicsPixel(h);
    return collect(oval(W, H, w, h, band), cx - W / 2, cy - H / 2);
}

void AAG_FillRoundRectA(Graphics &g, double x, double y, double w, double h, double radius,
                        double band, bool maskOnly)
{
    if (!finite(x, y, w, h) || w <= 0 || h <= 0)
        return;
    const RoundRect s = roundRect(w, h, radius, band);
    if (!(s.r >= 1)) {
        if (maskOnly)
            g.ForeColor = kBlack;
        g.FillRect(x, y, w, h);
        return;
    }
    auto picture = g.NewPicture(s.W, s.H);
    if (!picture)
        return;
    const int64_t pw = picture->Width(), ph = picture->Height();
    // In mask-only mode the coverage is the picture itself, drawn opaque;
    // a new mask is black, so the colour layer starts black too.
    Graphics &colour = picture->GetGraphics();
    colour.ForeColor = maskOnly ? kBlack : g.ForeColor;
    colour.FillRect(0, 0, maskOnly ? double(pw) : w, maskOnly ? double(ph) : h);
    Graphics &mask = maskOnly ? colour : picture->Mask();
    for (const auto &strip : s.strips(pw, ph))
        writeLevels(mask, s, strip.x0, strip.y0, strip.x1, strip.y1);
    g.DrawPicture(*picture, x, y);
}

void AAG_FillOvalA(Graphics &g, int64_t cx, int64_t cy, double w, double h, double band)
{
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return;
    const int64_t W = GraphicsPixel(w), H = GraphicsPixel(h);
    auto picture = g.NewPicture(W, H);
    if (!picture)
        return;
    const int64_t pw = picture->Width(), ph = picture->Height();
    Graphics &colour = picture->GetGraphics();
    colour.ForeColor = g.ForeColor;
    AAG_FillAll(colour);
    writeLevels(picture->Mask(), oval(pw, ph, w, h, band), 0, 0, pw, ph);
    g.DrawPicture(*picture, double(cx - W / 2), double(cy - H / 2));
}

} // namespace AntialiasedGraphics
