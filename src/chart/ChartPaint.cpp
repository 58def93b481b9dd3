// The chart's paint: the pipeline, the layout, background, plot area, axes,
// legend, mark lines, value labels, markers and the small text routines.
// Everything draws through platform::Graphics. A paint never raises: a
// missing object or an index outside its array skips that item, every loop
// is bounded by what fits, and no non-finite double becomes an integer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "platform/numbers.h"
#include "platform/text.h"

using platform::Graphics;
using namespace AntialiasedGraphics;

namespace {

constexpr auto &I = platform::GraphicsPixel;

int64_t idiv(int64_t a, int64_t b)
{
    return b == 0 ? 0 : a / b;
}

constexpr auto &roundPx = platform::GraphicsRoundedPixel;

// No loop of the axes draws more marks than this, whatever the scale says.
constexpr int64_t kMaxMarks = 10000;

void applyStyle(Graphics &g, const ChartLabel &s)
{
    g.Bold = s.Bold;
    g.Italic = s.Italic;
    g.Underline = s.Underline;
    g.TextSize = s.TextSize();
    g.TextFont = s.TextFont();
}

// How many decimals a major unit needs to write its ticks exactly.
int decimalsOf(double unit)
{
    unit = std::fabs(unit);
    if (!std::isfinite(unit) || unit == 0)
        return 0;
    double scale = 1;
    for (int d = 0; d < 10; ++d, scale *= 10) {
        const double v = unit * scale;
        if (std::fabs(v - std::round(v)) < 1e-6 * std::max(1.0, v))
            return d;
    }
    return 10;
}

std::string fixedText(double v, int decimals)
{
    if (!std::isfinite(v))
        return platform::NumberText(v);
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals))
        return "0";
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return platform::NumberText(v);
    std::string t(buf, r.ptr);
    // Only the decimals this tick needs: 2.5, 5, 7.5.
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.')
            t.pop_back();
    }
    return t;
}

} // namespace

// ---- Pipeline ----

void ChartCore::Event_Paint(Graphics &g)
{
    try {
        if (Freeze || !Plot)
            return;
        if (Animate && AnimationInProgress && AnimInit) {
            PaintAnimation1(g);
            return;
        }
        const int64_t w = mControlWidth > 0 ? mControlWidth : g.Width();
        const int64_t h = mControlHeight > 0 ? mControlHeight : g.Height();
        if (w != mLastWidth || h != mLastHeight) {
            FullRefresh = true;
            RangeBuffer.reset();
            mLastWidth = w;
            mLastHeight = h;
        }
        FullRefresh = true;
        LastSize = w * h;
        if (mControlWidth <= 0 || mControlHeight <= 0)
            SetControlSize(w, h);
        SetMetrics();
        if (Animate && AnimationInProgress) {
            PaintAnimation1(g);
            return;
        }
        paintStages(g);
    } catch (...) {
        // An error of one stage ends the paint; it must not leave the event.
    }
}

void ChartCore::paintStages(Graphics &g)
{
    DrawBackground(g);
    if (Plot)
        Plot->Draw(g);
    DrawAxis(g);
    DrawLegend(g);
    if (!Plot)
        return;
    const int64_t t = Type();
    if (Plot->Width > 0 && Plot->Height > 0) {
        auto pg = g.Clip(double(Plot->Left), double(Plot->Top),
                         double(Plot->Width + (t < 800 ? 5 : 0)), double(Plot->Height));
        if (pg) {
            if (t == 500)
                PlotCombo(*pg);
            else if (t / 100 == 1)
                PlotColumn(*pg, -1, -1);
            else if (t == 203 || t == 204)
                PlotSpline(*pg, -1);
            else if (t / 100 == 2)
                PlotLine(*pg, -1, false);
            else if (t / 100 == 3)
                PlotArea(*pg, -1, false);
            else if (t / 100 == 4)
                PlotBar(*pg, -1);
            else if (t / 100 == 6)
                PlotScatter(*pg, -1);
            else if (t / 100 == 7)
                PlotTrend(g);
            else if (t / 100 == 8)
                PlotPie(*pg);
            else if (t / 100 == 9)
                PlotRadar(*pg, -1, false);
            else if (t / 100 == 10)
                PlotTreeMap(*pg, -1);

            const double precision = Precision == 0 ? 1.0 : double(Precision);
            for (const auto &p : HighlightPoints) {
                if (!p || !p->Serie || p->Index < 0)
                    continue;
                const double q = std::round(double(p->Index) / precision);
                const auto &pts = p->Serie->mPts;
                if (!(q >= 0 && q < double(pts.size())))
                    continue;
                const ChartXY pt = pts[size_t(q)];
                if (pt.Nil)
                    continue;
                DrawMarker(*pg, *p->Serie, pt.X, pt.Y, false, true, p->FillColor);
            }
            DrawMark(*pg);
        }
    }
    if (Border) {
        g.PenWidth = 1;
        g.PenHeight = 1;
        g.ForeColor = BorderColor;
        g.DrawRect(0, 0, double(g.Width()), double(g.Height()));
    }
    FullRefresh = false;
    DrawOverlays(g);
}

// ---- Layout ----

