// The line plot: straight segments with markers and labels, and the step
// outline of the step areas, in plot coordinates.
#include <cmath>
#include <memory>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"

using platform::Graphics;
using platform::GraphicsPicture;
using namespace AntialiasedGraphics;

namespace {

// Walks the categories of the chosen series, turns each value into a point and joins neighbouring
// points. A normal call leaves the points in the serie's mPts; a call with storedPoints reads them
// back, so straight lines then need an earlier normal call with the same labels and walk step.
// Codes 303 and 701 branch off into the step outline, which stores only its first point. Straight
// lines go to target, which is either g or the mask of a picture that is put on g once the serie
// is done.
constexpr auto &P = platform::GraphicsPixel;
constexpr auto &R = platform::GraphicsRoundedPixel;

// The nearest whole pixel, as R, without the library's rounding call.
int64_t pixel(double v)
{
    if (!(v == v))
        return 0;
    // Bounded first, as converting a double outside the integer range is undefined.
    v = v < -1e9 ? -1e9 : (v > 1e9 ? 1e9 : v);
    // The addend is the largest double below a half: 2.5 still becomes 3 and -2.5 becomes -3, but
    // 0.49999999999999994 stays 0, where adding 0.5 would lift it to 1.
    return int64_t(v + std::copysign(0.49999999999999994, v));
}

} // namespace

