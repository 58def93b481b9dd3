// The radar chart: its circular frame (outer circle, spokes, value axis with
// rings, ticks and texts) and its series as closed lines (900) or filled
// polygons with an outline (901). The frame and the plot share one
// geometry: the centre of the plot rectangle and UnitWidth / MajorUnit
// pixels per value. Neither draws anything while that scale is 0 or not
// finite, and every double becomes a pixel through the saturating helper.
#include <cmath>
#include <string>
#include <vector>

#include "chart/ChartAngles.h"
#include "chart/ChartAnimate.h"
#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"

using platform::Graphics;

namespace {

constexpr auto &I = platform::GraphicsPixel;

// A quarter turn, added to the axis angle to get the direction square to the axis in which ticks
// and texts stand off.
constexpr double kHalfPi = 1.5707963267948966;

// However the owner sets the scale, the rings and texts stop here.
constexpr int64_t kMaxRings = 10000;

// The value axis' pixels per value unit, or false when there is no scale.
bool radarScale(const ChartAxis &a, double &k)
{
    const double unit = double(a.MajorUnit());
    // A unit of 0 cannot be divided by, and a width of 0 would put every value on the centre, so
    // both count as no scale.
    if (unit == 0 || !std::isfinite(unit) || a.UnitWidth == 0 || !std::isfinite(a.UnitWidth))
        return false;
    // UnitWidth 40 with a MajorUnit of 20 gives 2 pixels per value. Two finite inputs can still
    // overflow in the division, so the quotient is tested as well.
    k = a.UnitWidth / unit;
    return std::isfinite(k);
}

} // namespace

double ChartCore::RadarProgress() const
{
    if (!AnimationInProgress)
        return 100;
    const double p =
        AnimationType != 0
            ? ChartAnimate::getEaseValue(AnimationType, double(AnimationPercent), 0, 100, 100)
            : double(AnimationPercent);
    // An ease result that is not finite counts as fully grown. A finite one is not clamped to 0 to
    // 100.
    return std::isfinite(p) ? p : 100;
}