void ChartCore::SetMetrics()
{
    if (!Plot)
        return;
    int64_t m = Margin + (Border ? 2 : 0);
    int64_t left = m, top = m;
    int64_t w = mControlWidth - 2 * m, h = mControlHeight - 2 * m;
    const bool horizontal = Type() / 100 == 4;
    Graphics &mg = MeasureGraphics();
    // The measuring context lives long: start each layout from a plain style.
    mg.Bold = mg.Italic = mg.Underline = false;
    int64_t lh = 0;
    if (!Axes.empty() && Axes[0] && Axes[0]->LabelStyle) {
        mg.TextSize = Axes[0]->LabelStyle->TextSize();
        mg.TextFont = Axes[0]->LabelStyle->TextFont();
        lh = I(mg.TextHeight());
    }
    if (lh > 0 && Type() < 800)
        h -= lh;
    LabelTwoLevel = false;
    if (Type() / 100 == 10)
        LegendPosition = PositionNone;
    switch (LegendPosition) {
    case PositionTop:
        top += 10;
        h -= 10;
        break;
    case PositionLeft:
    case PositionRight: {
        int64_t lw = 0;
        const ChartLabel style = Legend ? *Legend : ChartLabel();
        mg.TextSize = style.TextSize();
        mg.TextFont = style.TextFont();
        for (const auto &s : Series) {
            if (!s)
                continue;
            const double k = s->MarkerType == 5 && s->MarkerPicture
                                 ? double(s->MarkerPicture->Width() + 3)
                                 : double(I(mg.TextAscent() + 3));
            lw = std::max(lw, I(k + mg.StringWidth(s->Title)));
        }
        if (LegendPosition == PositionRight) {
            w -= lw;
        } else {
            w -= lw + 10;
            left += lw + 10;
        }
        break;
    }
    case PositionBottom:
        h -= 30;
        break;
    default:
        break;
    }
    if (Type() / 100 == 7)
        h -= 40;
    if (Type() < 800) {
        const size_t bottom = horizontal ? 1 : 0;
        if (bottom < Axes.size() && Axes[bottom] && !Axes[bottom]->Title.empty())
            h -= lh != 0 ? lh : 20;
    }
    Plot->Width = w;
    Plot->Height = h;
    Plot->Left = left;
    Plot->Top = top;
    if (Type() >= 800)
        Plot->Height = std::min(w, h);
    Recalc(false);
}

// ---- Background ----

std::string ChartCore::backgroundKey() const
{
    std::string k = std::to_string(BackgroundType) + "/" + std::to_string(mType) + "/" +
                    std::to_string(mControlWidth) + "x" + std::to_string(mControlHeight);
    for (ChartColor c : BackgroundColor)
        k += "/" + std::to_string(c);
    if (Plot)
        k += "/" + std::to_string(Plot->Left) + "," + std::to_string(Plot->Top) + "," +
             std::to_string(Plot->Width) + "," + std::to_string(Plot->Height);
    if (Axes.size() > 1 && Axes[1])
        k += "/" + platform::NumberText(Axes[1]->MinimumScale()) + "," +
             platform::NumberText(Axes[1]->MaximumScale()) + "," +
             platform::NumberText(Axes[1]->MajorUnit()) + "," +
             platform::NumberText(Axes[1]->UnitWidth);
    return k;
}

void ChartCore::DrawBackground(Graphics &g)
{
    if (BackgroundType == 0)
        return;
    const int64_t w = mControlWidth > 0 ? mControlWidth : g.Width();
    const int64_t h = mControlHeight > 0 ? mControlHeight : g.Height();
    const std::string key = backgroundKey();
    if (BackgroundBuffer && BackgroundBuffer->Width() == w && BackgroundBuffer->Height() == h &&
        key == mBackgroundKey) {
        g.DrawPicture(*BackgroundBuffer, 0, 0);
        return;
    }
    // What the picture showed no longer holds.
    BackgroundBuffer.reset();
    if (BackgroundType == -1) {
        if (mBackdrop && mControlLeft < mBackdrop->Width() && mControlTop < mBackdrop->Height())
            g.DrawPicturePart(*mBackdrop, 0, 0, double(w), double(h), double(mControlLeft),
                              double(mControlTop), double(w), double(h));
        return;
    }
    if (BackgroundColor.empty())
        return;
    if (BackgroundType == 1 || BackgroundColor.size() == 1) {
        g.ForeColor = BackgroundColor[0];
        AAG_FillAll(g);
        return;
    }
    if (BackgroundType == 2) {
        auto pic = g.NewPicture(w, h);
        if (!pic)
            return;
        AAG_Gradient(pic->GetGraphics(), 0, 0, w, h, BackgroundColor[0], BackgroundColor[1], true);
        BackgroundBuffer = std::move(pic);
        mBackgroundKey = key;
        g.DrawPicture(*BackgroundBuffer, 0, 0);
        return;
    }
    if (BackgroundType == 3) {
        if (Axes.size() < 2 || !Axes[1] || !Plot)
            return;
        auto pic = g.NewPicture(w, h);
        if (!pic)
            return;
        Graphics &pg = pic->GetGraphics();
        pg.ForeColor = BackgroundColor[0];
        AAG_FillAll(pg);
        const ChartAxis &a = *Axes[1];
        const double unit = double(a.MajorUnit());
        const double uw = a.UnitWidth;
        float bottom = float(Plot->Top + Plot->Height);
        double v = a.MinimumScale() < 0 && unit != 0
                       ? double(I(std::floor(a.MinimumScale() / unit) * unit))
                       : double(I(a.MinimumScale()));
        // Bands climb one UnitWidth each until the plot's top: without a
        // positive width they would never get there.
        const int64_t fit = uw > 0 && std::isfinite(uw)
                                ? std::min<int64_t>(kMaxMarks, I(double(Plot->Height) / uw) + 2)
                                : 0;
        const size_t n = BackgroundColor.size();
        for (int64_t k = 0; k < fit && (unit < 0 ? v >= a.MaximumScale() : v <= a.MaximumScale());
             ++k) {
            if (bottom <= float(Plot->Top))
                break;
            pg.ForeColor = BackgroundColor[size_t(k) % n];
            pg.FillRect(double(Plot->Left), double(roundPx(double(bottom) - uw)),
                        double(Plot->Width), std::ceil(uw));
            bottom = float(double(bottom) - uw);
            v = double(I(v + unit));
        }
        BackgroundBuffer = std::move(pic);
        mBackgroundKey = key;
        g.DrawPicture(*BackgroundBuffer, 0, 0);
    }
}

