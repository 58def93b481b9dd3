// The area plot: plain, stacked and step areas with their outlines, and the
// grey miniature of the range selector, in plot coordinates.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"

using platform::Graphics;
using platform::GraphicsPicture;
using namespace AntialiasedGraphics;

namespace {

constexpr auto &P = platform::GraphicsPixel;
constexpr auto &R = platform::GraphicsRoundedPixel;

} // namespace

// A serie of -1 draws all of them, an index just that one. Each serie becomes one polygon of x, y
// pairs: a walk over the labels along the values, then back along the baseline. Whatever leaves
// the polygon must return to baseY, or the fill would run across gaps.
void ChartCore::PlotArea(Graphics &g, int64_t serie, bool rangeStrip)
{
    if (Axes.size() < 2 || !Axes[0] || !Axes[1] || !Plot || Series.empty())
        return;
    int64_t first = 0, last = int64_t(Series.size()) - 1;
    int64_t t = Type();
    if (serie >= 0) {
        if (serie > last || !Series[size_t(serie)])
            return;
        first = last = serie;
        // A serie drawn alone follows its own type, so charts of mixed types work; the miniature
        // follows the chart's.
        t = rangeStrip ? Type() : Series[size_t(serie)]->Type;
    }
    // The miniature takes its variant from the chart type, so it shows from
    // the first paint on.
    const int64_t variant = t / 100 == 3 ? t : (t == 701 ? 303 : 0);
    if (variant != 300 && variant != 301 && variant != 303)
        return;
    const double pitch = Axes[0]->UnitWidth;
    const int64_t step = rangeStrip ? 1 : WalkStep();
    const int64_t lastLabel = int64_t(Labels.size()) - 1;
    const int64_t right = Plot->Width - 1;
    double baseY = double(BaseDrawY);
    double stripScale = 0;
    if (rangeStrip) {
        // The miniature ignores the chart's scale and fits 0 to the maximum into its own height, 2
        // pixels short of the top. A height of 40 and a maximum of 200 give 0.19 a unit, so the
        // value 100 lies at 40 - 19 = 21. The test for mx also turns away NaN.
        baseY = double(g.Height());
        const double mx = Axes[1]->MaximumScale();
        if (!(mx > 0))
            return;
        stripScale = (double(g.Height()) - 2) / mx;
    }
    // Gives the pixel row of a value, or false if it has none; the loops below then treat the
    // label as a gap.
    auto row = [&](const ChartSerie &s, double v, double &y) {
        if (!rangeStrip)
            return ValueRow(s, v, y);
        y = ValueScale::Clamp(baseY - std::round(ValueScale::Clamp(v * stripScale)));
        return std::isfinite(v);
    };
    std::vector<double> poly;
    poly.reserve(size_t(std::max<int64_t>(0, lastLabel + 1)) * 4 + 8);
    double prevX = 0;
    bool inGap = false;
    auto fillColour = [&](const ChartSerie &s) {
        return rangeStrip ? ChartColor(0x505050) : s.FillColor;
    };

    if (variant == 300) {
        for (int64_t i = first; i <= last; ++i) {
            const auto &sp = Series[size_t(i)];
            if (!sp)
                continue;
            ChartSerie &s = *sp;
            // mPts is rebuilt with one entry for each label visited, gaps included. paintStages
            // finds highlighted points by their position in it, so no entry may be left out.
            s.mPts.clear();
            poly.clear();
            prevX = 0;
            inGap = false;
            for (int64_t j = 0; j <= lastLabel; j += step) {
                bool missing = false;
                const double v = GetValue(j, i, missing, false, false);
                // With a pitch of 40, label 2 lies at 80, or at 100 when the points sit in the
                // middle between tick marks.
                double x =
                    double(R(pitch * double(j) + (CrossesBetweenTickMarks ? pitch / 2 : 0.0)));
                double y = 0;
                if (!missing && !row(s, v, y))
                    missing = true;
                // The last point visited must not pass the right edge of the plot; with a step
                // above 1 that need not be the last label.
                if (j + step > lastLabel)
                    x = std::min(x, double(right));
                // After a gap the outline first stands on the baseline below the new point, so
                // that the edge rises straight up.
                if (inGap && !missing) {
                    poly.insert(poly.end(), {x, baseY});
                    inGap = false;
                }
                if (missing) {
                    s.mPts.push_back(ChartXY{P(x), 0, true});
                    // The outline drops to the baseline at the previous x and runs along it. A
                    // value at 0, a gap at 40 and a value at 80 give (0, y), (0, baseY), (40,
                    // baseY), (80, baseY), (80, y): nothing is filled between the two values.
                    poly.insert(poly.end(), {prevX, baseY, x, baseY});
                    inGap = true;
                } else {
                    s.mPts.push_back(ChartXY{P(x), P(y), false});
                    poly.insert(poly.end(), {x, y});
                }
                prevX = x;
            }
            poly.insert(poly.end(), {prevX, baseY, 0, baseY});
            g.ForeColor = fillColour(s);
            if (s.FillType == 1) {
                if (s.Transparency != 0)
                    g.ForeColor = AlphaColor(g.ForeColor, s.Transparency, false);
                g.FillPolygon(poly);
            } else {
                // Other fills are built as a picture of the whole area whose mask is white, and so
                // hidden, except for the polygon. If the handler leaves no fill picture, the serie
                // is skipped, but its outline can still follow.
                auto pic = g.NewPicture(g.Width(), g.Height());
                if (!pic)
                    continue;
                if (HandlesGetFillPicture()) {
                    auto fill = std::make_shared<platform::Picture>(g.Width(), g.Height());
                    RaiseGetFillPicture(fill, sp, -1, "", 0, 0);
                    if (!fill)
                        continue;
                    pic->GetGraphics().DrawImage(*fill, 0, 0);
                }
                Graphics &m = pic->Mask();
                m.ForeColor = 0xFFFFFF;
                AAG_FillAll(m);
                m.ForeColor = TransparencyPercentage(s.Transparency);
                m.FillPolygon(poly);
                g.DrawPicture(*pic, 0, 0);
            }
        }
        // The outlines wait until all areas are filled, or a later area would cover the line of an
        // earlier one.
        if (!rangeStrip)
            for (int64_t i = first; i <= last; ++i)
                if (Series[size_t(i)] && Series[size_t(i)]->BorderWidth > 0)
                    PlotLine(g, i, true);
        return;
    }

    // Stacked variants, last serie first: each smaller sum lies over the
    // larger ones. A translucent band waits for the serie below it, which
    // cuts its own region out of the band before the band is drawn.
    std::unique_ptr<GraphicsPicture> pending;
    for (int64_t i = last; i >= first; --i) {
        const auto &sp = Series[size_t(i)];
        if (!sp)
            continue;
        ChartSerie &s = *sp;
        poly.clear();
        prevX = 0;
        inGap = false;
        for (int64_t j = 0; j <= lastLabel; j += step) {
            bool missing = false;
            const double v = GetValue(j, i, missing, false, false);
            double x = double(R(pitch * double(j)));
            double y = 0;
            const bool placed = row(s, v, y);
            if (!placed)
                missing = true;
            if (j == lastLabel)
                x = std::min(x, double(right));
            if (inGap && !missing) {
                poly.insert(poly.end(), {x, baseY});
                inGap = false;
            }
            if (missing) {
                poly.insert(poly.end(), {prevX, baseY, x, baseY});
                inGap = true;
            } else {
                poly.insert(poly.end(), {x, y});
            }
            prevX = x;
            // A step holds its value up to the next label: with a pitch of 40, label 1 adds (40,
            // y) and (80, y). prevX moves to the end of the step, so a gap that follows drops
            // there and not at the label.
            if (variant == 303) {
                const double xs = double(R(pitch * double(j + step)));
                poly.insert(poly.end(), {xs, missing ? baseY : y});
                prevX = xs;
            }
        }
        poly.insert(poly.end(), {double(right), baseY, 0, baseY});
        if (s.Transparency == 0) {
            // White on the mask removes this serie's region from the waiting band. The band is
            // drawn at once and the slot freed, so no more than one band ever waits.
            if (pending) {
                pending->Mask().ForeColor = 0xFFFFFF;
                pending->Mask().FillPolygon(poly);
                g.DrawPicture(*pending, 0, 0);
                pending.reset();
            }
            g.ForeColor = fillColour(s);
            g.FillPolygon(poly);
        } else {
            if (pending) {
                pending->Mask().ForeColor = 0xFFFFFF;
                pending->Mask().FillPolygon(poly);
                g.DrawPicture(*pending, 0, 0);
                pending.reset();
            }
            pending = g.NewPicture(g.Width(), g.Height());
            if (pending) {
                // The picture is one plain colour; its shape and its transparency come from the
                // mask alone.
                pending->GetGraphics().ForeColor = s.FillColor & 0xFFFFFF;
                AAG_FillAll(pending->GetGraphics());
                Graphics &m = pending->Mask();
                m.ForeColor = 0xFFFFFF;
                AAG_FillAll(m);
                m.ForeColor = TransparencyPercentage(s.Transparency);
                m.FillPolygon(poly);
            }
        }
        if (!rangeStrip && s.BorderWidth > 0) {
            // The variant is set for this one call and cleared at once, so that other calls of
            // PlotLine do not see it.
            mLineVariant = variant;
            PlotLine(g, i, false);
            mLineVariant = 0;
        }
    }
    // The last band drawn has no serie below it to cut it out and would otherwise be lost.
    if (pending)
        g.DrawPicture(*pending, 0, 0);
}
