// The horizontal bar plot: bars side by side, stacked, to 100 % and with a
// reference bar, in plot coordinates.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/numbers.h"

using platform::Graphics;
using namespace AntialiasedGraphics;

namespace {

constexpr auto &P = platform::GraphicsPixel;
constexpr auto &R = platform::GraphicsRoundedPixel;

} // namespace

// Draws all series for -1, or a single one by its own type. Each label owns a horizontal band UW
// pixels high, and a bar is given to fill as a start X and a signed length BL, negative to the
// left.
void ChartCore::PlotBar(Graphics &g, int64_t serie)
{
    if (Axes.size() < 2 || !Axes[0] || !Axes[1] || Labels.empty() || Series.empty())
        return;
    const int64_t last = int64_t(Series.size()) - 1;
    if (serie > last)
        return;
    const int64_t F = serie >= 0 ? serie : 0;
    const int64_t L = serie >= 0 ? serie : last;
    const int64_t n = L + 1;
    if (serie >= 0 && !Series[size_t(serie)])
        return;
    const int64_t T = serie >= 0 ? Series[size_t(serie)]->Type : Type();
    if (T != 400 && T != 401 && T != 402 && T != 403)
        return;
    const double UW = Axes[0]->UnitWidth;
    const ChartAxis &a1 = *Axes[1];
    // The unit is a divisor just below, so 0 ends the plot here.
    if (!std::isfinite(UW) || double(a1.MajorUnit()) == 0)
        return;
    // Pixels for a value of 1: a UnitWidth of 50 and a MajorUnit of 10 give 5. XS2 is the same for
    // the secondary axis and stays 0 without one.
    const double XS1 = a1.UnitWidth / double(a1.MajorUnit());
    double XS2 = 0;
    if (Axes.size() > 2 && Axes[2] && double(Axes[2]->MajorUnit()) != 0)
        XS2 = Axes[2]->UnitWidth / double(Axes[2]->MajorUnit());
    if (!std::isfinite(XS1))
        return;
    // When a linear axis starts above 0, bars show the distance from its minimum: 30 with a
    // minimum of 20 and 5 pixels a unit is 50 pixels long.
    const bool shifted = !a1.LogarithmicScale && a1.MinimumScale() > 0;
    // The pixel of value 0 where the value axis draws it, from its first
    // label: bars grow both ways from there, so negative values show and the
    // bars line up with the axis labels.
    const double start = a1.StartValue();
    // An axis that starts at -20 with 5 pixels a unit has its zero 100 pixels from the left edge.
    // Otherwise bars start at the edge.
    const int64_t x0 = start < 0 && !a1.LogarithmicScale ? R(ValueScale::Clamp(-start * XS1)) : 0;
    // Free space above the bars, a tenth of the band. A band of 40 has 4 above, 32 of bars and 4
    // below; bands under 5 pixels have no room for it.
    const int64_t G = UW >= 5 ? R(UW / 10) : 0;
    const int64_t PW = Plot ? Plot->Width : 0;
    const bool labels = DataLabel && !AnimationInProgress;
    const int64_t cats = int64_t(Labels.size());

    auto fill = [&](const std::shared_ptr<ChartSerie> &s, int64_t i, int64_t X, int64_t Y,
                    int64_t BL, int64_t BH) {
        // Rectangles need a left edge and a positive width: X = 100 with BL = -30 becomes 70 and
        // 30.
        const int64_t left = std::min(X, X + BL), w = BL < 0 ? -BL : BL;
        if (s->FillType == 1) {
            g.ForeColor = AlphaColor(s->FillColor, s->Transparency, false);
            g.FillRect(double(left), double(Y), double(w), double(BH));
            return;
        }
        if (s->FillType != 3 || w < 1 || BH < 1)
            return;
        auto pic = g.NewPicture(w, BH);
        if (!pic)
            return;
        // The handler may replace or drop the picture; with none left, this bar is not drawn.
        if (HandlesGetFillPicture()) {
            auto owner = std::make_shared<platform::Picture>(w, BH);
            RaiseGetFillPicture(owner, s, i, Labels[size_t(i)], X, Y);
            if (!owner)
                return;
            pic->GetGraphics().DrawImage(*owner, 0, 0);
        }
        if (s->Transparency > 0) {
            pic->Mask().ForeColor = TransparencyPercentage(s->Transparency);
            AAG_FillAll(pic->Mask());
        }
        g.DrawPicture(*pic, double(left), double(Y));
    };
    // The label's baseline, its line centred on the bar by whole pixels.
    auto baseline = [&](int64_t Y, int64_t BH) {
        return P(double(Y) + double(chartnum::Div(P(double(BH) - g.TextHeight()), 2)) +
                 g.TextAscent());
    };

    if (T == 400 || T == 403) {
        // The bars share four fifths of the band: 60 pixels and three series give 16 each. Type
        // 403 first sets 4 pixels aside for the reference bar and divides by one serie less, (60 -
        // 4) / 2 * 0.8, or 22. Very low bands drop the spacing and keep at least one pixel.
        int64_t BH;
        if (serie >= 0)
            BH = UW < 4 ? P(std::max(1.0, UW)) : P(UW * 8 / 10);
        else if (UW < 4)
            BH = P(std::max(1.0, UW / double(n)));
        else if (T == 400)
            BH = P(UW / double(n) * 8 / 10);
        else // one serie alone is all reference bar: nothing to share the band with
            BH = P((UW - 4) / double(std::max<int64_t>(1, n - 1)) * 8 / 10);
        const int64_t normal = BH;
        if (labels) {
            g.TextSize = DataLabel->TextSize();
            g.TextFont = DataLabel->TextFont();
        }
        for (int64_t i = 0; i < cats; ++i) {
            for (int64_t s = F; s <= L; ++s) {
                const auto &sp = Series[size_t(s)];
                if (!sp)
                    continue;
                bool missing = false;
                const double value = GetValue(i, s, missing, false, false);
                if (missing || !std::isfinite(value))
                    continue;
                // Bars measure from the left edge; their labels show the value.
                const double v = shifted ? value - a1.MinimumScale() : value;
                // Nothing to draw; on an axis with a minimum above 0 this is a value equal to the
                // minimum.
                if (v == 0)
                    continue;
                // With a band of 60 and bars of 16, serie 2 of label 1 lies at 6 + 60 + 32 = 98.
                // The offset counts by index, so a missing serie leaves its place empty.
                int64_t Y = serie >= 0 ? R(double(G) + UW * double(i))
                                       : R(double(G) + UW * double(i) + double(s * BH));
                const bool reference = T == 403 && s == L;
                if (reference && BH > 2) {
                    Y += 2;
                    BH = 2;
                }
                const double scale = sp->SecondaryAxis ? XS2 : XS1;
                const int64_t len = R(ValueScale::Clamp(v * scale));
                // Bars begin one pixel beside the zero position and are at least one pixel long,
                // so even tiny values show on their side.
                const int64_t X = v > 0 ? x0 + 1 : x0 - 1;
                const int64_t BL = v > 0 ? std::max<int64_t>(1, len) : std::min<int64_t>(-1, len);
                fill(sp, i, X, Y, BL, BH);
                if (labels && !reference) {
                    const int64_t y = baseline(Y, BH);
                    int64_t x;
                    // Position 2 lines the labels up at the right edge of the plot, and 3 puts
                    // them at the start of the bar. Otherwise the label of a bar to the right ends
                    // 2 pixels inside it if it fits. With X = 1 and BL = 50, a text of 30 ends at
                    // 49, while one of 60 ends at 113 and so begins just behind the bar.
                    if (DataLabel->Position == 2) {
                        x = PW - 5;
                    } else {
                        const double w = g.StringWidth(platform::Format(value, DataLabel->Format));
                        if (DataLabel->Position == 3)
                            x = double(BL) >= w ? X + 2 : X + BL + 2;
                        else
                            x = double(BL) >= w ? X + BL - 2 : P(double(X + BL + 2) + w);
                    }
                    DrawDataLabel(g, *sp, value, x, y, BH, BL < 0 ? -BL : BL, false,
                                  DataLabel->Position);
                }
                if (reference)
                    BH = normal;
            }
        }
        return;
    }

    // Stacked bars lower than a pixel still show, one pixel high.
    const int64_t BH = std::max<int64_t>(1, P(UW * 8 / 10));
    if (T == 401) {
        for (int64_t i = 0; i < cats; ++i) {
            const int64_t Y = R(double(G) + UW * double(i));
            // Positive and negative values pile up separately, each from its own running edge.
            // With x0 = 50 and 5 pixels a unit, 4, -2 and 3 give a bar from 51 to 71, one from 49
            // to 39 and one from 71 to 86.
            int64_t right = x0 + 1, left = x0 - 1;
            for (int64_t s = F; s <= L; ++s) {
                const auto &sp = Series[size_t(s)];
                if (!sp)
                    continue;
                const double v = GetValue(i, s, false);
                if (v == 0 || !std::isfinite(v))
                    continue;
                const int64_t len = R(ValueScale::Clamp(v * XS1));
                const int64_t X = v > 0 ? right : left;
                const int64_t BL = v > 0 ? std::max<int64_t>(1, len) : std::min<int64_t>(-1, len);
                fill(sp, i, X, Y, BL, BH);
                if (labels) {
                    const bool start = DataLabel->Position == 3;
                    DrawDataLabel(g, *sp, v, start ? X + 2 : X + BL - 2, baseline(Y, BH), BH,
                                  BL < 0 ? -BL : BL, false, start ? 3 : 5);
                }
                (BL >= 0 ? right : left) += BL;
            }
        }
        return;
    }

    // 402: the shares of the band's total, the whole total as wide as the plot.
    if (labels) {
        g.TextSize = DataLabel->TextSize();
        g.TextFont = DataLabel->TextFont();
    }
    std::vector<double> values(size_t(L + 1));
    for (int64_t i = 0; i < cats; ++i) {
        const int64_t Y = R(double(G) + UW * double(i));
        std::fill(values.begin(), values.end(), 0.0);
        double total = 0;
        for (int64_t s = F; s <= L; ++s) {
            const double v = Series[size_t(s)] ? GetValue(i, s, false) : 0.0;
            // A value that is not finite counts as 0; otherwise it would spoil the total and with
            // it the whole band.
            values[size_t(s)] = std::isfinite(v) ? v : 0.0;
            total += values[size_t(s)];
        }
        // Without a total there are no shares, and the band stays empty.
        if (total == 0 || !std::isfinite(total))
            continue;
        // A negative share piles away from the start, as in the stacked bars.
        int64_t right = 0, left = 0;
        // values is indexed by serie, so for a single serie the entries before it are still 0 and
        // are skipped here.
        for (int64_t s = 0; s <= L; ++s) {
            const auto &sp = Series[size_t(s)];
            if (!sp || values[size_t(s)] == 0)
                continue;
            const double q = values[size_t(s)] / total;
            // Of 3 and 1 in a plot 200 wide, the shares 0.75 and 0.25 take 150 and 50 pixels.
            // Lengths of 0 or beyond 32767 are left out and do not move the edge. The label
            // receives the share, not the value.
            const int64_t BL = R(q * double(PW));
            if (BL > 32767 || BL < -32767 || BL == 0)
                continue;
            const int64_t X = BL > 0 ? right : left;
            fill(sp, i, X, Y, BL, BH);
            if (labels) {
                const bool start = DataLabel->Position == 3;
                DrawDataLabel(g, *sp, q, start ? X + 2 : X + BL - 2, baseline(Y, BH), BH,
                              BL < 0 ? -BL : BL, false, start ? 3 : 5);
            }
            (BL > 0 ? right : left) += BL;
        }
    }
}