void ChartPlot::Draw(Graphics &g)
{
    if (FillType == 0 || Width <= 0 || Height <= 0)
        return;
    const int64_t t = std::clamp<int64_t>(Transparency, 0, 100);
    auto fill = [&](Graphics &target) {
        if (FillType == 1) {
            target.ForeColor = FillColor;
            target.FillRect(0, 0, double(Width), double(Height));
        }
    };
    if (t > 0) {
        auto pic = g.NewPicture(Width, Height);
        if (!pic)
            return;
        const uint32_t level = uint32_t(255 * t / 100);
        Graphics &mask = pic->Mask();
        mask.ForeColor = level * 0x010101u;
        mask.FillRect(0, 0, double(Width), double(Height));
        fill(pic->GetGraphics());
        g.DrawPicture(*pic, double(Left), double(Top));
    } else if (auto clip = g.Clip(double(Left), double(Top), double(Width), double(Height))) {
        fill(*clip);
    }
}

// ---- Axes ----

void ChartCore::DrawAxis(Graphics &g)
{
    const int64_t t = Type();
    if (t >= 800) {
        if (t / 100 == 9)
            DrawAxisRadar(g);
        return;
    }
    if (!Plot)
        return;
    const int64_t left = Plot->Left, top = Plot->Top, width = Plot->Width, height = Plot->Height;
    // The first tick value, a whole number however far out the scale goes.
    double start = 0;
    BaseDrawY = height;
    if (Axes.size() >= 2 && Axes[1]) {
        const ChartAxis &a = *Axes[1];
        const double m = double(a.MajorUnit());
        if (a.MinimumScale() < 0 && m != 0 && std::isfinite(m)) {
            start = std::trunc(std::floor(a.MinimumScale() / m) * m);
            BaseDrawY = I(double(height) + start * a.UnitWidth / m);
        } else {
            // Without a unit to step by the zero line stays at the bottom edge.
            start = std::trunc(a.MinimumScale());
        }
        if (!std::isfinite(start))
            start = 0;
    }
    auto ag = g.Clip(0, double(top), double(g.Width()), double(g.Height() - top));
    if (!ag)
        return;
    drawCategoryAxis(*ag, left, width, height);
    drawValueAxis(g, *ag, left, top, width, height, start);
    drawSecondaryAxis(g, *ag, left, top, width, height, start);
}

