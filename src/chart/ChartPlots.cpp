// The cartesian plots: columns, lines and areas, in plot coordinates on the
// context the paint pipeline clipped to the plot rectangle. Every value goes
// through ValueRow, so all plots stand where the value axis labels say.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/numbers.h"

using platform::Graphics;
using platform::GraphicsPicture;
using namespace AntialiasedGraphics;

namespace {

constexpr auto &P = platform::GraphicsPixel;
constexpr auto &R = platform::GraphicsRoundedPixel;

// The nearest whole pixel, as R, without the library's rounding call.
int64_t pixel(double v)
{
    if (!(v == v))
        return 0;
    v = v < -1e9 ? -1e9 : (v > 1e9 ? 1e9 : v);
    return int64_t(v + std::copysign(0.49999999999999994, v));
}

// Rows far outside the plot still have to order correctly against the base
// line; a billion pixels either way is far enough for any clip.
double saturate(double v)
{
    return std::clamp(v, -1e9, 1e9);
}

} // namespace

ChartColor ChartCore::TransparencyPercentage(int64_t percentage) const
{
    const int64_t level = std::clamp<int64_t>(int64_t(double(percentage) / 100 * 255), 0, 255);
    return ChartColor(uint32_t(level) << 16 | uint32_t(level) << 8 | uint32_t(level));
}

ChartCore::ValueScale ChartCore::ScaleOf(const ChartSerie &serie) const
{
    ValueScale out;
    const size_t k = serie.SecondaryAxis && Axes.size() > 2 ? 2 : 1;
    if (Axes.size() <= k || !Axes[k])
        return out;
    const ChartAxis &a = *Axes[k];
    const double unit = double(a.MajorUnit());
    if (unit == 0)
        return out;
    out.Scale = a.UnitWidth / unit;
    if (!std::isfinite(out.Scale))
        return out;
    out.Base = !a.LogarithmicScale && a.MinimumScale() > 0 ? a.MinimumScale() : 0.0;
    out.BaseY = double(BaseDrawY);
    out.Valid = std::isfinite(out.Base);
    return out;
}

bool ChartCore::ValueRow(const ChartSerie &serie, double v, double &row) const
{
    return ScaleOf(serie).Row(v, row);
}

// ---- Columns ----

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
            pic->GetGraphics().ForeColor = s->FillColor & 0xFFFFFF;
            AAG_FillAll(pic->GetGraphics());
        }
        if (s->Transparency != 0) {
            pic->Mask().ForeColor = TransparencyPercentage(s->Transparency);
            AAG_FillAll(pic->Mask());
        }
        return pic;
    };

    if (T == 100) {
        const int64_t n = L + 1;
        int64_t W;
        const double cell = single ? UW : UW / double(n);
        W = UW < 4 ? P(std::max(1.0, cell)) : P(cell * 8 / 10);
        if (W < 1)
            W = 1;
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
                const double v = GetValue(i, s, missing, false, false);
                double top = 0;
                if (missing || !ValueRow(*sp, v, top))
                    continue;
                int64_t H = P(B - top);
                if (H == 0) {
                    // A value just off the base still shows one pixel.
                    const size_t k = sp->SecondaryAxis && Axes.size() > 2 ? 2 : 1;
                    const ChartAxis &a = *Axes[k];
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
                    int64_t y;
                    if (H > 0)
                        y = edge < g.TextAscent() ? P(edge + g.TextAscent()) : P(edge - 1);
                    else
                        y = Plot && edge + g.TextHeight() > double(Plot->Height)
                                ? P(edge - 1)
                                : P(edge + g.TextAscent());
                    DrawDataLabel(g, *sp, v, x, y, W, rh, false, 0);
                }
            }
        }
        return;
    }

    const int64_t W = P(UW * 8 / 10);
    if (W < 1)
        return;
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
                const double from = v > 0 ? up : down, to = from + v;
                double r0 = 0, r1 = 0;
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
                    DrawDataLabel(g, *sp, v, x, ly, W, P(std::ceil(h)), false, 0);
                }
            }
        }
        return;
    }

    // 102: parts of the category total, the whole column B pixels high.
    if (labels) {
        g.TextSize = DataLabel->TextSize();
        g.TextFont = DataLabel->TextFont();
    }
    std::vector<double> values(size_t(L + 1));
    for (int64_t i = 0; i < cats; ++i) {
        const int64_t X = R(G + UW * double(i));
        double total = 0;
        std::fill(values.begin(), values.end(), 0.0);
        for (int64_t s = F; s <= L; ++s) {
            const double v = Series[size_t(s)] ? GetValue(i, s, false) : 0.0;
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
            const double q = values[size_t(s)] / total;
            const int64_t H = R(q * B);
            if (H > 32767 || H < -32767 || H == 0)
                continue;
            // A negative share piles away from the base, as in the stacked columns.
            const double y = H > 0 ? top - double(H) : bottom;
            const int64_t h = H > 0 ? H : -H;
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
                DrawDataLabel(g, *sp, value, x, P(y + g.TextAscent()), W, h, false, 0);
            }
            if (H > 0)
                top -= double(H);
            else
                bottom += double(h);
        }
    }
}