// A serie of 0 or more plots that one, -1 to -9 plot them all, and -10 or less picks from
// MarkSeries: -12 means entry 2. In that last case the negative number itself is passed on to
// GetValue and GetX.
void ChartCore::PlotLine(Graphics &g, int64_t serie, bool storedPoints)
{
    if (Axes.empty() || !Axes[0] || Labels.empty())
        return;
    int64_t first = 0, last = int64_t(Series.size()) - 1, t = Type();
    if (serie >= 0) {
        if (serie > last || !Series[size_t(serie)])
            return;
        first = last = serie;
        t = mLineVariant != 0 ? mLineVariant : Series[size_t(serie)]->Type;
    } else if (serie <= -10) {
        first = last = serie;
        t = 0;
    }
    const double U = Axes[0]->UnitWidth;
    const int64_t step = WalkStep();
    const int64_t lastLabel = int64_t(Labels.size()) - 1;
    const bool labels = DataLabel && !AnimationInProgress;
    const bool steps = t == 303 || t == 701;
    int64_t px = 0, py = 0;
    // This needs no reset between series: category 0 sets it one way or the other before a later
    // point reads it, and no segment is drawn into category 0.
    bool prevMissing = false;
    for (int64_t si = first; si <= last; ++si) {
        const std::shared_ptr<ChartSerie> sp =
            serie <= -10
                ? (size_t(-serie - 10) < MarkSeries.size() ? MarkSeries[size_t(-serie - 10)]
                                                           : nullptr)
                : Series[size_t(si)];
        if (!sp)
            continue;
        ChartSerie &s = *sp;
        if (!storedPoints)
            s.mPts.clear();
        // A picture-painted line is drawn in black on a white mask, and the
        // owner's picture shows through it.
        std::unique_ptr<GraphicsPicture> pic;
        Graphics *target = &g;
        bool draw = true;
        if (s.FillType == 3 && !steps) {
            pic = MaskedFillPicture(g, sp);
            // Without the picture nothing is painted, but the walk still goes on and fills mPts
            // for a later call.
            draw = pic != nullptr;
            if (pic)
                target = &pic->Mask();
        }
        g.ForeColor = s.FillColor;
        target->PenWidth = double(s.LineWeight);
        target->PenHeight = double(s.LineWeight);
        // The colour to return to after shadows, markers and labels; with a picture it is the
        // mask's own colour, not FillColor.
        const platform::GraphicsColor c0 = target->ForeColor;
        if (steps) {
            bool missing = false;
            double v = 0, y = 0;
            int64_t x = 0;
            if (storedPoints && !s.mPts.empty()) {
                x = s.mPts[0].X, y = double(s.mPts[0].Y);
                missing = s.mPts[0].Nil;
            } else {
                v = GetValue(0, si, missing, false, false);
                x = CrossesBetweenTickMarks ? R(U / 2) : 0;
                missing = missing || !ValueRow(s, v, y);
                if (!storedPoints)
                    s.mPts.push_back(ChartXY{x, P(y), missing});
            }
            // A missing point stands on the base line, where the area under
            // the steps drops to: the next step rises from there.
            px = x, py = missing ? BaseDrawY : P(y);
            if (!missing && labels) {
                // A stored point holds no value, so the label has to fetch it again.
                if (storedPoints)
                    v = GetValue(0, si, false);
                DrawDataLabel(g, s, v, x, py - s.MarkerSize, 1, 1, false, 0);
                g.ForeColor = c0;
            }
            for (int64_t j = 1; j <= lastLabel; j += step) {
                v = GetValue(j, si, missing, false, false);
                const int64_t xj = R(double(j) * U);
                double yj = 0;
                if (!missing && ValueRow(s, v, yj)) {
                    // The outline runs along the old level to this category, then up or down to
                    // its value.
                    g.DrawLine(double(px), double(py), double(xj), double(py));
                    g.DrawLine(double(xj), double(py), double(xj), yj);
                    py = P(yj);
                    if (labels) {
                        DrawDataLabel(g, s, v, xj + P(U) / 2, py - s.MarkerSize, 1, 1, false, 0);
                        g.ForeColor = s.FillColor;
                    }
                } else {
                    py = BaseDrawY;
                }
                px = xj;
            }
            // The last step gets its full width too: with U 40 and five labels the outline ends at
            // 200.
            g.DrawLine(double(px), double(py), double(R(U * double(lastLabel + 1))), double(py));
            continue;
        }
        // The work per point is a value, a row and a stored position: the
        // scale is looked up once and the points stored without reallocating.
        const ValueScale scale = ScaleOf(s);
        const double half = CrossesBetweenTickMarks ? U / 2 : 0.0;
        // A plain serie (no label lookup, stack, animation or logarithm)
        // reads its values straight; the rest goes through GetValue.
        const int64_t ct = Type();
        const bool stacked = ct == 301 || ct == 303 || ct == 201 || ct == 204;
        // Each condition stands for a case where GetValue may give something other than the stored
        // number. A new case of that kind must be added here as well, or the shortcut will miss
        // it.
        const bool plain =
            Axes.size() >= 2 && Axes[1] && !stacked && !(Continuous && ct / 100 != 6) &&
            !(!AnimationHorizontal && AnimationInProgress && ct < 800) &&
            !(s.SecondaryAxis ? Axes.size() > 2 && Axes[2] && Axes[2]->LogarithmicScale
                              : Axes[1]->LogarithmicScale);
        const bool ownX = !s.X.empty();
        const bool markers = s.MarkerType != 0;
        const auto &values = s.Values;
        const int64_t nValues = int64_t(values.size());
        // Every visited category leaves one entry, in walk order.
        if (!storedPoints)
            s.mPts.resize(size_t(lastLabel / step + 1));
        // The labels are walked by j and the stored entries by k: ten labels with a step of 3
        // visit 0, 3, 6 and 9 and fill entries 0 to 3.
        for (int64_t j = 0, k = 0; j <= lastLabel; j += step, ++k) {
            int64_t x = 0, y = 0;
            bool missing = false;
            double v = 0;
            if (!storedPoints) {
                if (plain) {
                    if (j >= nValues || values[size_t(j)].IsNull())
                        missing = true;
                    else {
                        v = chartnum::NumberOf(values[size_t(j)]);
                        missing = !std::isfinite(v);
                    }
                } else {
                    v = GetValue(j, si, missing, false, false);
                }
                double row = 0;
                if (!missing && !scale.Row(v, row))
                    missing = true;
                bool noX = true;
                const double ox = ownX ? GetX(j, si, noX) : 0.0;
                // The serie's own X wins where it has one for this point; otherwise category 3
                // with U 40 and a half of 20 lies at 140.
                x = !noX ? P(ox) : pixel(double(j) * U + half);
                y = int64_t(row);
                // Missing points are stored too, with their flag, so that k still matches j when
                // the points are read back.
                s.mPts[size_t(k)] = ChartXY{x, y, missing};
            } else {
                if (size_t(k) >= s.mPts.size())
                    break;
                missing = s.mPts[size_t(k)].Nil;
                x = s.mPts[size_t(k)].X, y = s.mPts[size_t(k)].Y;
            }
            if (missing) {
                prevMissing = true;
                continue;
            }
            // A gap breaks the line on both sides: a point between two missing ones has no
            // segment, only its marker and label.
            if (!prevMissing && j > 0 && draw) {
                if (s.Shadow) {
                    target->ForeColor = s.ShadowColor;
                    target->DrawLine(double(px), double(py) + target->PenHeight, double(x),
                                     double(y) + target->PenHeight);
                    target->ForeColor = c0;
                }
                AAG_DrawDottedLineA(*target, double(px), double(py), double(x), double(y), 3, 1, 1,
                                    1);
            }
            if (draw && markers)
                DrawMarker(*target, s, x, y, false, false, kChartNoColor);
            if (labels && draw) {
                if (storedPoints)
                    v = GetValue(j, si, missing, false, false);
                // With a picture the label is drawn twice, into the mask to open its shape and
                // into the picture to give it colour.
                if (pic) {
                    DrawDataLabel(*target, s, v, x, y - s.MarkerSize, 1, 1, true, 0);
                    DrawDataLabel(pic->GetGraphics(), s, v, x, y - s.MarkerSize, 1, 1, false, 0);
                } else {
                    DrawDataLabel(*target, s, v, x, y - s.MarkerSize, 1, 1, false, 0);
                }
            }
            target->ForeColor = c0;
            prevMissing = false;
            px = x, py = y;
        }
        if (pic)
            g.DrawPicture(*pic, 0, 0);
    }
}
