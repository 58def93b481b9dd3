/*
 * Draws a chart's shapes, text and pictures onto a QImage. Coordinates are local to a context:
 * each call turns them into whole pixels, adds the context's origin and cuts the result to its
 * clip, both kept in State. Rectangles, lines, filled ovals, pictures and spans are blended here
 * pixel by pixel; outlined ovals, polygons, curves, objects and text go through a QPainter set up
 * by Painter with the same origin and clip. Clip() makes a child context on the same image, and
 * text calls share the font and metrics that StringWidth() caches.
 */
#include "platform_ui/QtGraphics.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "platform/picture.h"
#include "platform/text.h"

using platform::GraphicsPixel;

namespace {

// 72 dots per inch over 0.0254 m is 2834.6, rounded up. At this resolution one point is one pixel,
// so point sizes of fonts act as pixel sizes on the image.
constexpr int kDotsPerMeter72 = 2835;

QString faceFamily()
{
    // The static runs the lookup once, so the font file is registered with Qt a single time. If
    // the file is absent or cannot be loaded, the family name alone is left for Qt to match.
    static QString family = [] {
        const char *file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (QFile::exists(file)) {
            int id = QFontDatabase::addApplicationFont(file);
            const QStringList names = QFontDatabase::applicationFontFamilies(id);
            if (!names.isEmpty())
                return names.front();
        }
        return QStringLiteral("DejaVu Sans");
    }();
    return family;
}

double sizeOf(double size)
{
    return platform::EstimatedMetrics::SizeOf(size);
}

QFont fontOf(const std::string &name, double size, bool bold, bool italic, bool underline)
{
    // An empty name and "System" both mean the default face.
    QFont font(platform::EqualsCI(name, "System") || name.empty() ? faceFamily()
                                                                  : QString::fromStdString(name));
    font.setPointSizeF(sizeOf(size));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Opacity 0..255 of a chart colour under a context's transparency.
int opacityOf(platform::GraphicsColor c, double transparency)
{
    // A transparency that is not finite counts as 0, because clamp would let a NaN through to
    // lround.
    double t = std::isfinite(transparency) ? std::clamp(transparency, 0.0, 1.0) : 0.0;
    // The top byte of a chart colour is transparency, not alpha: 0 is opaque. A top byte of 0x80
    // gives 127, and with a context transparency of 0.5 that becomes 63.5, rounded to 64.
    double a = double(255 - int((c >> 24) & 0xFF)) * (1.0 - t);
    return int(std::lround(a));
}

QColor qcolorOf(platform::GraphicsColor c, double transparency)
{
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF),
                  opacityOf(c, transparency));
}

// x / 255 rounded, for x up to 255 * 255.
inline uint32_t div255(uint32_t x)
{
    x += 128;
    // Gives the division without dividing: 65025 becomes 65153, whose high part 254 is added to
    // make 65407, and the shift yields 255.
    return (x + (x >> 8)) >> 8;
}

// Source-over of an unpremultiplied colour at opacity a (0..255) onto a
// premultiplied pixel.
inline void blendPixel(uint32_t &dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    if (a == 0)
        return;
    if (a >= 255) {
        dst = 0xFF000000u | (r << 16) | (g << 8) | b;
        return;
    }
    const uint32_t inv = 255 - a;
    // Multiplying by a premultiplies the source channel. White at opacity 128 over an empty pixel
    // gives 255 * 128 / 255 = 128 in each channel.
    auto ch = [&](int shift, uint32_t src) {
        uint32_t d = (dst >> shift) & 0xFF;
        return div255(src * a + d * inv) & 0xFF;
    };
    // Alpha goes through the same formula with a source of 255, so it grows with coverage and
    // stays in step with the premultiplied colours.
    uint32_t da = ch(24, 255), dr = ch(16, r), dg = ch(8, g), db = ch(0, b);
    dst = (da << 24) | (dr << 16) | (dg << 8) | db;
}

