// Smoothed lines: a cubic curve from each point of a serie to the next,
// its control points a fixed share of the neighbours' chord away; and the
// sampled Bezier curve drawn as short lines.
#include <cmath>
#include <memory>
#include <vector>

#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"

using platform::Graphics;

namespace {

constexpr auto &P = platform::GraphicsPixel;
constexpr auto &R = platform::GraphicsRoundedPixel;

// The single-precision tension, used widened: 0.17499999701976776.
constexpr float kTension = 0.175f;

} // namespace

// Each serie is first turned into a list of points with nil for gaps, then drawn segment by
// segment. A negative serie means all of them, and an index past the end draws nothing.
void ChartCore::PlotSpline(Graphics &g, int64_t serie)
{
    if (Axes.size() < 2 || !Axes[0] || !Axes[1] || Labels.empty())
        return;
    int64_t first = 0, last = int64_t(Series.size()) - 1;
    if (serie >= 0) {
        if (serie > last)
            return;
        first = last = serie;
    }
    const double U = Axes[0]->UnitWidth;
    if (!std::isfinite(U))
        return;
    const int64_t L = int64_t(Labels.size()) - 1;
    const bool labels = DataLabel && !AnimationInProgress;
    const bool horizontal = AnimationInProgress && AnimationHorizontal;
    const double percent = double(AnimationPercent);
    // At 25 percent with a unit of 40 the new points stand 30 pixels right of their place and the
    // old first point 10 pixels left of its own, so the two stay one unit apart throughout the
    // slide.
    const double shift = (100 - percent) * U / 100;
    const double half = CrossesBetweenTickMarks ? U / 2 : 0.0;
    const double tension = double(kTension);
    std::vector<ChartXY> pts;
    std::vector<double> values;
    // One place more than the labels, for the old point that may lead the list.
    pts.reserve(size_t(L + 2));
    values.reserve(size_t(L + 1));
    for (int64_t i = first; i <= last; ++i) {
        const auto &sp = Series[size_t(i)];
        if (!sp)
            continue;
        ChartSerie &s = *sp;
        g.ForeColor = s.FillColor;
        g.PenWidth = 1;
        g.PenHeight = 1;
        pts.clear();
        values.clear();
        // The old first value enters from the left while the curve slides.
        if (horizontal && i < int64_t(oldSeries.size()) && oldSeries[size_t(i)] &&
            !oldSeries[size_t(i)]->Values.empty() && !oldSeries[size_t(i)]->Values[0].IsNull()) {
            double v = chartnum::NumberOf(oldSeries[size_t(i)]->Values[0]);
            const size_t k = s.SecondaryAxis && Axes.size() > 2 ? 2 : 1;
            // The old value is read raw, so the logarithm is taken here. Values of 0 or below have
            // none and go on as NaN.
            if (Axes.size() > k && Axes[k] && Axes[k]->LogarithmicScale)
                v = v > 0 ? std::log10(v) : std::nan("");
            double row = 0;
            const int64_t x = P(double(CrossesBetweenTickMarks ? R(U / 2) : 0) - percent * U / 100);
            if (ValueRow(s, v, row))
                pts.push_back(ChartXY{x, P(row), false});
            else
                pts.push_back(ChartXY{x, 0, true});
        }
        for (int64_t j = 0; j <= L; ++j) {
            bool missing = false;
            const double v = GetValue(j, i, missing, false, false);
            // Missing values are stored too, so the index in values stays the label's index.
            values.push_back(v);
            double row = 0;
            if (!missing && !ValueRow(s, v, row))
                missing = true;
            // With a unit of 40 and points between the tick marks, they fall at 20, 60, 100 and so
            // on.
            int64_t x = R(double(j) * U + half);
            if (horizontal)
                x = P(double(x) + shift);
            pts.push_back(ChartXY{x, P(row), missing});
        }
        const int64_t N = int64_t(pts.size()) - 1;
        // This is 1 when the old point leads pts and 0 otherwise, so pts[j] belongs to values[j -
        // labelOffset]. The old point itself gets no label.
        const int64_t labelOffset = int64_t(pts.size()) - int64_t(values.size());
        auto markAndLabel = [&](int64_t j) {
            const ChartXY &p = pts[size_t(j)];
            g.ForeColor = s.FillColor;
            DrawMarker(g, s, p.X, p.Y, false, false, kChartNoColor);
            if (labels && j - labelOffset >= 0)
                DrawDataLabel(g, s, values[size_t(j - labelOffset)], p.X, p.Y - s.MarkerSize, 1, 1,
                              false, 0);
        };
        for (int64_t j = 0; j < N; ++j) {
            const ChartXY p1 = pts[size_t(j)];
            if (p1.Nil)
                continue;
            // The first point has no left neighbour and stands in for it, as does a point after a
            // gap. The last segment likewise uses its end point for p3.
            ChartXY p0 = pts[size_t(j > 0 ? j - 1 : 0)];
            if (p0.Nil)
                p0 = p1;
            // If the next point is nil, p2 and p3 stay on p1: the curve ends where it began and
            // the gap stays open.
            ChartXY p2 = p1, p3 = p1;
            if (!pts[size_t(j + 1)].Nil) {
                p2 = pts[size_t(j + 1)];
                p3 = pts[size_t(std::min(j + 2, N))];
                if (p3.Nil)
                    p3 = p2;
            }
            // For points (0,0), (100,50) and (200,0) the chord at the middle one is 200 across and
            // 0 down, so its control point lies about 35 pixels to the right at the same height.
            const double t1x = double(p2.X - p0.X), t1y = double(p2.Y - p0.Y);
            const double t2x = double(p3.X - p1.X), t2y = double(p3.Y - p1.Y);
            platform::CurveShape curve;
            curve.Points = {double(p1.X),
                            double(p1.Y),
                            double(P(double(p1.X) + tension * t1x)),
                            double(P(double(p1.Y) + tension * t1y)),
                            double(P(double(p2.X) - tension * t2x)),
                            double(P(double(p2.Y) - tension * t2y)),
                            double(p2.X),
                            double(p2.Y)};
            g.ForeColor = s.FillColor;
            g.PenWidth = double(s.LineWeight) + 0.5;
            g.PenHeight = double(s.LineWeight) + 0.5;
            g.DrawCurve(curve);
            g.PenWidth = 1;
            g.PenHeight = 1;
            // The marker comes after both curves that touch its point, so neither runs over it.
            markAndLabel(j);
        }
        // The last point starts no curve and is marked here, which also covers a serie of a single
        // point.
        if (N >= 0 && !pts[size_t(N)].Nil)
            markAndLabel(N);
    }
}

