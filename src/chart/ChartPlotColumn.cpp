// The column plot: clustered, stacked and 100 % columns, in plot
// coordinates on the context the paint pipeline clipped to the plot.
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

// Turns category values into upright rectangles measured from the base row BaseDrawY, with one
// branch for each code: 100 side by side, 101 piled by value, 102 piled by share of the category
// total. The guards first settle a serie range F to L and a code; the branches then share the gap
// G, the picture helper and the list of pending labels. Each branch ends by handing that list to
// DrawDataLabelsApart. The text size and font are set before the branches, because the label
// positions are worked out from the text's ascent and height.
constexpr auto &P = platform::GraphicsPixel;
constexpr auto &R = platform::GraphicsRoundedPixel;

} // namespace

// A negative serie plots the whole chart with the chart's own type. Otherwise the range runs from
// serie to serie + more, a negative more meaning that one serie, and the type comes from the first
// serie of the range. A range that passes the last serie draws nothing rather than being cut
// short.
void ChartCore::PlotColumn(Graphics &g, int64_t serie, int64_t more)
{
    if (Axes.size() < 2 || !Axes[0] || !Axes[1] || Labels.empty() || Series.empty())
        return;
    const int64_t last = int64_t(Series.size()) - 1;
    int64_t F = 0, L = last;
    if (serie >= 0) {
        F = serie;
        L = more < 0 ? serie : serie + more;
        if (L > last)
            return;
    }
    const bool single = serie >= 0 && L == F;
    if (!Series[size_t(F)])
        return;
    const int64_t T = serie >= 0 ? Series[size_t(F)]->Type : Type();
    if (T != 100 && T != 101 && T != 102)
        return;
    const double UW = Axes[0]->UnitWidth;
    if (!std::isfinite(UW))
        return;
    // A tenth of the unit stays free before the columns, and as they fill eight tenths, another
    // tenth stays free after them. Units under 5 pixels give up the gap.
    const double G = UW >= 5 ? double(R(UW / 10)) : 0.0;
    const double B = double(BaseDrawY);
    const bool labels = DataLabel && !AnimationInProgress;
    const int64_t cats = int64_t(Labels.size());

    // A column or part through a picture: the owner's fill, then the mask.
    auto picture = [&](const std::shared_ptr<ChartSerie> &s, int64_t w, int64_t h, int64_t i,
                       int64_t x, int64_t y, bool ownerFill,
                       bool colourFill) -> std::unique_ptr<GraphicsPicture> {
        auto pic = g.NewPicture(w, h);
        if (!pic)
            return nullptr;
        if (ownerFill && HandlesGetFillPicture()) {
            auto fill = std::make_shared<platform::Picture>(w, h);
            RaiseGetFillPicture(fill, s, i, Labels[size_t(i)], x, y);
            if (!fill)
                return nullptr;
            pic->GetGraphics().DrawImage(*fill, 0, 0);
        }
        if (colourFill) {
            // The mask below carries the transparency, so the colour goes in without its top byte.
            pic->GetGraphics().ForeColor = s->FillColor & 0xFFFFFF;
            AAG_FillAll(pic->GetGraphics());
        }
        if (s->Transparency != 0) {
            pic->Mask().ForeColor = TransparencyPercentage(s->Transparency);
            AAG_FillAll(pic->Mask());
        }
        return pic;
    };
    // The value labels wait until every column stands, so that no column
    // covers the label of the one before it, and are then set apart.
    std::vector<PendingLabel> pending;
    auto drawLabels = [&] { DrawDataLabelsApart(g, pending); };
    if (labels) {
        g.TextSize = DataLabel->TextSize();
        g.TextFont = DataLabel->TextFont();
    }

    if (T == 100) {
        // The count runs from serie 0, not from F, because X places each serie by its own index: a
        // range of 1 to 2 leaves slot 0 free.
        const int64_t n = L + 1;
        int64_t W;
        const double cell = single ? UW : UW / double(n);
        // With UW 60 and three series the cell is 20 and W 16, so serie 2 of category 1 stands at
        // 6 + 60 + 32 = 98. Units under 4 pixels use the full cell, at least one pixel.
        W = UW < 4 ? P(std::max(1.0, cell)) : P(cell * 8 / 10);
        if (W < 1)
            W = 1;
        for (int64_t i = 0; i < cats; ++i) {
            for (int64_t s = F; s <= L; ++s) {
                const auto &sp = Series[size_t(s)];
                if (!sp)
                    continue;
                bool missing = false;
                const double v = GetValue(i, s, missing, false, false);
                double top = 0;
                if (missing || !ValueRow(*sp, v, top))
                    continue;
                // Rows grow downwards, so H is positive above the base and negative below it: with
                // B 200 a top of 150 gives 50 and a top of 230 gives -30.
                int64_t H = P(B - top);
                if (H == 0) {
                    // A value just off the base still shows one pixel.
                    const size_t k = sp->SecondaryAxis && Axes.size() > 2 ? 2 : 1;
                    const ChartAxis &a = *Axes[k];
                    // The base stands for the axis minimum if that is above 0 on a linear scale,
                    // else for 0. With a minimum of 10 a value of 10 draws nothing, while one
                    // slightly above it gets its pixel.
                    const double base =
                        !a.LogarithmicScale && a.MinimumScale() > 0 ? a.MinimumScale() : 0.0;
                    if (v == base)
                        continue;
                    H = v > base ? 1 : -1;
                }
                const int64_t X =
                    single ? R(G + UW * double(i)) : R(G + UW * double(i) + double(s) * double(W));
                const double ry = H > 0 ? B - double(H) : B;
                const int64_t rh = H > 0 ? H : -H;
                const bool translucent = sp->Transparency != 0;
                if (sp->FillType == 1) {
                    g.ForeColor = translucent ? AlphaColor(sp->FillColor, sp->Transparency, false)
                                              : sp->FillColor;
                    g.FillRect(double(X), ry, double(W), double(rh));
                } else if (sp->FillType == 3 || translucent) {
                    auto pic = picture(sp, W, rh, i, X, P(B - double(H)), sp->FillType == 3, false);
                    if (pic)
                        g.DrawPicture(*pic, double(X), ry);
                }
                if (labels) {
                    const int64_t x = R(double(X) + double(W) / 2);
                    const double edge = B - double(H);
                    // Above the base the label sits a pixel over the column, or just inside its
                    // top when the text would leave the plot. Below the base it hangs under the
                    // column, or moves up when the plot ends too soon.
                    int64_t y;
                    if (H > 0)
                        y = edge < g.TextAscent() ? P(edge + g.TextAscent()) : P(edge - 1);
                    else
                        y = Plot && edge + g.TextHeight() > double(Plot->Height)
                                ? P(edge - 1)
                                : P(edge + g.TextAscent());
                    // The list keeps a raw pointer, so the serie must stay alive until drawLabels
                    // has run.
                    pending.push_back({sp.get(), v, x, y, W, rh});
                }
            }
        }
        drawLabels();
        return;
    }

    // Columns narrower than a pixel still show, one pixel wide.
    const int64_t W = std::max<int64_t>(1, P(UW * 8 / 10));
    if (T == 101) {
        for (int64_t i = 0; i < cats; ++i) {
            const int64_t X = R(G + UW * double(i));
            // The piles are kept as values, so each part stands where the
            // axis says and no rounding carries from one part to the next.
            double up = 0, down = 0;
            for (int64_t s = F; s <= L; ++s) {
                const auto &sp = Series[size_t(s)];
                if (!sp)
                    continue;
                const double v = GetValue(i, s, false);
                if (v == 0 || !std::isfinite(v))
                    continue;
                // Positive and negative values pile up separately: 5, -2 and 3 span 0 to 5, 0 to
                // -2 and 5 to 8.
                const double from = v > 0 ? up : down, to = from + v;
                double r0 = 0, r1 = 0;
                // A part without a row for both ends is dropped before its pile moves, so the next
                // one starts from the same value.
                if (!ValueRow(*sp, from, r0) || !ValueRow(*sp, to, r1))
                    continue;
                (v > 0 ? up : down) = to;
                const double y = std::min(r0, r1);
                const double h = std::max(1.0, std::abs(r1 - r0));
                if (sp->FillType == 1) {
                    g.ForeColor = AlphaColor(sp->FillColor, sp->Transparency, false);
                    g.FillRect(double(X), y, double(W), h);
                } else if (sp->FillType == 3) {
                    auto pic = picture(sp, W, P(h), i, X, P(y), true, false);
                    if (pic)
                        g.DrawPicture(*pic, double(X), y);
                }
                if (labels) {
                    const int64_t x = R(double(X) + double(W) / 2);
                    const int64_t ly = v > 0 ? P(y + g.TextAscent()) : P(y + h - 1);
                    pending.push_back({sp.get(), v, x, ly, W, P(std::ceil(h))});
                }
            }
        }
        drawLabels();
        return;
    }

    // 102: parts of the category total, the whole column B pixels high.
    std::vector<double> values(size_t(L + 1));
    for (int64_t i = 0; i < cats; ++i) {
        const int64_t X = R(G + UW * double(i));
        double total = 0;
        std::fill(values.begin(), values.end(), 0.0);
        for (int64_t s = F; s <= L; ++s) {
            const double v = Series[size_t(s)] ? GetValue(i, s, false) : 0.0;
            // A value that is not finite counts as 0 and so cannot spoil the total for the other
            // parts.
            values[size_t(s)] = std::isfinite(v) ? v : 0.0;
            total += values[size_t(s)];
        }
        if (total == 0 || !std::isfinite(total))
            continue;
        double top = B, bottom = B;
        for (int64_t s = F; s <= L; ++s) {
            const auto &sp = Series[size_t(s)];
            if (!sp || values[size_t(s)] == 0)
                continue;
            // Values 30 and 10 with B 200 give shares of 0.75 and 0.25 and heights of 150 and 50,
            // whose upper edges lie at rows 50 and 0.
            const double q = values[size_t(s)] / total;
            const int64_t H = R(q * B);
            // Opposite signs can leave a small total: 1000 and -999 sum to 1, and a share of 1000
            // would be far taller than the plot. Such a part is skipped and moves no pile.
            if (H > 32767 || H < -32767)
                continue;
            // A negative share piles away from the base, as in the stacked
            // columns; a share below half a pixel still shows one.
            const double y = H >= 0 ? top - double(H) : bottom;
            const int64_t h = H > 0 ? H : (H < 0 ? -H : 1);
            if (sp->Transparency == 0 && sp->FillType == 1) {
                g.ForeColor = sp->FillColor;
                g.FillRect(double(X), y, double(W), double(h));
            } else if (sp->Transparency != 0 || sp->FillType == 3) {
                auto pic = picture(sp, W, h, i, X, P(y), sp->FillType == 3, sp->FillType == 1);
                if (pic)
                    g.DrawPicture(*pic, double(X), y);
            }
            if (labels) {
                const int64_t x = R(double(X) + double(W) / 2);
                const double value = DataLabel->DisplayRealValue ? q * total : q;
                pending.push_back({sp.get(), value, x, P(y + g.TextAscent()), W, h});
            }
            // A share rounded to 0 moves neither pile, so its one pixel does not push the parts
            // after it.
            if (H > 0)
                top -= double(H);
            else if (H < 0)
                bottom += double(h);
        }
    }
    drawLabels();
}