// The category axis decides on the outer circle and the spokes, the value axis on the line along
// the first spoke, the rings, ticks and texts. Each half is left out on its own when its axis is
// hidden or has no AxeLine.
void ChartCore::DrawAxisRadar(Graphics &g)
{
    if (!Plot || Axes.size() < 2 || !Axes[0] || !Axes[1])
        return;
    const ChartAxis &categories = *Axes[0];
    const ChartAxis &A = *Axes[1];
    double k = 0;
    if (!radarScale(A, k))
        return;
    // The centre is taken without Left and Top, since the drawing below goes through the clip of
    // the plot rectangle.
    const int64_t cx = Plot->Width / 2, cy = Plot->Height / 2;
    // A MaximumScale of 100 at 2 pixels per value gives a radius of 200.
    const int64_t R = I(std::round(k * A.MaximumScale()));
    // With no labels n is -1 and the step comes out infinite, but the spoke loop then makes no
    // pass.
    const int64_t n = int64_t(Labels.size()) - 1;
    const double step = chart::kTwoPi / double(n + 1);
    auto gc =
        g.Clip(double(Plot->Left), double(Plot->Top), double(Plot->Width), double(Plot->Height));
    if (!gc)
        return;
    Graphics &c = *gc;

    if (categories.Visible && categories.AxeLine) {
        c.ForeColor = categories.AxeLine->FillColor;
        c.PenWidth = c.PenHeight = double(categories.AxeLine->Width);
        c.DrawOval(double(cx - R), double(cy - R), double(2 * R), double(2 * R));
        c.PenWidth = c.PenHeight = 1;
        if (categories.MajorGridLine && categories.MajorGridLine->Visible) {
            c.ForeColor = categories.MajorGridLine->FillColor;
            // The spokes start at the angle where PlotRadar puts its first vertex and use the same
            // step, so vertices fall on spokes.
            double a = PieRadarAngle;
            for (int64_t i = 0; i <= n; ++i) {
                c.DrawLine(double(cx), double(cy), double(I(double(cx) + std::cos(a) * double(R))),
                           double(I(double(cy) + std::sin(a) * double(R))));
                a = a + step;
            }
        }
    }

    if (!A.Visible || !A.AxeLine)
        return;
    const double a0 = PieRadarAngle;
    const double ca = std::cos(a0), sa = std::sin(a0);
    c.ForeColor = A.AxeLine->FillColor;
    c.PenWidth = c.PenHeight = double(A.AxeLine->Width);
    c.DrawLine(double(cx), double(cy), double(I(double(cx) + ca * double(R))),
               double(I(double(cy) + sa * double(R))));

    // The counter is a whole number moved by Trunc(v + MajorUnit); a pass
    // after which it would not move is the last.
    auto walk = [&](bool toMaximum, auto &&pass) {
        // v is the number shown and r its distance from the centre in pixels. They advance side by
        // side, v by MajorUnit and r by UnitWidth.
        int64_t v = chartnum::Pixels(A.MinimumScale());
        double r = 0;
        for (int64_t count = 0; count < kMaxRings; ++count) {
            const double u = double(A.MajorUnit());
            // From 0 to 100 in units of 20 the rings stop at 80, because the outer circle already
            // stands at 100, while the texts go on to 100.
            const double bound = toMaximum ? A.MaximumScale() : A.MaximumScale() - u;
            // A negative unit counts downwards, so the comparison turns round with its sign.
            if (!(u >= 0 ? double(v) <= bound : double(v) >= bound))
                break;
            pass(v, r);
            r = r + A.UnitWidth;
            const int64_t next = chartnum::Pixels(double(v) + u);
            if (next == v)
                break;
            v = next;
        }
    };

    if (A.MajorGridLine && A.MajorGridLine->Visible) {
        c.ForeColor = A.MajorGridLine->FillColor;
        walk(false, [&](int64_t, double r) {
            const int64_t d = I(std::round(r));
            c.DrawOval(double(cx - d), double(cy - d), double(2 * d), double(2 * d));
        });
    }

    c.ForeColor = A.AxeLine->FillColor;
    // With the axis straight up, at minus a quarter turn, ct is 1 and st is 0: the ticks point
    // right. The tick ends 3 pixels from the axis and the text is placed from 6.
    const double ct = std::cos(a0 + kHalfPi), st = std::sin(a0 + kHalfPi);
    walk(true, [&](int64_t v, double r) {
        const int64_t d = I(std::round(r));
        const int64_t px = I(double(cx) + ca * double(d)), py = I(double(cy) + sa * double(d));
        c.DrawLine(double(px), double(py), double(I(double(px) + ct * 3)),
                   double(I(double(py) + st * 3)));
        int64_t lx = I(double(px) + ct * 6), ly = I(double(py) + st * 6);
        const std::string t = std::to_string(v);
        const double w = c.StringWidth(t);
        // Within about 9 degrees of vertical the text stands beside the axis, and moves left by
        // its full width when the axis points down, as the ticks then point left. Otherwise it is
        // centred for an axis to the right and ends at lx for one to the left.
        if (std::fabs(ca) < 0.15) {
            if (sa > 0)
                lx = I(double(lx) - w);
        } else if (ca > 0) {
            lx = lx - I(w) / 2;
        } else if (ca < 0) {
            lx = I(double(lx) - w);
        }
        const double h = c.TextHeight(), asc = c.TextAscent();
        // Steep axes centre the text on the tick: height 16 and ascent 12 put ly 4 pixels lower.
        // Near-horizontal axes hang it below ly by the ascent. Between those, an axis pointing
        // down moves it by the whole height and one pointing up leaves ly alone.
        if (sa < -0.8 || sa > 0.8)
            ly = I(double(ly - I(h) / 2) + asc);
        else if (std::fabs(sa) < 0.15)
            ly = I(double(ly) + asc);
        else if (sa > 0)
            ly = I(double(ly) + h);
        c.DrawString(t, double(lx), double(ly), 0, false);
    });
}