// The cubic Bezier polynomial, worked in double and rounded to a whole number. It gives a at t = 0
// and d at t = 1; for 0, 0, 100, 100 at t = 0.5 it gives 37.5 + 12.5 = 50.
float ChartCore::BezierX(float t, float a, float b, float c, float d) const
{
    const double u = 1 - double(t), T = double(t);
    return float(std::round(double(a) * u * u * u + 3 * double(b) * T * u * u +
                            3 * double(c) * T * T * u + double(d) * T * T * T));
}

float ChartCore::BezierY(float t, float a, float b, float c, float d) const
{
    return BezierX(t, a, b, c, d);
}

void ChartCore::DrawBezier(Graphics &g, float t0, float t1, float step, ChartXY p0, ChartXY p1,
                           ChartXY p2, ChartXY p3)
{
    // A step of 0, below 0 or too small to move t would never end the walk.
    if (!(step > 0) || !std::isfinite(t0) || !std::isfinite(t1))
        return;
    auto x = [&](float t) {
        return BezierX(t, float(p0.X), float(p1.X), float(p2.X), float(p3.X));
    };
    auto y = [&](float t) {
        return BezierY(t, float(p0.Y), float(p1.Y), float(p2.Y), float(p3.Y));
    };
    float px = x(t0), py = y(t0);
    // Half a step of slack keeps the last sample. Ten additions of 0.1 in single precision come to
    // slightly more than 1, and a plain bound of 1 would leave the curve short of its end.
    const float end = float(double(t1) + double(step) / 2);
    for (float t = t0 + step; t <= end;) {
        const float nx = x(t), ny = y(t);
        g.DrawLine(double(px), double(py), double(nx), double(ny));
        px = nx, py = ny;
        const float next = t + step;
        if (!(next > t))
            break;
        t = next;
    }
}
