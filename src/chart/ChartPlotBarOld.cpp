// The first horizontal bar plot, before PlotBar took its place: plain
// colours, no labels, bars from the plot's left edge. Nothing calls it.
#include <algorithm>
#include <cmath>
#include <memory>

#include "chart/ChartCore.h"

using platform::Graphics;

namespace {

// Paints chart codes 400, one bar per serie side by side in each category, and 401, the parts laid
// end to end, on a context clipped to the plot. Category bands come from the first axis and
// lengths from the second, both turned into whole pixels before a rectangle is filled. A lacking
// plot, axis, label or serie list ends the method before anything is drawn.
constexpr auto &P = platform::GraphicsPixel;
constexpr auto &R = platform::GraphicsRoundedPixel;

} // namespace

void ChartCore::PlotBar_old(Graphics &g)
{
    if (!Plot || Axes.size() < 2 || !Axes[0] || !Axes[1] || Labels.empty() || Series.empty())
        return;
    auto c =
        g.Clip(double(Plot->Left), double(Plot->Top), double(Plot->Width), double(Plot->Height));
    if (!c)
        return;
    const int64_t T = Type();
    // 402 would lay its parts out from a length it never sets, outside the
    // plot: it draws nothing, as every other code does.
    if (T != 400 && T != 401)
        return;
    const double band = Axes[0]->UnitWidth / double(Axes[0]->MajorUnit());
    const double S = Axes[1]->UnitWidth;
    if (!std::isfinite(band) || !std::isfinite(S))
        return;
    const int64_t G = R(band / 10);
    const int64_t n = int64_t(Series.size());
    const int64_t cats = int64_t(Labels.size());
    // Clamping keeps the rounded length inside the integer range even for a huge value; with S = 2
    // a value of 10 gives 20 pixels.
    auto length = [&](double v) { return R(std::clamp(v * S, -1e9, 1e9)); };
    if (T == 400) {
        // With a band of 50 and two series, G is 5 and BH 20, so category 1 has its bars at 55 and
        // 75. A null serie is skipped but keeps its slot, as s still counts in Y.
        const int64_t BH = P(band / double(n) * 8 / 10);
        for (int64_t i = 0; i < cats; ++i) {
            for (int64_t s = 0; s < n; ++s) {
                const auto &sp = Series[size_t(s)];
                if (!sp)
                    continue;
                const double v = GetValue(i, s, false);
                const int64_t w = v == 0 ? 0 : std::max<int64_t>(0, length(v));
                if (w == 0)
                    continue;
                c->ForeColor = sp->FillColor;
                const int64_t Y = P(double(R(double(G) + band * double(i)) + s * BH));
                c->FillRect(0, double(Y), double(w), double(BH));
            }
        }
        return;
    }
    const int64_t BH = P(band * 8 / 10);
    for (int64_t i = 0; i < cats; ++i) {
        const int64_t Y = R(double(G) + band * double(i));
        int64_t X = 0;
        for (int64_t s = 0; s < n; ++s) {
            const auto &sp = Series[size_t(s)];
            if (!sp)
                continue;
            const double v = GetValue(i, s, false);
            if (v == 0 || !std::isfinite(v))
                continue;
            const int64_t len = length(v);
            if (len > 0) {
                c->ForeColor = sp->FillColor;
                c->FillRect(double(X), double(Y), double(len), double(BH));
            }
            // The next part starts here: lengths of 20 and 10 fill 0 to 20 and 20 to 30.
            X += len;
        }
    }
}
