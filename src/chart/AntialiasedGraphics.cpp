#include "chart/AntialiasedGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using platform::Graphics;
using platform::GraphicsPixel;

namespace AntialiasedGraphics {

namespace {

bool whole(double v)
{
    return std::ceil(v) == std::floor(v);
}

bool finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// One row of levels, reused so drawing a segment allocates nothing once the
// buffer has grown to the widest visible row.
std::vector<uint8_t> &rowBuffer(size_t n)
{
    thread_local std::vector<uint8_t> row;
    if (row.size() < n)
        row.resize(n);
    return row;
}

// Level of a pixel at distance dist from the line's centre: black inside
// the stroke, fading to white across the band.
inline uint8_t bandLevel(double dist, double half, double outer, double band)
{
    if (dist <= half)
        return 0;
    if (dist <= outer && band > 0) {
        const double v = 255.0 * (dist - half) / band;
        return v >= 255 ? 255 : uint8_t(v);
    }
    return 255;
}

// The picture a line operation would draw: its origin and size, and which
// rule gives a pixel's level.
struct Shape
{
    enum Kind { Slanted, Rows, Columns, Dot } kind = Slanted;
    int64_t X0 = 0, Y0 = 0, W = 0, H = 0;
    double m = 0, c = 0, d = 1, half = 0, outer = 0, band = 0;
    // Slanted: 1 / m, and half the width in columns of the band's run.
    double invM = 0, runHalf = 0;

    // The terms of a slanted line's distance rule, left out until a level is
    // worked out: a shape seen before needs only its key.
    void Complete()
    {
        if (kind != Slanted)
            return;
        d = std::sqrt(m * m + 1);
        invM = 1 / m;
        runHalf = outer * d * std::abs(invM);
    }