void ChartCore::drawCategoryAxis(Graphics &ag, int64_t left, int64_t width, int64_t height)
{
    if (Axes.empty() || !Axes[0] || !Axes[0]->Visible || !Axes[0]->AxeLine)
        return;
    ChartAxis &ax = *Axes[0];
    const bool horizontal = Type() / 100 == 4;
    const bool dates = ax.LabelType() == "Date";
    const int64_t anchor =
        ax.LabelPosition == 2 ? BaseDrawY : (ax.LabelPosition == 1 ? height : -10000);
    const ChartLine &line = *ax.AxeLine;
    ag.ForeColor = line.FillColor;
    ag.PenWidth = double(line.Width);
    ag.PenHeight = double(line.Width);
    if (line.Visible) {
        if (horizontal)
            ag.DrawLine(double(left), 0, double(left), double(height));
        else
            ag.DrawLine(double(left), double(BaseDrawY), double(left + width), double(BaseDrawY));
    }
    ag.PenWidth = 1;
    ag.PenHeight = 1;
    const auto grid = ax.MajorGridLine;
    float xp = float(left), yp = 0;
    const float off = CrossesBetweenTickMarks ? float(ax.UnitWidth / 2) : 0.0f;
    if (ax.LabelStyle)
        applyStyle(ag, *ax.LabelStyle);
    const int64_t count = int64_t(Labels.size()) - 1;
    int64_t drawn = 0, previousYear = 0;
    const std::string format = ax.LabelStyle ? ax.LabelStyle->Format : std::string();
    // A unit below one or an interval of 0 counts as every category.
    const int64_t unit = std::max<int64_t>(1, I(double(ax.MajorUnit())));
    const int64_t interval = std::max<int64_t>(1, ax.LabelInterval());
    for (int64_t i = 0; i <= count; ++i) {
        if (grid && grid->Visible) {
            ag.ForeColor = grid->FillColor;
            if (horizontal)
                ag.DrawLine(double(left), double(yp), double(left + width), double(yp));
            else
                ag.DrawLine(double(xp), 0, double(xp), double(BaseDrawY));
        }
        if (line.Visible && line.FillType != 0) {
            ag.ForeColor = line.FillColor;
            if (i % unit == 0 || i == count) {
                if (horizontal)
                    ag.DrawLine(double(left - 3), double(yp), double(left + 3), double(yp));
                else
                    ag.DrawLine(double(xp), double(BaseDrawY - 3), double(xp),
                                double(BaseDrawY + 3));
            }
        }
        if (i % interval == 0) {
            std::string text = Labels[size_t(i)];
            if (dates) {
                try {
                    if (auto d = platform::Date::FromSQLDateTime(text)) {
                        const bool yearFlag = previousYear != d->Year();
                        text = mParseDate(d, format, "SQLDate", yearFlag);
                        previousYear = d->Year();
                    }
                } catch (...) {
                    text = Labels[size_t(i)];
                }
            }
            const double th = ag.TextHeight();
            if (LabelTwoLevel && !horizontal) {
                const double tw = ag.StringWidth(text);
                ag.DrawString(text, double(xp + off) - double(idiv(I(tw), 2)),
                              double(anchor) + 5 + th + (drawn % 2 != 0 ? th : 0));
            } else if (horizontal) {
                const double tw = ag.StringWidth(text);
                ag.DrawString(text, double(left) - 7 - tw,
                              double(yp) + double(idiv(I(ax.UnitWidth - th), 2)) + ag.TextAscent());
            } else if (i == count && off == 0) {
                const double tw = ag.StringWidth(text);
                ag.DrawString(
                    text,
                    std::min(double(xp) - double(idiv(I(tw), 2)), double(ag.Width()) - tw - 2),
                    double(anchor) + 5 + th);
            } else {
                DrawStringCenter(ag, text, I(double(float(xp + off))), I(double(anchor) + 5 + th));
            }
            ++drawn;
        }
        xp = float(double(xp) + ax.UnitWidth);
        yp = float(double(yp) + ax.UnitWidth);
    }
    if (count == -1) {
        xp = float(left + width);
        ag.DrawLine(double(xp), double(BaseDrawY - 3), double(xp), double(BaseDrawY + 3));
    } else if (line.Visible) {
        ag.ForeColor = line.FillColor;
        if ((count + 1) % unit == 0 && horizontal)
            ag.DrawLine(double(left - 3), double(yp), double(left + 3), double(yp));
    }
    if (!ax.Title.empty()) {
        if (horizontal) {
            platform::TextShape shape;
            shape.Text = ax.Title;
            shape.Bold = true;
            shape.FillColor = ag.ForeColor;
            shape.TextFont = ag.TextFont;
            shape.TextSize = ag.TextSize;
            shape.X = 2 + ag.TextHeight();
            shape.Y = double(height) / 2;
            shape.Rotation = -1.57079633;
            ag.DrawTextShape(shape, 0, 0);
        } else {
            ag.Bold = true;
            const double tw = ag.StringWidth(ax.Title);
            const double th = ag.TextHeight();
            ag.DrawString(ax.Title, double(Plot->Left + idiv(I(double(Plot->Width) - tw), 2)),
                          double(height) + 10 + (LabelTwoLevel ? 3 : 2) * th);
            ag.Bold = false;
        }
    }
}