// ---- Lines ----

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
            pic = g.NewPicture(g.Width(), g.Height());
            if (pic && HandlesGetFillPicture()) {
                auto fill = std::make_shared<platform::Picture>(g.Width(), g.Height());
                RaiseGetFillPicture(fill, sp, -1, "", 0, 0);
                if (fill)
                    pic->GetGraphics().DrawImage(*fill, 0, 0);
                else
                    pic.reset();
            }
            draw = pic != nullptr;
            if (pic) {
                Graphics &m = pic->Mask();
                m.ForeColor = 0xFFFFFF;
                AAG_FillAll(m);
                m.ForeColor = 0x000000;
                target = &m;
            }
        }
        g.ForeColor = s.FillColor;
        target->PenWidth = double(s.LineWeight);
        target->PenHeight = double(s.LineWeight);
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
            px = x, py = P(y);
            if (!missing && labels) {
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
                    g.DrawLine(double(px), double(py), double(xj), double(py));
                    g.DrawLine(double(xj), double(py), double(xj), yj);
                    py = P(yj);
                    if (labels) {
                        DrawDataLabel(g, s, v, xj + P(U) / 2, py - s.MarkerSize, 1, 1, false, 0);
                        g.ForeColor = s.FillColor;
                    }
                }
                px = xj;
            }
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
                x = !noX ? P(ox) : pixel(double(j) * U + half);
                y = int64_t(row);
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

// ---- Areas ----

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
        baseY = double(g.Height());
        const double mx = Axes[1]->MaximumScale();
        if (!(mx > 0))
            return;
        stripScale = (double(g.Height()) - 2) / mx;
    }
    auto row = [&](const ChartSerie &s, double v, double &y) {
        if (!rangeStrip)
            return ValueRow(s, v, y);
        y = saturate(baseY - std::round(saturate(v * stripScale)));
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
            s.mPts.clear();
            poly.clear();
            prevX = 0;
            inGap = false;
            for (int64_t j = 0; j <= lastLabel; j += step) {
                bool missing = false;
                const double v = GetValue(j, i, missing, false, false);
                double x =
                    double(R(pitch * double(j) + (CrossesBetweenTickMarks ? pitch / 2 : 0.0)));
                double y = 0;
                if (!missing && !row(s, v, y))
                    missing = true;
                if (j + step > lastLabel)
                    x = std::min(x, double(right));
                if (inGap && !missing) {
                    poly.insert(poly.end(), {x, baseY});
                    inGap = false;
                }
                if (missing) {
                    s.mPts.push_back(ChartXY{P(x), 0, true});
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
            if (variant == 303) {
                const double xs = double(R(pitch * double(j + step)));
                poly.insert(poly.end(), {xs, missing ? baseY : y});
                prevX = xs;
            }
        }
        poly.insert(poly.end(), {double(right), baseY, 0, baseY});
        if (s.Transparency == 0) {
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
            mLineVariant = variant;
            PlotLine(g, i, false);
            mLineVariant = 0;
        }
    }
    if (pending)
        g.DrawPicture(*pending, 0, 0);
}