// A negative serie plots them all in the chart's own type, while an index plots that one as a
// line. With useStoredPoints the vertices come from mPts as an earlier pass left them, and
// GetValue is not called.
void ChartCore::PlotRadar(Graphics &g, int64_t serie, bool useStoredPoints)
{
    if (Labels.empty() || Axes.size() < 2 || !Axes[1])
        return;
    double k = 0;
    if (!radarScale(*Axes[1], k))
        return;
    const int64_t cx = g.Width() / 2, cy = g.Height() / 2;
    const int64_t n = int64_t(Labels.size()) - 1;
    const double step = chart::kTwoPi / double(n + 1);
    // The angle is not reset between series: a computed serie advances it by n + 1 steps, one full
    // turn, so the next begins on the first spoke again.
    double theta = PieRadarAngle;
    const int64_t last = int64_t(Series.size()) - 1;
    int64_t from = 0, to = last, t = Type();
    if (serie >= 0) {
        if (serie > last)
            return;
        from = to = serie;
        t = 900;
    }
    if (DataLabel) {
        g.TextSize = DataLabel->TextSize();
        g.TextFont = DataLabel->TextFont();
    }
    // A grow-in moves every vertex out along its spoke.
    const bool growing = AnimationInProgress;
    const double progress = RadarProgress();
    std::vector<int64_t> vertices;

    for (int64_t i = from; i <= to; ++i) {
        if (!Series[size_t(i)])
            continue;
        ChartSerie &s = *Series[size_t(i)];
        // Element 0 is a placeholder, and the x, y pairs follow from index 1.
        if (t == 901)
            vertices.assign(1, 0);
        if (!useStoredPoints)
            s.mPts.clear();
        g.PenWidth = g.PenHeight = double(s.LineWeight);
        bool firstMissing = false, previousMissing = false;
        int64_t firstX = 0, firstY = 0, prevX = 0, prevY = 0;
        for (int64_t j = 0; j <= n; ++j) {
            g.ForeColor = AlphaColor(s.FillColor, s.Transparency, false);
            int64_t x = 0, y = 0;
            if (!useStoredPoints) {
                bool missing = false;
                const double v = GetValue(j, i, missing, false, false);
                if (missing) {
                    if (j == 0)
                        firstMissing = true;
                    previousMissing = true;
                    // A missing value still uses up its spoke. Without this step the later values
                    // would land one spoke too early.
                    theta = theta + step;
                    // The nil entry keeps mPts in step with the labels, so that index j means the
                    // same category in the stored pass.
                    s.mPts.push_back(ChartXY{0, 0, true});
                    continue;
                }
                const double c = std::cos(theta), sn = std::sin(theta);
                if (growing) {
                    // The distance is cut to whole pixels before it is turned: value 50 at 2
                    // pixels per value and 50 percent progress stands 50 pixels out.
                    const double d = double(I(v * k * progress / 100));
                    x = I(double(cx) + c * d);
                    y = I(double(cy) + sn * d);
                } else {
                    x = I(double(cx) + (c * v) * k);
                    y = I(double(cy) + (sn * v) * k);
                }
                s.mPts.push_back(ChartXY{x, y, false});
            } else {
                // A list shorter than the labels is read as gaps, not past its end.
                if (j >= int64_t(s.mPts.size()) || s.mPts[size_t(j)].Nil) {
                    if (j == 0)
                        firstMissing = true;
                    previousMissing = true;
                    continue;
                }
                x = s.mPts[size_t(j)].X;
                y = s.mPts[size_t(j)].Y;
                g.ForeColor = AlphaColor(s.FillColor, 0, true);
            }
            if (j == 0) {
                DrawMarker(g, s, x, y, false, false, kChartNoColor);
                if (t == 901)
                    vertices.insert(vertices.end(), {x, y});
                firstX = x, firstY = y;
            } else if (!previousMissing) {
                if (t == 900)
                    g.DrawLine(double(prevX), double(prevY), double(x), double(y));
                if (t == 901)
                    vertices.insert(vertices.end(), {x, y});
                DrawMarker(g, s, x, y, false, false, kChartNoColor);
            } else {
                // After a gap there is no neighbour to join, so only the marker is drawn, and the
                // line starts afresh from here.
                DrawMarker(g, s, x, y, false, false, kChartNoColor);
            }
            previousMissing = false;
            prevX = x, prevY = y;
            theta = theta + step;
        }
        if (t == 901) {
            g.ForeColor = AlphaColor(s.FillColor, s.Transparency, false);
            g.FillPolygon(vertices);
            // The outline reuses the points just stored, so it follows the fill even in
            // mid-animation. Passing an index forces type 900, which keeps this call from
            // recursing further.
            if (s.BorderWidth > 0)
                PlotRadar(g, i, true);
        } else if (!previousMissing && !firstMissing) {
            // previousMissing now speaks for the last label. The ring is closed only if both its
            // ends exist, as otherwise the line would bridge a gap.
            g.DrawLine(double(prevX), double(prevY), double(firstX), double(firstY));
        }
    }
}