void ChartCore::drawValueAxis(Graphics &g, Graphics &ag, int64_t left, int64_t top, int64_t width,
                              int64_t height, double start)
{
    if (Axes.size() < 2 || !Axes[1] || !Axes[1]->Visible || !Axes[1]->AxeLine)
        return;
    ChartAxis &a = *Axes[1];
    const bool horizontal = Type() / 100 == 4;
    float y = float(height), x = float(left);
    if ((Type() / 100 == 6 || Continuous) && Axes[0] && Axes[0]->MinimumScale() < 0) {
        const double shifted = double(x) - Axes[0]->UnitWidth * Axes[0]->MinimumScale();
        if (std::isfinite(shifted))
            x = float(std::clamp(shifted, -1e9, 1e9));
    }
    const int64_t anchor =
        a.LabelPosition == 2 ? I(double(x)) : (a.LabelPosition == 1 ? left : -10000);
    const ChartLine &line = *a.AxeLine;
    ag.ForeColor = line.FillColor;
    ag.PenWidth = double(line.Width);
    ag.PenHeight = double(line.Width);
    if (horizontal) {
        ag.DrawLine(double(left), double(height), double(left + width), double(height));
    } else {
        const double p = ag.PenHeight;
        ag.DrawLine(double(x) + 1 - p, 0, double(x) + 1 - p, double(height));
    }
    ag.PenWidth = 1;
    ag.PenHeight = 1;
    const auto grid = a.MajorGridLine;
    if (Series.empty() && a.MaximumScale() == 0)
        a.UnitWidth = double(height);
    const std::string suffix = Type() % 100 == 2 ? "%" : "";
    const double unit = double(a.MajorUnit());
    const double scale = unit != 0 ? a.UnitWidth / unit : 0;
    for (size_t i = 0; i < a.ZoneStart.size() && i < a.ZoneEnd.size() && i < a.ZoneColor.size();
         ++i) {
        ag.ForeColor = a.ZoneColor[i];
        const double t = double(I(std::floor((a.ZoneEnd[i] - a.ZoneStart[i]) * scale - 1)));
        if (!horizontal) {
            const double r = double(I(std::ceil(double(height) - (a.ZoneEnd[i] - start) * scale)));
            ag.FillRect(double(x) + 1, r, double(width - 2), t);
        } else {
            const double r = double(I(std::ceil(double(x) + (a.ZoneEnd[i] - start) * scale)));
            ag.FillRect(r - t, 0, t, double(height - 1));
        }
    }
    if (a.LabelStyle)
        applyStyle(ag, *a.LabelStyle);
    const std::string format = a.LabelStyle ? a.LabelStyle->Format : std::string();
    const int decimals = decimalsOf(unit);
    const double extent = double(horizontal ? width : height);
    const int64_t fit = a.UnitWidth > 0 && std::isfinite(a.UnitWidth)
                            ? std::min<int64_t>(kMaxMarks, I(extent / a.UnitWidth) + 2)
                            : 2;
    const int64_t interval = std::max<int64_t>(1, a.LabelInterval());
    int64_t counter = 0;
    for (int64_t k = 0; k < fit; ++k) {
        const double v = start + double(k) * unit;
        const double limit = a.MaximumScale() + unit;
        if (!(unit >= 0 ? v <= limit : v >= limit))
            break;
        if (grid) {
            ag.ForeColor = grid->FillColor;
            if (horizontal) {
                if (I(std::floor(double(x))) != left)
                    ag.DrawLine(double(x), double(height - 3), double(x), 0);
            } else if (I(std::floor(double(y))) != BaseDrawY) {
                ag.DrawLine(double(left + 3), double(y), double(left + width), double(y));
            }
        }
        if (line.Visible && line.FillType != 0) {
            ag.ForeColor = line.FillColor;
            if (horizontal)
                ag.DrawLine(double(x), double(height - 3), double(x), double(height + 3));
            else
                ag.DrawLine(double(x) - 3, double(y), double(x) + 3, double(y));
        }
        ag.ForeColor = a.ForeColor;
        if (counter % interval == 0) {
            std::string text;
            if (a.LogarithmicScale) {
                text = v == 1 ? "1" : platform::NumberText(std::pow(10.0, v - 1)) + suffix + format;
            } else {
                text = fixedText(v, decimals);
                if (text != "0")
                    text += suffix + format;
            }
            if (horizontal) {
                const double tw = ag.StringWidth(text);
                ag.DrawString(text, double(x) - double(idiv(I(tw), 2)),
                              double(height) + 5 + ag.TextHeight());
                if (double(left + width) - double(x) < 1)
                    break;
            } else if (y < 1) {
                g.ForeColor = a.ForeColor;
                if (a.LabelStyle)
                    applyStyle(g, *a.LabelStyle);
                const double tw = g.StringWidth(text);
                g.DrawString(text, double(anchor) - 7 - tw,
                             double(top) + double(y) - double(idiv(I(g.TextHeight()), 2)) +
                                 g.TextAscent());
                break;
            } else {
                const double tw = ag.StringWidth(text);
                ag.DrawString(text, double(anchor) - 7 - tw,
                              double(y) - double(idiv(I(ag.TextHeight()), 2)) + ag.TextAscent());
            }
        }
        ++counter;
        y = float(double(y) - a.UnitWidth);
        if (horizontal)
            x = float(double(x) + a.UnitWidth);
    }
    if (!a.Title.empty()) {
        if (horizontal) {
            ag.Bold = true;
            const double tw = ag.StringWidth(a.Title);
            ag.DrawString(a.Title, double(left + idiv(I(double(width) - tw), 2)),
                          double(ag.Height()) - ag.TextAscent());
        } else {
            platform::TextShape shape;
            shape.Text = a.Title;
            shape.Bold = true;
            shape.FillColor = ag.ForeColor;
            shape.TextFont = ag.TextFont;
            shape.TextSize = ag.TextSize;
            shape.X = double(idiv(I(double(left) - ag.TextHeight()), 2));
            shape.Y = double(height) / 2;
            shape.Rotation = -1.57079633;
            ag.DrawTextShape(shape, 0, 0);
        }
    }
}