    // Level of pixel (x, y) of the picture, 255 when uncovered.
    uint8_t level(int64_t x, int64_t y) const
    {
        switch (kind) {
        case Dot:
            return x == 0 && y == 0 ? 0 : 255;
        case Rows:
            return bandLevel(double(y), half, outer, band);
        case Columns:
            return bandLevel(double(x), half, outer, band);
        default:
            return bandLevel(std::abs(m * double(x) - double(y) + c) / d, half, outer, band);
        }
    }
    // Columns of row y, inside [xl, xr), that may be covered, [from, to]:
    // a straight band meets a row in one run around the line's crossing.
    // The run is widened by far more than rounding can move an edge;
    // level() decides.
    void candidates(int64_t y, int64_t xl, int64_t xr, int64_t &from, int64_t &to) const
    {
        from = xl, to = xr - 1;
        const double centre = (double(y) - c) * invM;
        const double slack =
            1e-9 * (std::abs(centre) + runHalf + (double(y) + std::abs(c)) * std::abs(invM)) + 1e-6;
        double lo = centre - runHalf - slack, hi = centre + runHalf + slack;
        if (!std::isfinite(lo) || !std::isfinite(hi))
            return;
        lo = std::clamp(lo, double(xl) - 1, double(xr));
        hi = std::clamp(hi, double(xl) - 1, double(xr));
        int64_t f = int64_t(lo), t = int64_t(hi);
        f += double(f) < lo; // ceiling
        t -= double(t) > hi; // floor
        from = std::max(xl, f);
        to = std::min(xr - 1, t);
    }
};

Shape lineShape(double x1, double y1, double x2, double y2, double pen, double feather, bool widen)
{
    Shape s;
    s.X0 = GraphicsPixel(std::min(x1, x2));
    s.Y0 = GraphicsPixel(std::min(y1, y2));
    s.W = GraphicsPixel(std::abs(x2 - x1) + 1);
    s.H = GraphicsPixel(std::abs(y2 - y1) + 1);
    if (widen && (s.W == 1 || s.H == 1) && whole(x1) && whole(y1)) {
        const int64_t grow = 2 * GraphicsPixel(std::ceil(std::max(0.0, feather)));
        s.W += grow;
        s.H += grow;
    }
    s.half = pen / 2;
    s.band = std::max(0.0, feather);
    s.outer = s.half + s.band;
    if (x1 == x2 && y1 == y2) {
        s.kind = Shape::Dot;
    } else if (x1 == x2) {
        // No slope: the mirror of the horizontal rule, levels by column.
        s.kind = Shape::Columns;
    } else {
        s.m = (y1 - y2) / (x1 - x2);
        s.c = s.m < 0 ? double(s.H - 1) : 0.0;
        s.kind = s.m == 0 ? Shape::Rows : Shape::Slanted;
    }
    return s;
}

// bandLevel without branches for the inner loop of slanted lines, the band
// known to be 1, above 0 or none; the same level for every distance (a
// division by 1 is exact, NaN is white).
enum BandKind { UnitBand, AnyBand, NoBand };
template <BandKind K> inline uint8_t bandLevelOf(double dist, const Shape &s)
{
    if constexpr (K == NoBand) {
        return dist <= s.half ? 0 : 255;
    } else {
        double v = K == UnitBand ? 255.0 * (dist - s.half) : 255.0 * (dist - s.half) / s.band;
        v = v > 0.0 ? v : 0.0;
        v = v < 255.0 ? v : 255.0;
        const uint32_t outside = uint32_t(!(dist <= s.outer)) * 255u;
        return uint8_t(uint32_t(int32_t(v)) | outside);
    }
}

template <BandKind K, class Out>
void slanted(const Shape &s, int64_t xl, int64_t xr, int64_t y0, int64_t y1, Out &out)
{
    for (int64_t y = y0; y < y1; ++y) {
        int64_t from, to;
        s.candidates(y, xl, xr, from, to);
        if (from > to)
            continue;
        out.Row(y);
        const double row = double(y);
        for (int64_t x = from; x <= to; ++x) {
            const double dist = std::abs(s.m * double(x) - row + s.c) / s.d;
            out.Put(x, bandLevelOf<K>(dist, s));
        }
        out.End();
    }
}

template <class Out>
void slantedAnyBand(const Shape &s, int64_t xl, int64_t xr, int64_t y0, int64_t y1, Out &out)
{
    if (s.band == 1)
        slanted<UnitBand>(s, xl, xr, y0, y1, out);
    else if (s.band > 0)
        slanted<AnyBand>(s, xl, xr, y0, y1, out);
    else
        slanted<NoBand>(s, xl, xr, y0, y1, out);
}

// Walks the visible part [xl, xr) x [y0, y1) of a shape (its own
// coordinates) row by row: out.Row(y), out.Put(x, level) left to right over
// the columns that may be covered, out.End().
template <class Out>
void rasterise(const Shape &s, int64_t xl, int64_t xr, int64_t y0, int64_t y1, Out &out)
{
    switch (s.kind) {
    case Shape::Dot:
        if (xl <= 0 && 0 < xr && y0 <= 0 && 0 < y1) {
            out.Row(0);
            out.Put(0, 0);
            out.End();
        }
        return;
    case Shape::Rows:
        for (int64_t y = y0; y < y1; ++y) {
            if (double(y) > s.outer)
                break; // the rows below are white
            const uint8_t v = s.level(0, y);
            if (v == 255)
                continue;
            out.Row(y);
            for (int64_t x = xl; x < xr; ++x)
                out.Put(x, v);
            out.End();
        }
        return;
    case Shape::Columns: {
        // The columns right of the band are white.
        const int64_t right =
            s.outer < double(xr) ? std::min(xr, int64_t(std::max(0.0, s.outer)) + 1) : xr;
        for (int64_t y = y0; y < y1; ++y) {
            out.Row(y);
            for (int64_t x = xl; x < right; ++x)
                out.Put(x, s.level(x, 0));
            out.End();
        }
        return;
    }
    case Shape::Slanted:
        slantedAnyBand(s, xl, xr, y0, y1, out);
        return;
    }
}

// x / 255 rounded, for x up to 255 * 255.
inline uint32_t div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// A pixel's four channels one to a 16-bit lane, and back.
inline uint64_t lanes(uint32_t p)
{
    return (uint64_t(p & 0xFF00FF00u) << 24) | (p & 0x00FF00FFu);
}
inline uint32_t packed(uint64_t l)
{
    return uint32_t(l & 0x00FF00FFu) | uint32_t((l >> 24) & 0xFF00FF00u);
}

// Blends straight into a 32-bit premultiplied surface, by the platform's
// rule for coverage spans: source-over of the colour at its opacity times
// the coverage, each channel rounded on its own (all four at once here, one
// to a lane: no lane can carry into the next). The members are copies of
// other types than the pixels, so a pixel store makes nothing reload.
template <bool Opaque> struct ScanlineOut
{
    uint32_t *bits;
    int64_t stride, dx, dy; // dx, dy: surface pixel of the shape's (0, 0)
    uint64_t src, opacity;
    int64_t base = 0;

    ScanlineOut(const platform::GraphicsScanlines &p, int64_t x0, int64_t y0)
        : bits(p.Bits), stride(p.Stride), dx(p.OriginX + x0), dy(p.OriginY + y0),
          src(lanes(0xFF000000u | p.Colour)), opacity(p.Opacity)
    {}
    void Row(int64_t y) { base = (dy + y) * stride + dx; }
    void Prefetch(int64_t y, int64_t x) const
    {
        __builtin_prefetch(bits + ((dy + y) * stride + dx + x), 1);
    }
    // No branch on the level: at opacity 0 the sum gives the pixel back, at
    // 255 the colour, as the per-channel rule does.
    void Put(int64_t x, uint8_t level)
    {
        const uint64_t cover = 255u - level;
        const uint64_t a = Opaque ? cover : div255(uint32_t(opacity * cover));
        uint32_t &dst = bits[base + x];
        uint64_t t = src * a + lanes(dst) * (255 - a) + 0x0080008000800080u;
        t = ((t + ((t >> 8) & 0x00FF00FF00FF00FFu)) >> 8) & 0x00FF00FF00FF00FFu;
        dst = packed(t);
    }
    void End() {}
};

// Calls f with the blender for the context's pixels and the shape at
// (x0, y0); an opaque colour skips a multiplication per pixel.
template <class F>
void onScanlines(const platform::GraphicsScanlines &px, int64_t x0, int64_t y0, F &&f)
{
    if (px.Opacity == 255) {
        ScanlineOut<true> out(px, x0, y0);
        f(out);
    } else {
        ScanlineOut<false> out(px, x0, y0);
        f(out);
    }
}

// The covered runs of a short slanted shape, row by row. A line plot's
// segments repeat few slopes, so each shape is worked out once and after
// that only blended; the key is all its levels depend on. The key and the
// runs share the first cache line.
constexpr int64_t kRunSide = 16;
constexpr size_t kRunSets = 1024;
struct alignas(64) ShapeRuns
{
    double m = 0, half = 0, band = 0;
    int16_t W = 0, H = 0; // W 0: an empty slot
    uint8_t from[kRunSide] = {}, len[kRunSide] = {};
    uint8_t levels[kRunSide * kRunSide] = {};
};

struct RunsOut
{
    ShapeRuns &e;
    int64_t y = 0, first = -1, last = -1;
    int64_t pos = 0;