// ---- Horizontal bars ----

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
    if (!std::isfinite(UW) || double(a1.MajorUnit()) == 0)
        return;
    const double XS1 = a1.UnitWidth / double(a1.MajorUnit());
    double XS2 = 0;
    if (Axes.size() > 2 && Axes[2] && double(Axes[2]->MajorUnit()) != 0)
        XS2 = Axes[2]->UnitWidth / double(Axes[2]->MajorUnit());
    if (!std::isfinite(XS1))
        return;
    const bool shifted = !a1.LogarithmicScale && a1.MinimumScale() > 0;
    // The pixel of value 0: bars grow both ways from there, so negative values
    // show and the bars line up with the value axis labels.
    const int64_t x0 =
        a1.MinimumScale() < 0 && !a1.LogarithmicScale ? R(saturate(-a1.MinimumScale() * XS1)) : 0;
    const int64_t G = UW >= 5 ? R(UW / 10) : 0;
    const int64_t PW = Plot ? Plot->Width : 0;
    const bool labels = DataLabel && !AnimationInProgress;
    const int64_t cats = int64_t(Labels.size());

    auto fill = [&](const std::shared_ptr<ChartSerie> &s, int64_t i, int64_t X, int64_t Y,
                    int64_t BL, int64_t BH) {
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
    auto baseline = [&](int64_t Y, int64_t BH) {
        return P(double(Y) + double(P(double(BH) - g.TextHeight()) / 2) + g.TextAscent());
    };

    if (T == 400 || T == 403) {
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
                double v = GetValue(i, s, missing, false, false);
                if (missing || !std::isfinite(v))
                    continue;
                if (shifted)
                    v -= a1.MinimumScale();
                if (v == 0)
                    continue;
                int64_t Y = serie >= 0 ? R(double(G) + UW * double(i))
                                       : R(double(G) + UW * double(i) + double(s * BH));
                const bool reference = T == 403 && s == L;
                if (reference && BH > 2) {
                    Y += 2;
                    BH = 2;
                }
                const double scale = sp->SecondaryAxis ? XS2 : XS1;
                const int64_t len = R(saturate(v * scale));
                const int64_t X = v > 0 ? x0 + 1 : x0 - 1;
                const int64_t BL = v > 0 ? std::max<int64_t>(1, len) : std::min<int64_t>(-1, len);
                fill(sp, i, X, Y, BL, BH);
                if (labels && !reference) {
                    const int64_t y = baseline(Y, BH);
                    int64_t x;
                    if (DataLabel->Position == 2) {
                        x = PW - 5;
                    } else {
                        const double w = g.StringWidth(platform::Format(v, DataLabel->Format));
                        if (DataLabel->Position == 3)
                            x = double(BL) >= w ? X + 2 : X + BL + 2;
                        else
                            x = double(BL) >= w ? X + BL - 2 : P(double(X + BL + 2) + w);
                    }
                    DrawDataLabel(g, *sp, v, x, y, BH, BL < 0 ? -BL : BL, false,
                                  DataLabel->Position);
                }
                if (reference)
                    BH = normal;
            }
        }
        return;
    }

    const int64_t BH = P(UW * 8 / 10);
    if (T == 401) {
        for (int64_t i = 0; i < cats; ++i) {
            const int64_t Y = R(double(G) + UW * double(i));
            int64_t right = x0 + 1, left = x0 - 1;
            for (int64_t s = F; s <= L; ++s) {
                const auto &sp = Series[size_t(s)];
                if (!sp)
                    continue;
                const double v = GetValue(i, s, false);
                if (v == 0 || !std::isfinite(v))
                    continue;
                const int64_t len = R(saturate(v * XS1));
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
            values[size_t(s)] = std::isfinite(v) ? v : 0.0;
            total += values[size_t(s)];
        }
        if (total == 0 || !std::isfinite(total))
            continue;
        // A negative share piles away from the start, as in the stacked bars.
        int64_t right = 0, left = 0;
        for (int64_t s = 0; s <= L; ++s) {
            const auto &sp = Series[size_t(s)];
            if (!sp || values[size_t(s)] == 0)
                continue;
            const double q = values[size_t(s)] / total;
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

// ---- Combination ----

void ChartCore::PlotCombo(Graphics &g)
{
    // Each run of consecutive column series is drawn where it ends, as one call
    // of the column plot: columns lie behind what follows them, and no column
    // serie after a line or area is lost.
    int64_t first = -1, count = 0;
    auto flush = [&]() {
        if (count > 0)
            PlotColumn(g, first, count - 1);
        first = -1;
        count = 0;
    };
    for (int64_t i = 0; i < int64_t(Series.size()); ++i) {
        const auto &s = Series[size_t(i)];
        if (!s || s->MarkLine) {
            flush();
            continue;
        }
        const int64_t t = s->Type;
        if (t / 100 == 1) {
            if (count == 0)
                first = i;
            ++count;
            continue;
        }
        flush();
        if (t == 203 || t == 204)
            PlotSpline(g, i);
        else if (t / 100 == 2)
            PlotLine(g, i, false);
        else if (t / 100 == 3)
            PlotArea(g, i, false);
    }
    flush();
}