void ChartCore::drawSecondaryAxis(Graphics &g, Graphics &ag, int64_t left, int64_t top,
                                  int64_t width, int64_t height, double start)
{
    if (Axes.size() < 3 || !Axes[2] || !Axes[2]->Visible || !Axes[2]->AxeLine)
        return;
    const ChartAxis &a = *Axes[2];
    const double unit = double(a.MajorUnit());
    if (!DoubleYAxe) {
        start = a.MinimumScale() < 0 && unit != 0
                    ? std::trunc(std::floor(a.MinimumScale() / unit) * unit)
                    : std::trunc(a.MinimumScale());
        if (!std::isfinite(start))
            start = 0;
    }
    const double x = double(left + width - 1);
    const ChartLine &line = *a.AxeLine;
    ag.ForeColor = line.FillColor;
    ag.PenWidth = double(line.Width);
    ag.PenHeight = double(line.Width);
    ag.DrawLine(x, 0, x, double(height));
    const auto grid = a.MajorGridLine;
    float y = float(height);
    const std::string suffix = Type() % 100 == 2 ? "%" : "";
    // The bands lie across the plot on this axis's own label scale.
    const double scale = unit != 0 ? a.UnitWidth / unit : 0;
    for (size_t i = 0; i < a.ZoneStart.size() && i < a.ZoneEnd.size() && i < a.ZoneColor.size();
         ++i) {
        ag.ForeColor = a.ZoneColor[i];
        const double t = double(I(std::floor((a.ZoneEnd[i] - a.ZoneStart[i]) * scale - 1)));
        const double r = double(I(std::ceil(double(height) - (a.ZoneEnd[i] - start) * scale)));
        ag.FillRect(double(left) + 1, r, double(width - 2), t);
    }
    if (a.LabelStyle)
        applyStyle(ag, *a.LabelStyle);
    const int decimals = decimalsOf(unit);
    const int64_t fit = a.UnitWidth > 0 && std::isfinite(a.UnitWidth)
                            ? std::min<int64_t>(kMaxMarks, I(double(height) / a.UnitWidth) + 2)
                            : 2;
    for (int64_t k = 0; k < fit; ++k) {
        const double v = start + double(k) * unit;
        const double limit = a.MaximumScale() + unit;
        if (!(unit >= 0 ? v <= limit : v >= limit))
            break;
        if (grid && v != 0) {
            ag.ForeColor = grid->FillColor;
            ag.DrawLine(double(left + 3), double(y), double(left + width), double(y));
        }
        ag.ForeColor = line.FillColor;
        if (line.FillType != 0)
            ag.DrawLine(x - 3, double(y), x + 3, double(y));
        std::string text = fixedText(v, decimals);
        text += suffix;
        if (y < 1) {
            g.ForeColor = line.FillColor;
            if (a.LabelStyle)
                applyStyle(g, *a.LabelStyle);
            g.DrawString(text, x + 7,
                         double(top) + double(y) - double(idiv(I(g.TextHeight()), 2)) +
                             g.TextAscent());
            break;
        }
        ag.DrawString(text, x + 7,
                      double(y) - double(idiv(I(ag.TextHeight()), 2)) + ag.TextAscent());
        y = float(double(y) - a.UnitWidth);
    }
    if (!a.Title.empty()) {
        platform::TextShape shape;
        shape.Text = a.Title;
        shape.Bold = true;
        shape.FillColor = ag.ForeColor;
        shape.TextFont = ag.TextFont;
        shape.TextSize = ag.TextSize;
        shape.X = double(ag.Width() - idiv(I(ag.TextHeight()), 2));
        shape.Y = double(height) / 2;
        shape.Rotation = -1.57079633;
        ag.DrawTextShape(shape, 0, 0);
    }
}

// ---- Legend ----

void ChartCore::DrawLegend(Graphics &g)
{
    if (Type() / 100 == 10 || !Plot)
        return;
    if (!Legend)
        Legend = std::make_shared<ChartLabel>();
    const ChartLabel &lg = *Legend;
    const int64_t n = int64_t(Series.size()) - 1;
    const int64_t left = Plot->Left, top = Plot->Top, width = Plot->Width, height = Plot->Height;
    g.TextSize = lg.TextSize();
    g.TextFont = lg.TextFont();
    int64_t x = left;
    if (!Title.empty()) {
        g.ForeColor = lg.TextColor;
        g.Bold = true;
        g.TextSize = 14;
        const double y0 = double(I(g.TextAscent()));
        if (LegendPosition == PositionTop)
            g.DrawString(Title, double(left), y0);
        else
            g.DrawString(Title, double(left + idiv(I(double(width) - g.StringWidth(Title)), 2)),
                         y0);
    }
    if (LegendPosition == PositionNone || n == -1)
        return;
    int64_t y = top - 10;
    g.Bold = false;
    if (!Title.empty()) {
        x = I(double(x) + g.StringWidth(Title) + 10);
        g.TextSize = lg.TextSize();
    }
    if (LegendPosition == PositionBottom && Type() < 800)
        LegendPosition = PositionTop;
    auto skipped = [&](int64_t i) {
        return !Series[size_t(i)] || (Type() == 600 && Series[size_t(i)]->Type == 200);
    };
    auto backBox = [&](int64_t bx, int64_t by, bool column) {
        if (!lg.HasBackColor)
            return;
        g.ForeColor = lg.BackColor;
        const double h = column ? g.TextHeight() * double(n) + 1 : g.TextHeight() + 1;
        g.FillRect(double(bx - 8), double(by) - g.TextAscent(), 10, h);
    };
    auto row = [&] {
        backBox(x, y, false);
        for (int64_t i = 0; i <= n; ++i) {
            if (skipped(i))
                continue;
            const std::string t = Series[size_t(i)]->Title;
            DrawLegendMarker(g, x, y, i, t);
            g.ForeColor = lg.TextColor;
            g.DrawString(t, double(x), double(y));
            x = I(double(x) + g.StringWidth(t) + 10);
        }
    };
    switch (LegendPosition) {
    case PositionTop:
        row();
        break;
    case PositionBottom:
        x = left;
        y = height + 5;
        row();
        break;
    case PositionOther:
        y = height + 5;
        for (int64_t i = 0; i <= n; ++i) {
            if (skipped(i))
                continue;
            x = left;
            const std::string t = Series[size_t(i)]->Title;
            DrawLegendMarker(g, x, y, i, t);
            g.ForeColor = lg.TextColor;
            g.DrawString(t, double(x), double(y));
            y = I(double(y) + g.TextHeight() + 2);
        }
        break;
    case PositionLeft:
    case PositionRight: {
        const int64_t cx = LegendPosition == PositionLeft ? 10 : left + width + 10;
        y = top + 10;
        backBox(cx, y, true);
        for (int64_t i = 0; i <= n; ++i) {
            if (skipped(i))
                continue;
            x = cx;
            const std::string t = Series[size_t(i)]->Title;
            DrawLegendMarker(g, x, y, i, t);
            g.ForeColor = lg.TextColor;
            g.DrawString(t, double(x), double(y));
            y = I(double(y) + g.TextHeight());
        }
        break;
    }
    default:
        break;
    }
}