// The same for a premultiplied source scaled by k/255.
inline void blendPremul(uint32_t &dst, uint32_t src, uint32_t k)
{
    // The source's colours already contain its alpha, so k scales all four channels alike.
    uint32_t sa = ((src >> 24) * k + 127) / 255;
    if (sa == 0)
        return;
    const uint32_t inv = 255 - sa;
    auto ch = [&](int shift) {
        uint32_t s = (((src >> shift) & 0xFF) * k + 127) / 255;
        uint32_t d = (dst >> shift) & 0xFF;
        // The two terms are rounded separately, so their sum is capped to keep a carry out of the
        // next channel.
        return std::min<uint32_t>(255, s + (d * inv + 127) / 255);
    };
    dst = (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// An off-screen picture with an optional mask. Its contexts hold the addresses of image and mask,
// so those members must stay in place; being declared first, they also outlive the contexts on
// destruction.
class QtPicture : public platform::GraphicsPicture
{
  public:
    // The size is kept within 0 to 30000, but the image is at least 1 by 1, as QImage is null at
    // size 0 and could not be drawn on.
    QtPicture(int64_t w, int64_t h)
        : image(int(std::clamp<int64_t>(w, 1, 30000)), int(std::clamp<int64_t>(h, 1, 30000)),
                QImage::Format_ARGB32_Premultiplied),
          w_(std::clamp<int64_t>(w, 0, 30000)), h_(std::clamp<int64_t>(h, 0, 30000))
    {
        // QImage leaves new pixels uninitialised; 0 is fully transparent.
        image.fill(0);
        g = std::make_unique<QtGraphics>(image);
    }
    int64_t Width() const override { return w_; }
    int64_t Height() const override { return h_; }
    platform::Graphics &GetGraphics() override { return *g; }
    platform::Graphics &Mask() override
    {
        // Made at first use and filled with opaque black, which DrawPicturePart reads as "show
        // all", so asking for the mask without drawing on it leaves the picture's look unchanged.
        if (!mg) {
            mask = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
            mask.fill(0xFF000000u);
            mg = std::make_unique<QtGraphics>(mask);
        }
        return *mg;
    }
    bool HasMask() const override { return mg != nullptr; }

    QImage image;
    QImage mask;

  private:
    int64_t w_, h_;
    std::unique_ptr<QtGraphics> g, mg;
};

} // namespace

struct QtGraphics::State
{
    QImage *img = nullptr;
    // The context's origin in image pixels and its nominal size, which the clip below may cut
    // further.
    int64_t ox = 0, oy = 0, w = 0, h = 0;
    // Clip in image pixels, right and bottom exclusive.
    int64_t cl = 0, ct = 0, cr = 0, cb = 0;
    // Names the font settings that font and metrics were made for; StringWidth() rebuilds both
    // when it differs.
    std::string key;
    std::optional<QFontMetricsF> metrics;
    QFont font;
    // The opacity of the last span's colour.
    platform::GraphicsColor spanColor = 0;
    // The starting values agree with each other: colour 0 without transparency has opacity 255, so
    // the cache is valid before its first use.
    double spanTransparency = 0;
    uint32_t spanOpacity = 255;
};

QtGraphics::QtGraphics(QImage &image)
    : QtGraphics(image, 0, 0, image.width(), image.height(), 0, 0, image.width(), image.height())
{}

QtGraphics::QtGraphics(QImage &image, int64_t ox, int64_t oy, int64_t w, int64_t h, int64_t cl,
                       int64_t ct, int64_t cr, int64_t cb)
    : s_(std::make_unique<State>())
{
    // The resolution must be set before any font metrics are made, since they are computed for
    // this image's resolution.
    image.setDotsPerMeterX(kDotsPerMeter72);
    image.setDotsPerMeterY(kDotsPerMeter72);
    s_->img = &image;
    s_->ox = ox, s_->oy = oy, s_->w = w, s_->h = h;
    // The clip is held inside the image here, and the pixel loops rely on it: they check the clip
    // and not the image's bounds. An empty clip, with right at or before left, is allowed.
    s_->cl = std::max<int64_t>(0, cl);
    s_->ct = std::max<int64_t>(0, ct);
    s_->cr = std::min<int64_t>(image.width(), cr);
    s_->cb = std::min<int64_t>(image.height(), cb);
}

QtGraphics::~QtGraphics() = default;

std::unique_ptr<platform::Graphics> QtGraphics::Measuring() const
{
    return NewMeasuring();
}

std::unique_ptr<platform::Graphics> QtGraphics::NewMeasuring()
{
    auto image = std::make_shared<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    auto g = std::unique_ptr<QtGraphics>(new QtGraphics(*image));
    // State keeps a bare pointer to the image, so the context has to own the image for as long as
    // it measures.
    g->owned_ = image;
    return g;
}

namespace {
// Qt's font classes need a running QGuiApplication. Without one, measuring falls back to estimates
// and the text calls draw nothing.
bool haveFonts()
{
    return qGuiApp != nullptr;
}
} // namespace

// Besides measuring, this brings the cached font and metrics up to date with the context's text
// settings. TextHeight(), TextAscent() and DrawString() call it with empty text just for that.
double QtGraphics::StringWidth(std::string_view text)
{
    if (!haveFonts())
        return platform::EstimatedMetrics::WidthOf(text, TextSize);
    // The separator keeps a name's last digits apart from the size, so "Face1" at 2 and "Face" at
    // 12 do not share a key.
    const std::string key = TextFont + '\x1f' + std::to_string(sizeOf(TextSize)) +
                            (Bold ? "b" : "") + (Italic ? "i" : "") + (Underline ? "u" : "");
    if (!s_->metrics || key != s_->key) {
        s_->font = fontOf(TextFont, TextSize, Bold, Italic, Underline);
        s_->metrics.emplace(s_->font, s_->img);
        s_->key = key;
    }
    return s_->metrics->horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

double QtGraphics::TextHeight()
{
    if (!haveFonts())
        return platform::EstimatedMetrics::HeightOf(TextSize);
    StringWidth({});
    return s_->metrics->height();
}

double QtGraphics::TextAscent()
{
    if (!haveFonts())
        return platform::EstimatedMetrics::AscentOf(TextSize);
    // The call is made for its effect: without it metrics could be unset or belong to an earlier
    // font.
    StringWidth({});
    return s_->metrics->ascent();
}

int64_t QtGraphics::Width() const
{
    return s_->w;
}

int64_t QtGraphics::Height() const
{
    return s_->h;
}

// Makes a context whose origin is (x, y) of this one. Its clip is the overlap of the new area with
// the present clip, so a child cannot draw where its parent could not: with a parent clip ending
// at 115, an area from 110 to 130 ends at 115. The child uses the same image by address, which
// must outlive it.
std::unique_ptr<platform::Graphics> QtGraphics::Clip(double x, double y, double w, double h)
{
    const int64_t ix = GraphicsPixel(x), iy = GraphicsPixel(y);
    const int64_t iw = std::max<int64_t>(0, GraphicsPixel(w));
    const int64_t ih = std::max<int64_t>(0, GraphicsPixel(h));
    const int64_t ox = s_->ox + ix, oy = s_->oy + iy;
    auto c = std::unique_ptr<QtGraphics>(
        new QtGraphics(*s_->img, ox, oy, iw, ih, std::max(s_->cl, ox), std::max(s_->ct, oy),
                       std::min(s_->cr, ox + iw), std::min(s_->cb, oy + ih)));
    // Only the base part is assigned, which passes on the drawing settings while the child keeps
    // its own origin and clip.
    static_cast<platform::Graphics &>(*c) = static_cast<const platform::Graphics &>(*this);
    return c;
}

// Gives the clip in local coordinates: origin 100 with a clip from 110 to 150 gives 10 to 50. For
// an empty clip right equals left and bottom equals top, so a loop over the bounds does nothing.
void QtGraphics::VisibleBounds(int64_t &left, int64_t &top, int64_t &right, int64_t &bottom) const
{
    left = s_->cl - s_->ox;
    top = s_->ct - s_->oy;
    right = std::max(left, s_->cr - s_->ox);
    bottom = std::max(top, s_->cb - s_->oy);
}

// Lets a caller blend rows itself. Origin and bounds are in image pixels, and the colour and
// opacity are those of this moment, so the data must be fetched again after a change of colour,
// transparency or clip.
bool QtGraphics::Scanlines(platform::GraphicsScanlines &out)
{
    // BlendSpan's rule only holds for 32-bit premultiplied pixels.
    QImage &img = *s_->img;
    if (img.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // The opacity is recomputed only when colour or transparency changed; BlendSpan() shares this
    // cache.
    if (s_->spanColor != ForeColor || s_->spanTransparency != Transparency) {
        s_->spanColor = ForeColor;
        s_->spanTransparency = Transparency;
        s_->spanOpacity = uint32_t(opacityOf(ForeColor, Transparency));
    }
    out.Bits = reinterpret_cast<uint32_t *>(img.bits());
    // Counted in pixels rather than bytes, to match the 32-bit pointer.
    out.Stride = img.bytesPerLine() / 4;
    out.OriginX = s_->ox, out.OriginY = s_->oy;
    out.Left = s_->cl, out.Top = s_->ct;
    out.Right = std::max(s_->cl, s_->cr), out.Bottom = std::max(s_->ct, s_->cb);
    out.Colour = ForeColor & 0xFFFFFFu;
    out.Opacity = s_->spanOpacity;
    return true;
}

namespace {
// Fills image pixels [x0, x1) x [y0, y1), already in image coordinates,
// inside the clip.
void fillArea(QImage &img, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t cl, int64_t ct,
              int64_t cr, int64_t cb, platform::GraphicsColor c, int a)
{
    // Cutting to the clip comes before any row is fetched, so y stays within the image and the int
    // casts cannot lose anything.
    x0 = std::max(x0, cl), y0 = std::max(y0, ct);
    x1 = std::min(x1, cr), y1 = std::min(y1, cb);
    if (x0 >= x1 || y0 >= y1 || a <= 0)
        return;
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    for (int64_t y = y0; y < y1; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(img.scanLine(int(y)));
        for (int64_t x = x0; x < x1; ++x)
            blendPixel(row[x], r, g, b, uint32_t(a));
    }
}
} // namespace

void QtGraphics::FillRect(double x, double y, double w, double h)
{
    // Sizes and positions are converted to pixels separately, so a shape keeps its pixel size
    // wherever it is placed.
    const int64_t iw = GraphicsPixel(w), ih = GraphicsPixel(h);
    if (iw <= 0 || ih <= 0)
        return;
    const int64_t ix = GraphicsPixel(x) + s_->ox, iy = GraphicsPixel(y) + s_->oy;
    fillArea(*s_->img, ix, iy, ix + iw, iy + ih, s_->cl, s_->ct, s_->cr, s_->cb, ForeColor,
             opacityOf(ForeColor, Transparency));
}

void QtGraphics::DrawLine(double x1, double y1, double x2, double y2)
{
    const int64_t pw = std::max<int64_t>(1, GraphicsPixel(PenWidth));
    const int64_t ph = std::max<int64_t>(1, GraphicsPixel(PenHeight));
    int64_t ax = GraphicsPixel(x1), ay = GraphicsPixel(y1);
    int64_t bx = GraphicsPixel(x2), by = GraphicsPixel(y2);
    const int a = opacityOf(ForeColor, Transparency);
    auto dot = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
        fillArea(*s_->img, x + s_->ox, y + s_->oy, x + s_->ox + w, y + s_->oy + h, s_->cl, s_->ct,
                 s_->cr, s_->cb, ForeColor, a);
    };
    // Both end points are covered: from 2 to 5 with a pen of 1 the bar is 3 + 1 = 4 pixels long.
    // Level and upright lines are filled as one bar, which also handles a line of a single point.
    if (ay == by) {
        dot(std::min(ax, bx), ay, std::abs(bx - ax) + pw, ph);
        return;
    }
    if (ax == bx) {
        dot(ax, std::min(ay, by), pw, std::abs(by - ay) + ph);
        return;
    }
    // Stepped along the longer side, only over the rows or columns that can
    // reach the clip, so a line to a far point costs what it shows.
    const int64_t dx = bx - ax, dy = by - ay;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    int64_t lo, hi;
    if (alongX) {
        // The range starts one pen width before the clip, because a dot that begins left of it can
        // still reach in.
        lo = std::max(std::min(ax, bx), s_->cl - s_->ox - pw);
        hi = std::min(std::max(ax, bx), s_->cr - s_->ox);
        for (int64_t x = lo; x <= hi; ++x) {
            // Each position is computed from the start point, so no error builds up along the
            // line. From (0,0) to (4,2), x = 1 gives 0.5 and lands on row 1. The divisor cannot be
            // 0: equal ends were handled above and this is the longer side.
            const double y = double(ay) + double(dy) * double(x - ax) / double(dx);
            dot(x, int64_t(std::floor(y + 0.5)), pw, ph);
        }
    } else {
        lo = std::max(std::min(ay, by), s_->ct - s_->oy - ph);
        hi = std::min(std::max(ay, by), s_->cb - s_->oy);
        for (int64_t y = lo; y <= hi; ++y) {
            const double x = double(ax) + double(dx) * double(y - ay) / double(dy);
            dot(int64_t(std::floor(x + 0.5)), y, pw, ph);
        }
    }
}

void QtGraphics::DrawRect(double x, double y, double w, double h)
{
    const int64_t ix = GraphicsPixel(x), iy = GraphicsPixel(y);
    const int64_t iw = GraphicsPixel(w), ih = GraphicsPixel(h);
    if (iw <= 0 || ih <= 0)
        return;
    const int64_t pw = std::max<int64_t>(1, GraphicsPixel(PenWidth));
    const int64_t ph = std::max<int64_t>(1, GraphicsPixel(PenHeight));
    const int a = opacityOf(ForeColor, Transparency);
    auto area = [&](int64_t x0, int64_t y0, int64_t w0, int64_t h0) {
        if (w0 > 0 && h0 > 0)
            fillArea(*s_->img, x0 + s_->ox, y0 + s_->oy, x0 + s_->ox + w0, y0 + s_->oy + h0, s_->cl,
                     s_->ct, s_->cr, s_->cb, ForeColor, a);
    };
    // The frame is four bands lying inside the rectangle. At a width of 10 and a pen of 2 the
    // right band starts at 8; a pen thicker than the rectangle is cut to its size.
    area(ix, iy, iw, std::min(ph, ih));
    area(ix, iy + ih - std::min(ph, ih), iw, std::min(ph, ih));
    area(ix, iy, std::min(pw, iw), ih);
    area(ix + iw - std::min(pw, iw), iy, std::min(pw, iw), ih);
}

namespace {
// A painter on the context's surface, clipped and moved to its origin.
struct Painter
{
    Painter(QImage &img, int64_t ox, int64_t oy, int64_t cl, int64_t ct, int64_t cr, int64_t cb,
            bool antialias)
        : p(&img)
    {
        // The clip is set before the translation because it is in image coordinates; afterwards it
        // would be shifted by the origin.
        p.setClipRect(QRect(int(cl), int(ct), int(std::max<int64_t>(0, cr - cl)),
                            int(std::max<int64_t>(0, cb - ct))));
        p.translate(double(ox), double(oy));
        p.setRenderHint(QPainter::Antialiasing, antialias);
        p.setRenderHint(QPainter::TextAntialiasing, true);
    }
    QPainter p;
};

double sat(double v)
{
    return double(GraphicsPixel(v));
}
} // namespace

void QtGraphics::DrawOval(double x, double y, double w, double h)
{
    if (GraphicsPixel(w) <= 0 || GraphicsPixel(h) <= 0 || s_->cl >= s_->cr || s_->ct >= s_->cb)
        return;
    Painter pt(*s_->img, s_->ox, s_->oy, s_->cl, s_->ct, s_->cr, s_->cb, false);
    QPen pen(qcolorOf(ForeColor, Transparency));
    pen.setWidthF(std::max(1.0, double(GraphicsPixel(PenWidth))));
    pt.p.setPen(pen);
    pt.p.setBrush(Qt::NoBrush);
    // Half a pixel in on each side puts a pen of 1 on pixel centres: x = 10 and w = 20 runs from
    // 10.5 to 29.5 and so touches pixels 10 to 29.
    pt.p.drawEllipse(QRectF(sat(x) + 0.5, sat(y) + 0.5, sat(w) - 1, sat(h) - 1));
}

void QtGraphics::FillOval(double x, double y, double w, double h)
{
    const int64_t iw = GraphicsPixel(w), ih = GraphicsPixel(h);
    if (iw <= 0 || ih <= 0)
        return;
    // Pixels whose centre lies inside the ellipse, row by row, so the
    // covered pixels do not depend on the rasteriser.
    const double rx = double(iw) / 2, ry = double(ih) / 2;
    const double cx = double(GraphicsPixel(x)) + rx, cy = double(GraphicsPixel(y)) + ry;
    const int a = opacityOf(ForeColor, Transparency);
    // Rows outside the clip are left out beforehand, so a huge oval costs only its visible rows.
    const int64_t top = std::max<int64_t>(GraphicsPixel(y), s_->ct - s_->oy);
    const int64_t bottom = std::min<int64_t>(GraphicsPixel(y) + ih, s_->cb - s_->oy);
    for (int64_t row = top; row < bottom; ++row) {
        const double dy = (double(row) + 0.5 - cy) / ry;
        if (dy * dy > 1)
            continue;
        const double half = rx * std::sqrt(1 - dy * dy);
        // In a 4 by 4 oval at 0, row 0 has dy = -0.75 and half = 1.32, so from is 1 and to is 2;
        // row 1 has half = 1.94 and covers 0 to 3.
        const int64_t from = int64_t(std::ceil(cx - half - 0.5));
        const int64_t to = int64_t(std::floor(cx + half - 0.5));
        fillArea(*s_->img, from + s_->ox, row + s_->oy, to + 1 + s_->ox, row + 1 + s_->oy, s_->cl,
                 s_->ct, s_->cr, s_->cb, ForeColor, a);
    }
}

namespace {
QPolygonF polygonOf(const std::vector<double> &points)
{
    QPolygonF poly;
    // Points are x and y in turn; an odd value left at the end is ignored.
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        poly << QPointF(sat(points[i]), sat(points[i + 1]));
    return poly;
}
} // namespace

void QtGraphics::DrawPolygon(const std::vector<double> &points)
{
    // Four values are two points, the least that gives an outline. Filling needs three points and
    // so six values.
    if (points.size() < 4 || s_->cl >= s_->cr || s_->ct >= s_->cb)
        return;
    Painter pt(*s_->img, s_->ox, s_->oy, s_->cl, s_->ct, s_->cr, s_->cb, false);
    QPen pen(qcolorOf(ForeColor, Transparency));
    pen.setWidthF(std::max(1.0, double(GraphicsPixel(PenWidth))));
    pt.p.setPen(pen);
    // Added to the translation by the origin, this moves the outline onto pixel centres.
    pt.p.translate(0.5, 0.5);
    pt.p.drawPolygon(polygonOf(points));
}

void QtGraphics::FillPolygon(const std::vector<double> &points)
{
    if (points.size() < 6 || s_->cl >= s_->cr || s_->ct >= s_->cb)
        return;
    Painter pt(*s_->img, s_->ox, s_->oy, s_->cl, s_->ct, s_->cr, s_->cb, false);
    // Without a pen the fill alone decides the covered pixels; an outline would widen the shape.
    pt.p.setPen(Qt::NoPen);
    pt.p.setBrush(qcolorOf(ForeColor, Transparency));
    pt.p.drawPolygon(polygonOf(points));
}

void QtGraphics::DrawString(std::string_view text, double x, double y, double width, bool condense)
{
    if (!haveFonts() || text.empty() || s_->cl >= s_->cr || s_->ct >= s_->cb)
        return;
    // Makes sure s_->font and s_->metrics exist and match the present settings, as both are used
    // below.
    StringWidth({});
    QString t = QString::fromUtf8(text.data(), qsizetype(text.size()));
    Painter pt(*s_->img, s_->ox, s_->oy, s_->cl, s_->ct, s_->cr, s_->cb, true);
    pt.p.setFont(s_->font);
    pt.p.setPen(qcolorOf(ForeColor, Transparency));
    // A line break starts the next line one line height lower.
    const QStringList lines = t.split(QLatin1Char('\n'));
    // The text's y is the baseline of the first line, not its top.
    double baseline = double(GraphicsPixel(y));
    for (QString line : lines) {
        // Splitting at the line feed leaves the carriage return of a CR LF pair on the line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Width matters only together with condense, which shortens the line with an ellipsis;
        // otherwise long text runs on past it.
        if (width > 0 && condense)
            line = s_->metrics->elidedText(line, Qt::ElideRight, width);
        pt.p.drawText(QPointF(double(GraphicsPixel(x)), baseline), line);
        baseline += s_->metrics->height();
    }
}

void QtGraphics::SetPixel(double x, double y, platform::GraphicsColor colour)
{
    const int64_t ix = GraphicsPixel(x) + s_->ox, iy = GraphicsPixel(y) + s_->oy;
    // Only the colour's own top byte counts here; the context's transparency is deliberately
    // passed as 0.
    fillArea(*s_->img, ix, iy, ix + 1, iy + 1, s_->cl, s_->ct, s_->cr, s_->cb, colour,
             opacityOf(colour, 0));
}

void QtGraphics::DrawTextShape(const platform::TextShape &shape, double dx, double dy)
{
    if (!haveFonts() || shape.Text.empty() || s_->cl >= s_->cr || s_->ct >= s_->cb)
        return;
    // The shape brings its own font, so the context's cached one is neither used nor replaced.
    const QFont font = fontOf(shape.TextFont, shape.TextSize, shape.Bold, false, false);
    const QFontMetricsF fm(font, s_->img);
    const QString t = QString::fromStdString(shape.Text);
    Painter pt(*s_->img, s_->ox, s_->oy, s_->cl, s_->ct, s_->cr, s_->cb, true);
    // Moving comes before turning, so the text turns about its own anchor point and not about the
    // context's origin.
    pt.p.translate(sat(dx + shape.X), sat(dy + shape.Y));
    if (std::isfinite(shape.Rotation))
        pt.p.rotate(shape.Rotation * 180.0 / M_PI);
    pt.p.setFont(font);
    pt.p.setPen(qcolorOf(shape.FillColor, Transparency));
    // Half the width to the left centres the text on the anchor, with its baseline running through
    // it.
    pt.p.drawText(QPointF(-fm.horizontalAdvance(t) / 2, 0), t);
}

void QtGraphics::DrawCurve(const platform::CurveShape &curve)
{
    const auto &pts = curve.Points;
    if (pts.size() < 2 || s_->cl >= s_->cr || s_->ct >= s_->cb)
        return;
    QPainterPath path(QPointF(sat(pts[0]), sat(pts[1])));
    // After the start point each segment takes six values: two control points and an end point.
    // Eight values make one segment, and an incomplete group at the end is ignored.
    for (size_t i = 2; i + 5 < pts.size(); i += 6) {
        path.cubicTo(QPointF(pts[i], pts[i + 1]), QPointF(pts[i + 2], pts[i + 3]),
                     QPointF(pts[i + 4], pts[i + 5]));
    }
    Painter pt(*s_->img, s_->ox, s_->oy, s_->cl, s_->ct, s_->cr, s_->cb, true);
    QPen pen(qcolorOf(ForeColor, Transparency));
    pen.setWidthF(std::max(1.0, PenWidth));
    pt.p.setPen(pen);
    pt.p.drawPath(path);
}

namespace {
// Degrees of a Qt arc for an angle clockwise on screen, taken modulo a turn
// first so far angles keep their precision.
double qtDegrees(double radians)
{
    // Qt counts angles counterclockwise, hence the minus: a quarter turn clockwise, pi / 2,
    // becomes -90.
    return -std::fmod(radians, 2 * M_PI) * 180.0 / M_PI;
}

bool finiteAll(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Coordinates stay within what the rasteriser handles.
double coord(double v)
{
    // Clamp would pass a NaN on, so the inputs are checked with finiteAll() first; a product that
    // overflows to infinity ends at the limit.
    return std::clamp(v, -1e7, 1e7);
}
} // namespace

// Draws an arc or a figure around the point (x + X, y + Y). Scale enlarges the shape about that
// point but does not move it. A value that is not finite among the position, scale or geometry
// stops the whole shape, and other kinds of shape draw nothing.
void QtGraphics::DrawObject(const platform::Object2D &shape, double x, double y)
{
    if (s_->cl >= s_->cr || s_->ct >= s_->cb)
        return;
    const double scale = shape.Scale;
    const double ox = x + shape.X, oy = y + shape.Y;
    if (!finiteAll({scale, ox, oy}))
        return;
    QPainterPath path;
    // With the winding rule, parts of a figure that overlap in the same direction stay filled; the
    // default rule would leave holes.
    path.setFillRule(Qt::WindingFill);
    if (const auto *arc = dynamic_cast<const platform::ArcShape *>(&shape)) {
        const double w = arc->Width * scale, h = arc->Height * scale;
        if (!finiteAll({w, h, arc->StartAngle, arc->ArcAngle}) || w <= 0 || h <= 0 ||
            arc->ArcAngle == 0)
            return;
        const QRectF box(coord(ox - w / 2), coord(oy - h / 2), std::min(w, 2e7), std::min(h, 2e7));
        // A full turn is drawn as an ellipse, because a closed wedge would show a border line
        // running to the centre.
        if (std::fabs(arc->ArcAngle) >= 2 * M_PI) {
            path.addEllipse(box);
        } else {
            path.moveTo(box.center());
            // The sweep is negated for the same reason as the start angle, but not reduced by a
            // turn, being already below one.
            path.arcTo(box, qtDegrees(arc->StartAngle), -arc->ArcAngle * 180.0 / M_PI);
            path.closeSubpath();
        }
    } else if (const auto *fig = dynamic_cast<const platform::FigureShape *>(&shape)) {
        const auto &p = fig->Points;
        if (p.size() < 6)
            return;
        QPolygonF poly;
        for (size_t i = 0; i + 1 < p.size(); i += 2) {
            if (!finiteAll({p[i], p[i + 1]}))
                return;
            poly << QPointF(coord(ox + p[i] * scale), coord(oy + p[i + 1] * scale));
        }
        path.addPolygon(poly);
        path.closeSubpath();
    } else {
        return;
    }
    Painter pt(*s_->img, s_->ox, s_->oy, s_->cl, s_->ct, s_->cr, s_->cb, true);
    pt.p.setBrush(qcolorOf(shape.FillColor, Transparency));
    const double border = std::isfinite(shape.Border) ? std::clamp(shape.Border, 0.0, 100.0) : 0;
    if (border > 0 && shape.BorderWidth > 0 && std::isfinite(shape.BorderWidth)) {
        QColor c = qcolorOf(shape.BorderColor, Transparency);
        // Border is a percentage applied on top of the colour's own opacity: an opaque colour at
        // 50 gets alpha 0.5.
        c.setAlphaF(float(c.alphaF() * border / 100));
        QPen pen(c);
        pen.setWidthF(std::min(shape.BorderWidth * scale, 1e4));
        pt.p.setPen(pen);
    } else {
        pt.p.setPen(Qt::NoPen);
    }
    pt.p.drawPath(path);
}

// Reads back a pixel as a chart colour, with transparency in the top byte, so opaque red is
// 0x00FF0000. Points outside the clip and fully transparent pixels both give 0xFFFFFFFF.
platform::GraphicsColor QtGraphics::Pixel(double x, double y)
{
    if (!finiteAll({x, y}))
        return 0xFFFFFFFF;
    const int64_t ix = GraphicsPixel(x) + s_->ox, iy = GraphicsPixel(y) + s_->oy;
    if (ix < s_->cl || ix >= s_->cr || iy < s_->ct || iy >= s_->cb)
        return 0xFFFFFFFF;
    // pixel() answers premultiplied; the chart's colours are not.
    const QRgb p = qUnpremultiply(s_->img->pixel(int(ix), int(iy)));
    const uint32_t a = uint32_t(qAlpha(p));
    if (a == 0)
        return 0xFFFFFFFF;
    return ((255 - a) << 24) | (uint32_t(qRed(p)) << 16) | (uint32_t(qGreen(p)) << 8) |
           uint32_t(qBlue(p));
}

std::unique_ptr<platform::GraphicsPicture> QtGraphics::NewPicture(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_unique<QtPicture>(width, height);
}

// Copies a part of a picture, scaled to w by h, taking one source pixel for each target pixel
// without smoothing. A picture of another class than QtPicture is ignored.
void QtGraphics::DrawPicturePart(platform::GraphicsPicture &picture, double x, double y, double w,
                                 double h, double sx, double sy, double sw, double sh)
{
    auto *pic = dynamic_cast<QtPicture *>(&picture);
    const int64_t iw = GraphicsPixel(w), ih = GraphicsPixel(h);
    const int64_t isw = GraphicsPixel(sw), ish = GraphicsPixel(sh);
    if (!pic || iw <= 0 || ih <= 0 || isw <= 0 || ish <= 0)
        return;
    const int64_t ix = GraphicsPixel(x) + s_->ox, iy = GraphicsPixel(y) + s_->oy;
    const int64_t isx = GraphicsPixel(sx), isy = GraphicsPixel(sy);
    // Colour 0 has no transparency of its own, so k is the context's opacity alone.
    const int k = opacityOf(0, Transparency);
    const bool masked = pic->HasMask();
    for (int64_t yy = std::max(iy, s_->ct); yy < std::min(iy + ih, s_->cb); ++yy) {
        // Two source rows over four target rows give 0, 0, 1, 1. Multiplying before dividing keeps
        // the fraction, and counting from iy keeps the scale right when the clip hides the first
        // rows.
        const int64_t py = isy + (yy - iy) * ish / ih;
        // The asked part may reach beyond the picture; target pixels without a source stay as they
        // are.
        if (py < 0 || py >= pic->image.height())
            continue;
        auto *row = reinterpret_cast<uint32_t *>(s_->img->scanLine(int(yy)));
        const auto *src = reinterpret_cast<const uint32_t *>(pic->image.constScanLine(int(py)));
        const auto *msk =
            masked ? reinterpret_cast<const uint32_t *>(pic->mask.constScanLine(int(py))) : nullptr;
        for (int64_t xx = std::max(ix, s_->cl); xx < std::min(ix + iw, s_->cr); ++xx) {
            const int64_t px = isx + (xx - ix) * isw / iw;
            if (px < 0 || px >= pic->image.width())
                continue;
            uint32_t cover = uint32_t(k);
            // The mask's red channel hides: 255 gives a cover of 0, and 0 leaves the full k.
            if (msk)
                cover = cover * (255 - ((msk[px] >> 16) & 0xFF)) / 255;
            blendPremul(row[xx], src[px], cover);
        }
    }
}

void QtGraphics::DrawPicture(platform::GraphicsPicture &picture, double x, double y)
{
    DrawPicturePart(picture, x, y, double(picture.Width()), double(picture.Height()), 0, 0,
                    double(picture.Width()), double(picture.Height()));
}

void QtGraphics::DrawImage(const platform::Picture &picture, double x, double y)
{
    const int64_t ix = GraphicsPixel(x) + s_->ox, iy = GraphicsPixel(y) + s_->oy;
    const int k = opacityOf(0, Transparency);
    for (int64_t yy = std::max(iy, s_->ct); yy < std::min(iy + picture.Height(), s_->cb); ++yy) {
        auto *row = reinterpret_cast<uint32_t *>(s_->img->scanLine(int(yy)));
        for (int64_t xx = std::max(ix, s_->cl); xx < std::min(ix + picture.Width(), s_->cr); ++xx) {
            const uint32_t p = picture.Pixel(xx - ix, yy - iy);
            // A Picture pixel has alpha in its top byte and colours that are not premultiplied,
            // unlike a chart colour or a QtPicture pixel, so it is blended with blendPixel.
            const uint32_t a = ((p >> 24) * uint32_t(k) + 127) / 255;
            blendPixel(row[xx], (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
        }
    }
}

// Blends one row of n coverage levels in the context's colour. A level of 0 is full coverage and
// 255 leaves the pixel alone.
void QtGraphics::BlendSpan(int64_t x, int64_t y, const uint8_t *levels, int64_t n)
{
    const int64_t iy = y + s_->oy;
    if (iy < s_->ct || iy >= s_->cb || n <= 0)
        return;
    const int64_t ix = x + s_->ox;
    const int64_t from = std::max(ix, s_->cl), to = std::min(ix + n, s_->cr);
    if (from >= to)
        return;
    if (s_->spanColor != ForeColor || s_->spanTransparency != Transparency) {
        s_->spanColor = ForeColor;
        s_->spanTransparency = Transparency;
        s_->spanOpacity = uint32_t(opacityOf(ForeColor, Transparency));
    }
    const uint32_t a = s_->spanOpacity;
    const uint32_t r = (ForeColor >> 16) & 0xFF, g = (ForeColor >> 8) & 0xFF, b = ForeColor & 0xFF;
    auto *row = reinterpret_cast<uint32_t *>(s_->img->scanLine(int(iy)));
    for (int64_t xx = from; xx < to; ++xx) {
        // Levels are indexed from the unclipped start, so a span cut on the left skips its first
        // levels. Level 55 gives a cover of 200, and at opacity 128 that becomes 100.
        const uint32_t cover = 255u - levels[xx - ix];
        blendPixel(row[xx], r, g, b, a == 255 ? cover : div255(a * cover));
    }
}