    void Row(int64_t yy) { y = yy, first = -1, last = -1; }
    void Put(int64_t x, uint8_t v)
    {
        if (first < 0) {
            if (v == 255)
                return;
            first = x;
        }
        e.levels[pos + (x - first)] = v;
        if (v != 255)
            last = x;
    }
    void End()
    {
        if (first < 0)
            return;
        e.from[y] = uint8_t(first);
        e.len[y] = uint8_t(last - first + 1);
        pos += e.len[y];
    }
};

uint64_t bitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Two ways per set; a miss replaces the way not used last.
const ShapeRuns &shapeRuns(const Shape &s)
{
    struct Set
    {
        ShapeRuns way[2];
        int last = 0;
    };
    thread_local std::unique_ptr<Set[]> sets;
    if (!sets)
        sets = std::make_unique<Set[]>(kRunSets);
    uint64_t h = bitsOf(s.m) ^ (bitsOf(s.half) * 0x9E3779B97F4A7C15u) ^
                 (bitsOf(s.band) * 0xC2B2AE3D27D4EB4Fu) ^ (uint64_t(s.W) << 40) ^
                 (uint64_t(s.H) << 20);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    Set &set = sets[h & (kRunSets - 1)];
    for (int i = 0; i < 2; ++i) {
        const ShapeRuns &e = set.way[i];
        if (e.W == s.W && e.H == s.H && bitsOf(e.m) == bitsOf(s.m) &&
            bitsOf(e.half) == bitsOf(s.half) && bitsOf(e.band) == bitsOf(s.band)) {
            set.last = i;
            return e;
        }
    }
    set.last = 1 - set.last;
    ShapeRuns &e = set.way[set.last];
    e.m = s.m, e.half = s.half, e.band = s.band;
    e.W = int16_t(s.W), e.H = int16_t(s.H);
    std::fill(std::begin(e.len), std::end(e.len), uint8_t(0));
    Shape full = s;
    full.Complete();
    RunsOut out{e};
    slantedAnyBand(full, 0, full.W, 0, full.H, out);
    return e;
}

template <class Out>
void blendRuns(const ShapeRuns &e, int64_t xl, int64_t xr, int64_t y0, int64_t y1, Out &out)
{
    int64_t at = 0;
    for (int64_t y = 0; y < y0; ++y)
        at += e.len[y];
    // Each row lies on its own cache line: ask for them all at once.
    for (int64_t y = y0; y < y1; ++y)
        out.Prefetch(y, std::clamp<int64_t>(e.from[y], xl, xr - 1));
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t f = e.from[y], n = e.len[y];
        const int64_t lo = std::max(f, xl), hi = std::min(f + n, xr);
        if (lo < hi) {
            out.Row(y);
            for (int64_t x = lo; x < hi; ++x)
                out.Put(x, e.levels[at + (x - f)]);
        }
        at += n;
    }
}

// Collects each row's covered run and hands it to the context's BlendSpan.
struct SpanOut
{
    Graphics &g;
    int64_t x0, y0, xl;
    uint8_t *row;
    int64_t y = 0, first = -1, last = -1;