// ---- Mark lines and derived series ----

void ChartCore::DrawMark(Graphics &g)
{
    if (Type() >= 800 || !Plot)
        return;
    if (Axes.size() >= 2 && Axes[1]) {
        const ChartAxis &a = *Axes[1];
        const double unit = double(a.MajorUnit());
        const double px = unit != 0 ? a.UnitWidth / unit : 0;
        // The plots' rule: measured up from BaseDrawY, from the minimum only
        // when a linear axis starts above 0.
        const double base = !a.LogarithmicScale && a.MinimumScale() > 0 ? a.MinimumScale() : 0.0;
        for (const auto &mk : Marks) {
            if (!mk || unit == 0 || !std::isfinite(px))
                continue;
            double v = mk->Value;
            if (a.LogarithmicScale) {
                if (!(v > 0))
                    continue;
                v = std::log10(v);
            }
            const double dy = std::round((v - base) * px);
            if (!std::isfinite(dy))
                continue;
            g.ForeColor = mk->FillColor;
            int64_t y = I(double(BaseDrawY) - dy);
            if (mk->Width == 1) {
                g.PenWidth = 1;
                g.PenHeight = 1;
                g.DrawLine(0, double(y), double(Plot->Width), double(y));
            } else {
                y -= idiv(mk->Width - 1, 2);
                AAG_DrawLineA(g, 0, double(y), double(Plot->Width), double(y), float(mk->Width - 1),
                              1.0f);
            }
            if (!mk->Label.empty()) {
                g.ForeColor = mk->LabelColor;
                const double lx = double(Plot->Width) - 5 - g.StringWidth(mk->Label);
                const double th = g.TextHeight(), asc = g.TextAscent();
                if (double(y) + th < double(Plot->Height))
                    g.DrawString(mk->Label, lx, double(y) + asc + 1);
                else
                    g.DrawString(mk->Label, lx, double(y) - th + asc);
            }
        }
    }
    const int64_t kept = Precision;
    Precision = 1;
    for (size_t i = 0; i < MarkSeries.size(); ++i)
        if (MarkSeries[i] && MarkSeries[i]->MarkLine)
            PlotLine(g, -10 - int64_t(i), false);
    Precision = kept;
}

// ---- Value labels ----

void ChartCore::DrawDataLabel(Graphics &g, const ChartSerie &serie, double value, int64_t x,
                              int64_t y, int64_t maxWidth, int64_t maxY, bool black, int64_t align)
{
    if (!DataLabel || AnimationInProgress)
        return;
    const ChartLabel &dl = *DataLabel;
    std::string text = platform::Format(value, dl.Format);
    const bool treeMap = Type() / 100 == 10;
    if (treeMap && dl.Format == "Title")
        text = serie.Title;
    g.TextSize = dl.TextSize();
    g.TextFont = dl.TextFont();
    const float tw = float(g.StringWidth(text));
    const double asc = g.TextAscent();
    if (double(y) - asc < 0)
        y = I(asc + 1);
    int64_t wl = 0;
    if (treeMap) {
        wl = maxWidth;
        if (double(maxWidth - 2) <= g.StringWidth(platform::Left(text, 2)) || maxY < y)
            return;
    }
    if (dl.HasBackColor) {
        g.ForeColor = black ? 0x000000 : dl.BackColor;
        g.FillRect(double(std::max<int64_t>(0, I(std::floor(double(x) - double(tw) / 2)) - 2)),
                   double(y) - asc, std::ceil(double(tw)) + 4, g.TextHeight());
    }
    if (dl.Shadow) {
        g.ForeColor = black ? 0x000000 : dl.ShadowColor;
        DrawFullShadow(g, text, I(std::max(2.0, std::round(double(x) - double(tw) / 2))), y, wl);
    }
    g.ForeColor = black ? 0x000000 : dl.TextColor;
    double xt;
    if (align == 2 || align == 5)
        xt = double(x) - g.StringWidth(text);
    else if (align == 3)
        xt = double(x);
    else
        xt = std::max(2.0, std::round(double(x) - double(tw) / 2));
    if (wl > 0)
        g.DrawString(text, xt, double(y), double(wl), true);
    else
        g.DrawString(text, xt, double(y));
}

void ChartCore::DrawFullShadow(Graphics &g, const std::string &text, int64_t x, int64_t y,
                               int64_t width)
{
    const int64_t dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
    for (int k = 0; k < 4; ++k) {
        if (width != 0)
            g.DrawString(text, double(x + dx[k]), double(y + dy[k]), double(width), true);
        else
            g.DrawString(text, double(x + dx[k]), double(y + dy[k]));
    }
}

// ---- Markers and legend keys ----