    void Row(int64_t yy) { y = yy, first = -1, last = -1; }
    void Put(int64_t x, uint8_t v)
    {
        row[x - xl] = v;
        if (v != 255) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    void End()
    {
        if (first >= 0)
            g.BlendSpan(x0 + first, y0 + y, row + (first - xl), last - first + 1);
    }
};

// The visible part of a shape on a context, in the shape's coordinates;
// false when nothing shows.
bool visiblePart(const Shape &s, int64_t l, int64_t t, int64_t r, int64_t b, int64_t &xl,
                 int64_t &xr, int64_t &y0, int64_t &y1)
{
    if (s.W <= 0 || s.H <= 0)
        return false;
    y0 = std::max<int64_t>(0, t - s.Y0), y1 = std::min<int64_t>(s.H, b - s.Y0);
    xl = std::max<int64_t>(0, l - s.X0), xr = std::min<int64_t>(s.W, r - s.X0);
    return y0 < y1 && xl < xr;
}

// Draws a shape's coverage on a context: straight into its pixels when it
// has them, else through BlendSpan.
void emit(Graphics &g, Shape s)
{
    int64_t xl, xr, y0, y1;
    platform::GraphicsScanlines px;
    if (g.Scanlines(px)) {
        if (!visiblePart(s, px.Left - px.OriginX, px.Top - px.OriginY, px.Right - px.OriginX,
                         px.Bottom - px.OriginY, xl, xr, y0, y1))
            return;
        if (s.kind == Shape::Slanted && s.W <= kRunSide && s.H <= kRunSide) {
            const ShapeRuns &e = shapeRuns(s);
            onScanlines(px, s.X0, s.Y0, [&](auto &out) { blendRuns(e, xl, xr, y0, y1, out); });
        } else {
            s.Complete();
            onScanlines(px, s.X0, s.Y0, [&](auto &out) { rasterise(s, xl, xr, y0, y1, out); });
        }
        return;
    }
    int64_t l, t, r, b;
    g.VisibleBounds(l, t, r, b);
    if (!visiblePart(s, l, t, r, b, xl, xr, y0, y1))
        return;
    s.Complete();
    SpanOut out{g, s.X0, s.Y0, xl, rowBuffer(size_t(xr - xl)).data()};
    rasterise(s, xl, xr, y0, y1, out);
}

Coverage collect(const Shape &s)
{
    Coverage cv;
    cv.X = s.X0, cv.Y = s.Y0;
    if (s.W <= 0 || s.H <= 0 || s.W * s.H > 4000000)
        return cv;
    cv.W = s.W, cv.H = s.H;
    cv.Levels.resize(size_t(s.W * s.H));
    for (int64_t y = 0; y < s.H; ++y)
        for (int64_t x = 0; x < s.W; ++x)
            cv.Levels[size_t(y * s.W + x)] = s.level(x, y);
    return cv;
}

} // namespace

Coverage LineCoverage(double x1, double y1, double x2, double y2, double pen, double feather)
{
    if (!finite(x1, y1, x2, y2))
        return {};
    Shape s = lineShape(x1, y1, x2, y2, pen, feather, true);
    if ((s.W == 1 || s.H == 1) && whole(x1) && whole(y1))
        return {};
    s.Complete();
    return collect(s);
}

void AAG_DrawLineA(Graphics &g, double x1, double y1, double x2, double y2, float pen,
                   float feather)
{
    if (!finite(x1, y1, x2, y2) || !std::isfinite(pen) || !std::isfinite(feather))
        return;
    const Shape s = lineShape(x1, y1, x2, y2, pen, feather, true);
    if (s.W == 1 || s.H == 1) {
        // Whole pixels along an axis without a band: the context's own line.
        if (whole(x1) && whole(y1)) {
            g.PenWidth = pen;
            g.PenHeight = pen;
            g.DrawLine(x1, y1, x2, y2);
            return;
        }
    }
    emit(g, s);
}

namespace {

// The picture of a line for KeepInBuffer: w by h in the colour drawn, the
// levels of level(x, y) in its mask.
template <class Level> void keepInBuffer(Graphics &g, int64_t w, int64_t h, Level level)
{
    if (w < 1 || h < 1 || w > 16000 || h > 16000)
        return;
    std::shared_ptr<platform::GraphicsPicture> picture = g.NewPicture(w, h);
    if (!picture)
        return;
    picture->GetGraphics().ForeColor = g.ForeColor;
    AAG_FillAll(picture->GetGraphics());
    Graphics &mask = picture->Mask();
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            mask.SetPixel(double(x), double(y), uint32_t(level(x, y)) * 0x010101u);
    Buffer = std::move(picture);
}

} // namespace

void AAG_DrawDottedLineA(Graphics &g, double x1, double y1, double x2, double y2, float dash,
                         float gap, float pen, float feather)
{
    if (!finite(x1, y1, x2, y2) || !std::isfinite(pen) || !std::isfinite(feather))
        return;
    const Shape s = lineShape(x1, y1, x2, y2, pen, feather, true);
    // One pixel high or wide: the pattern along it; a step that rounds to
    // nothing draws the line solid.
    const int64_t d = std::isfinite(dash) ? int64_t(std::lround(dash)) : 0;
    const int64_t gp = std::isfinite(gap) ? int64_t(std::lround(gap)) : 0;
    const bool dots = d == 1;
    const int64_t step = dots ? gp : d + gp;
    auto on = [&](int64_t i) {
        if (step <= 0)
            return true;
        if (dots)
            return i % step == 0;
        return i % step <= d;
    };
    const bool patterned = s.W == 1 || s.H == 1;
    const bool alongX = s.H == 1;
    if (KeepInBuffer) {
        if (patterned) {
            keepInBuffer(g, s.W, s.H, [&](int64_t x, int64_t y) {
                return uint8_t(on(alongX ? x : y) ? 0 : 255);
            });
        } else {
            Shape c = s;
            c.Complete();
            keepInBuffer(g, s.W, s.H, [&](int64_t x, int64_t y) { return c.level(x, y); });
        }
    }
    if (!patterned) {
        emit(g, s);
        return;
    }
    const int64_t len = alongX ? s.W : s.H;
    platform::GraphicsScanlines px;
    const bool direct = g.Scanlines(px);
    int64_t l, t, r, b;
    if (direct)
        l = px.Left - px.OriginX, t = px.Top - px.OriginY, r = px.Right - px.OriginX,
        b = px.Bottom - px.OriginY;
    else
        g.VisibleBounds(l, t, r, b);
    const int64_t lo = std::max<int64_t>(0, (alongX ? l - s.X0 : t - s.Y0));
    const int64_t hi = std::min<int64_t>(len, (alongX ? r - s.X0 : b - s.Y0));
    if (lo >= hi)
        return;
    if (alongX && (s.Y0 < t || s.Y0 >= b))
        return;
    if (!alongX && (s.X0 < l || s.X0 >= r))
        return;
    if (direct) {
        onScanlines(px, s.X0, s.Y0, [&](auto &out) {
            if (alongX)
                out.Row(0);
            for (int64_t i = lo; i < hi; ++i) {
                if (!on(i))
                    continue;
                if (!alongX)
                    out.Row(i);
                out.Put(alongX ? i : 0, 0);
            }
        });
        return;
    }
    auto &row = rowBuffer(size_t(hi - lo));
    for (int64_t i = lo; i < hi; ++i)
        row[size_t(i - lo)] = on(i) ? 0 : 255;
    if (alongX) {
        g.BlendSpan(s.X0 + lo, s.Y0, row.data(), hi - lo);
    } else {
        for (int64_t i = lo; i < hi; ++i)
            if (row[size_t(i - lo)] != 255)
                g.BlendSpan(s.X0, s.Y0 + i, row.data() + (i - lo), 1);
    }
}

namespace {
struct FillShape
{
    int64_t X0 = 0, Y0 = 0, W = 0, H = 0;
    double m = 0, c = 0, d = 1, band = 0;
    bool fillLeft = true, solid = false;
    uint8_t level(int64_t x, int64_t y) const
    {
        if (solid || m == 0)
            return 0;
        const double s = (m * double(x) - double(y) + c) / d;
        const bool belowFilled = (m > 0) == fillLeft;
        double t = 0;
        if (belowFilled ? s > 0 : s < 0)
            t = std::abs(s);
        if (t > band || band <= 0)
            return t > 0 ? 255 : 0;
        return uint8_t(std::clamp(std::trunc(255.0 * t / band), 0.0, 255.0));
    }
};
FillShape fillShape(double x1, double y1, double x2, double y2, double band, bool fillLeft)
{
    FillShape f;
    f.X0 = GraphicsPixel(std::min(x1, x2));
    f.Y0 = GraphicsPixel(std::min(y1, y2));
    f.W = GraphicsPixel(std::abs(x2 - x1) + 1);
    f.H = GraphicsPixel(std::abs(y2 - y1) + 1);
    f.band = band;
    f.fillLeft = fillLeft;
    f.solid = ((f.W == 1 || f.H == 1) && whole(x1) && whole(y1)) || x1 == x2;
    if (!f.solid) {
        f.m = (y1 - y2) / (x1 - x2);
        f.c = f.m < 0 ? double(f.H - 1) : 0.0;
        f.d = std::sqrt(f.m * f.m + 1);
    }
    return f;
}
} // namespace

Coverage FillCoverage(double x1, double y1, double x2, double y2, double band, bool fillLeft)
{
    Coverage cv;
    if (!finite(x1, y1, x2, y2))
        return cv;
    const FillShape f = fillShape(x1, y1, x2, y2, band, fillLeft);
    if (f.W <= 0 || f.H <= 0 || f.W * f.H > 4000000)
        return cv;
    cv.X = f.X0, cv.Y = f.Y0, cv.W = f.W, cv.H = f.H;
    cv.Levels.resize(size_t(f.W * f.H));
    for (int64_t y = 0; y < f.H; ++y)
        for (int64_t x = 0; x < f.W; ++x)
            cv.Levels[size_t(y * f.W + x)] = f.level(x, y);
    return cv;
}

void AAG_DrawLineAFill(Graphics &g, double x1, double y1, double x2, double y2, double band,
                       bool fillLeft)
{
    if (!finite(x1, y1, x2, y2) || !std::isfinite(band))
        return;
    const FillShape f = fillShape(x1, y1, x2, y2, band, fillLeft);
    int64_t l, t, r, b;
    g.VisibleBounds(l, t, r, b);
    const int64_t y0 = std::max<int64_t>(0, t - f.Y0), y1e = std::min<int64_t>(f.H, b - f.Y0);
    const int64_t xl = std::max<int64_t>(0, l - f.X0), xr = std::min<int64_t>(f.W, r - f.X0);
    if (y0 >= y1e || xl >= xr)
        return;
    auto &row = rowBuffer(size_t(xr - xl));
    for (int64_t y = y0; y < y1e; ++y) {
        for (int64_t x = xl; x < xr; ++x)
            row[size_t(x - xl)] = f.level(x, y);
        g.BlendSpan(f.X0 + xl, f.Y0 + y, row.data(), xr - xl);
    }
}

void AAG_FillAll(Graphics &g)
{
    g.FillRect(0, 0, double(g.Width()), double(g.Height()));
}

platform::GraphicsColor GradientColor(platform::GraphicsColor c1, platform::GraphicsColor c2,
                                      int64_t i, int64_t n)
{
    // One line: its colour is the first.
    if (n <= 0)
        return c1 & 0xFFFFFF;
    const double a = double(float(double(n - i) / double(n)));
    const double b = double(float(double(i) / double(n)));
    platform::GraphicsColor out = 0;
    for (int shift : {16, 8, 0}) {
        const double v1 = double((c1 >> shift) & 0xFF), v2 = double((c2 >> shift) & 0xFF);
        const double v = std::clamp(std::trunc(v2 * b + v1 * a), 0.0, 255.0);
        out |= platform::GraphicsColor(v) << shift;
    }
    return out;
}

void AAG_Gradient(Graphics &g, int64_t x, int64_t y, int64_t w, int64_t h,
                  platform::GraphicsColor c1, platform::GraphicsColor c2, bool topToBottom)
{
    if (w <= 0 || h <= 0)
        return;
    auto clip = g.Clip(double(x), double(y), double(w), double(h));
    Graphics &gc = clip ? *clip : g;
    const double ox = clip ? 0 : double(x), oy = clip ? 0 : double(y);
    const platform::GraphicsColor kept = g.ForeColor;
    const int64_t n = (topToBottom ? h : w) - 1;
    int64_t l, t, r, b;
    gc.VisibleBounds(l, t, r, b);
    const int64_t from = std::max<int64_t>(0, topToBottom ? t - int64_t(oy) : l - int64_t(ox));
    const int64_t to = std::min<int64_t>(n, (topToBottom ? b - int64_t(oy) : r - int64_t(ox)) - 1);
    for (int64_t i = from; i <= to; ++i) {
        gc.ForeColor = GradientColor(c1, c2, i, n);
        if (topToBottom)
            gc.FillRect(ox, oy + double(i), double(w), 1);
        else
            gc.FillRect(ox + double(i), oy, 1, double(h));
    }
    if (!clip)
        g.ForeColor = kept;
}

} // namespace AntialiasedGraphics