void ChartCore::DrawMarker(Graphics &g, const ChartSerie &serie, int64_t x, int64_t y, bool legend,
                           bool force, ChartColor colour)
{
    if (serie.MarkerType == 0 && !legend && !force)
        return;
    const float half = float(double(serie.MarkerSize) / 2);
    const int64_t ascent = I(g.TextAscent());
    if (serie.FillType != 3)
        g.ForeColor = colour == kChartNoColor ? serie.FillColor : colour;
    if (Type() == 600 && serie.Transparency != 0)
        g.ForeColor = AlphaColor(g.ForeColor, serie.Transparency, false);
    if (legend) {
        const double pen = Type() == 403 ? 2.0 : double(serie.LineWeight);
        g.PenWidth = pen;
        g.PenHeight = pen;
        const int64_t yl = y + idiv(serie.MarkerSize - I(g.PenHeight), 2) - 1;
        g.DrawLine(double(x), double(yl), double(x + ascent - (Type() == 403 ? 1 : 0)), double(yl));
        return;
    }
    if (force || serie.MarkerType == 1) {
        const int64_t pw = I(g.PenWidth), ph = I(g.PenHeight);
        g.FillOval(double(roundPx(double(x) - double(half) + double(pw) / 2)),
                   double(roundPx(double(y) - double(half) + double(ph) / 2)),
                   double(serie.MarkerSize), double(serie.MarkerSize));
    } else if (serie.MarkerType == 2) {
        g.FillRect(double(roundPx(double(x) - double(half))),
                   double(roundPx(double(y) - double(half))), 2 * double(half), 2 * double(half));
    } else if (serie.MarkerType == 5 && serie.MarkerPicture) {
        const auto &p = *serie.MarkerPicture;
        g.DrawImage(p, double(roundPx(double(x) - double(p.Width()) / 2)),
                    double(roundPx(double(y) - double(p.Height()) / 2)));
    }
}

void ChartCore::DrawLegendMarker(Graphics &g, int64_t &x, int64_t y, int64_t index,
                                 const std::string &title)
{
    if (index < 0 || index >= int64_t(Series.size()) || !Series[size_t(index)])
        return;
    const ChartSerie &serie = *Series[size_t(index)];
    const ChartLabel lg = Legend ? *Legend : ChartLabel();
    int64_t s = I(g.TextAscent());
    if (s == 0)
        s = 16;
    int64_t t = Type();
    if (Type() == 500)
        t = serie.Type;
    else if (Type() == 403 && index == int64_t(Series.size()) - 1)
        t = 200;
    if (t / 100 == 2 || t == 300 || t == 301) {
        if (lg.HasBackColor) {
            g.ForeColor = lg.BackColor;
            g.FillRect(double(x), double(y) - g.TextAscent(),
                       double(serie.MarkerSize) / 2 + 3 + g.StringWidth(title) + 10,
                       g.TextHeight() + 1);
        }
        g.ForeColor = serie.FillType == 1 ? serie.FillColor : lg.DefaultMarkerColor;
        DrawMarker(g, serie, x, y - idiv(I(g.TextAscent()), 2), true, false, kChartNoColor);
        if (serie.MarkerType == 5 && serie.MarkerPicture)
            x += serie.MarkerPicture->Width() + 3;
        else
            x += s + 3;
        return;
    }
    if (lg.HasBackColor) {
        g.ForeColor = lg.BackColor;
        g.FillRect(double(x), double(y) - g.TextAscent(), double(s) + 3 + g.StringWidth(title) + 10,
                   g.TextHeight() + 1);
    }
    std::shared_ptr<platform::GraphicsPicture> key = g.NewPicture(s, s);
    if (serie.FillType == 3) {
        std::shared_ptr<platform::Picture> fill;
        RaiseGetFillPicture(fill, Series[size_t(index)], -1, "Legend", 0, 0);
        // A handler that gives no picture gets no key.
        if (!fill)
            key.reset();
        else if (key)
            key->GetGraphics().DrawImage(*fill, 0, 0);
    } else if (key) {
        key->GetGraphics().ForeColor =
            serie.FillType == 1 ? serie.FillColor : lg.DefaultMarkerColor;
        AAG_FillAll(key->GetGraphics());
    }
    if (key) {
        g.Transparency = double(std::clamp<int64_t>(serie.Transparency, 0, 100)) / 100;
        g.DrawPicture(*key, double(x), double(y - s));
        g.Transparency = 0;
    }
    x += s + 3;
}

ChartColor ChartCore::AlphaColor(ChartColor colour, int64_t transparency, bool force)
{
    const uint32_t alpha = (colour >> 24) & 0xFF;
    if (alpha != 0 && !force)
        return colour;
    const int64_t t = std::clamp<int64_t>(transparency, 0, 100);
    return (colour & 0xFFFFFF) | (uint32_t(255 * t / 100) << 24);
}

void ChartCore::DrawStringCenter(Graphics &g, const std::string &text, int64_t x, int64_t y)
{
    const std::string t = platform::Trim(text);
    if (t.find('\n') == std::string::npos) {
        g.DrawString(t, double(x - idiv(I(g.StringWidth(t)), 2)), double(y));
        return;
    }
    size_t from = 0;
    double yy = double(y);
    while (true) {
        const size_t end = t.find('\n', from);
        std::string line =
            t.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        g.DrawString(line, double(x - idiv(I(g.StringWidth(line)), 2)), yy);
        yy = double(I(yy + g.TextHeight()));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
}
