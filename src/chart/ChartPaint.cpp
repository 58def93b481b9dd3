// The chart's paint: the pipeline, the layout, the background, the plot
// area and the mark lines. Everything draws through platform::Graphics. A
// paint never raises: a missing object or an index outside its array skips
// that item, every loop is bounded by what fits, and no non-finite double
// becomes an integer. The axes, the legend and the value labels have files
// of their own.
#include <algorithm>
#include <cmath>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/numbers.h"

using chartnum::Div;
using chartnum::kMaxMarks;
using platform::Graphics;
using namespace AntialiasedGraphics;

namespace {

constexpr auto &I = platform::GraphicsPixel;
constexpr auto &roundPx = platform::GraphicsRoundedPixel;

} // namespace

// ---- Pipeline ----

void ChartCore::Event_Paint(Graphics &g)
{
    // A running animation takes one of two ways. Once AnimInit is set, its frames go straight to
    // PaintAnimation1 and skip the layout. Until then the paint falls through to SetMetrics first,
    // so the first frame finds a finished plot rectangle, and turns to PaintAnimation1 after that.
    try {
        MeasureLike(g);
        if (Freeze || !Plot)
            return;
        if (Animate && AnimationInProgress && AnimInit) {
            PaintAnimation1(g);
            return;
        }
        const int64_t w = mControlWidth > 0 ? mControlWidth : g.Width();
        const int64_t h = mControlHeight > 0 ? mControlHeight : g.Height();
        // The size is compared with that of the last paint, and a change drops RangeBuffer. The
        // background needs no such step, because DrawBackground compares the size itself.
        if (w != mLastWidth || h != mLastHeight) {
            FullRefresh = true;
            RangeBuffer.reset();
            mLastWidth = w;
            mLastHeight = h;
        }
        FullRefresh = true;
        LastSize = w * h;
        // SetMetrics reads mControlWidth and mControlHeight without falling back to the graphics
        // as w and h do, so a control without a size must get one before the layout.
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

// The order of the calls is the order of the layers: background, plot fill, axes and legend lie
// under the data, then come highlight markers, mark lines, the border and the overlays. It expects
// SetMetrics to have run, since each stage relies on the plot rectangle. Without a Plot it ends
// after the legend, so neither border nor overlays are drawn.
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
        // The plots draw in coordinates that start at the plot's corner. Types below 800 get 5
        // more pixels on the right, so a plot 300 wide is clipped at 305.
        auto pg = g.Clip(double(Plot->Left), double(Plot->Top),
                         double(Plot->Width + (t < 800 ? 5 : 0)), double(Plot->Height));
        if (pg) {
            // The hundreds of the type choose the plot: 303 / 100 is 3, an area. The splines 203
            // and 204 must be tested before the other 200s, or PlotLine would take them. The 700s
            // get the whole graphics instead of the clipped one, as SetMetrics keeps 40 pixels
            // below the plot for them.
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
                // The index is brought down to a position in mPts: index 20 with a Precision of 5
                // is entry 4. The plots fill mPts, so this loop has to follow them. The range is
                // tested on the double, before the cast, because mPts may be shorter than the
                // index suggests.
                const double q = std::round(double(p->Index) / precision);
                const auto &pts = p->Serie->mPts;
                if (!(q >= 0 && q < double(pts.size())))
                    continue;
                const ChartXY pt = pts[size_t(q)];
                // A gap keeps its entry in mPts, marked Nil and without a usable Y, so there is no
                // place for a marker.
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
    // The margin counts on both sides: 400 pixels with a Margin of 10 and a border give m = 12 and
    // a width of 376.
    int64_t m = Margin + (Border ? 2 : 0);
    int64_t left = m, top = m;
    int64_t w = mControlWidth - 2 * m, h = mControlHeight - 2 * m;
    const bool horizontal = Type() / 100 == 4;
    Graphics &mg = MeasureGraphics();
    // The measuring context lives long: start each layout from a plain style.
    mg.Bold = mg.Italic = mg.Underline = false;
    // Height of one line of axis labels; it stays 0 without a first axis or its style. Types below
    // 800 give up this height for the labels, and the axis title below uses it again.
    int64_t lh = 0;
    if (!Axes.empty() && Axes[0] && Axes[0]->LabelStyle) {
        mg.TextSize = Axes[0]->LabelStyle->TextSize();
        mg.TextFont = Axes[0]->LabelStyle->TextFont();
        lh = I(mg.TextHeight());
    }
    if (lh > 0 && Type() < 800)
        h -= lh;
    LabelTwoLevel = false;
    // This changes the setting itself, not a local copy, so DrawLegend later in the same paint
    // sees the same choice as the layout.
    if (Type() / 100 == 10)
        LegendPosition = PositionNone;
    switch (LegendPosition) {
    case PositionTop:
        top += 10;
        h -= 10;
        break;
    case PositionLeft:
    case PositionRight: {
        // A legend at the side is as wide as its widest entry: the marker picture or a square
        // about as high as the text, 3 pixels, and the title. On the left, 10 more pixels separate
        // it from the plot, and the plot moves right by the same amount it loses in width.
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
    // The axis below the plot is the value axis for horizontal bars and the first axis otherwise;
    // its title costs one line, or 20 pixels if no label height is known. With a height of 276
    // inside the margins, 14 pixel labels, a bottom legend and a title, 276 - 14 - 30 - 14 leaves
    // 218.
    if (Type() < 800) {
        const size_t bottom = horizontal ? 1 : 0;
        if (bottom < Axes.size() && Axes[bottom] && !Axes[bottom]->Title.empty())
            h -= lh != 0 ? lh : 20;
    }
    // Nothing here stops the width or height from falling to 0 or below in a tiny control.
    // ChartPlot::Draw and paintStages test for that before they use the rectangle.
    Plot->Width = w;
    Plot->Height = h;
    Plot->Left = left;
    Plot->Top = top;
    // From 800 on the height is cut to the smaller side, while the width stays: 376 by 276 is
    // unchanged, 200 by 276 becomes 200 high.
    if (Type() >= 800)
        Plot->Height = std::min(w, h);
    // Recalc comes last so that it works with the finished rectangle.
    Recalc(false);
}

// ---- Background ----

std::string ChartCore::backgroundKey() const
{
    // The key must name whatever the kept picture depends on. A new setting that changes the
    // gradient or the bands has to be added here, or DrawBackground goes on showing the old
    // picture.
    std::string k = std::to_string(BackgroundType) + "/" + std::to_string(mType) + "/" +
                    std::to_string(mControlWidth) + "x" + std::to_string(mControlHeight);
    for (ChartColor c : BackgroundColor)
        k += "/" + std::to_string(c);
    if (Plot)
        k += "/" + std::to_string(Plot->Left) + "," + std::to_string(Plot->Top) + "," +
             std::to_string(Plot->Width) + "," + std::to_string(Plot->Height);
    // These four values place the bands of type 3. They enter the key for the other types too,
    // which at worst costs a redraw.
    if (Axes.size() > 1 && Axes[1])
        k += "/" + platform::NumberText(Axes[1]->MinimumScale()) + "," +
             platform::NumberText(Axes[1]->MaximumScale()) + "," +
             platform::NumberText(Axes[1]->MajorUnit()) + "," +
             platform::NumberText(Axes[1]->UnitWidth);
    return k;
}

// Types 2 and 3 are drawn once into BackgroundBuffer and copied while size and key stay the same.
// The backdrop (-1) and the plain colour (1) are drawn directly at each paint and leave no buffer.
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
        // The part of the backdrop that lies behind the control is copied, so the control looks
        // transparent.
        if (mBackdrop && mControlLeft < mBackdrop->Width() && mControlTop < mBackdrop->Height())
            g.DrawPicturePart(*mBackdrop, 0, 0, double(w), double(h), double(mControlLeft),
                              double(mControlTop), double(w), double(h));
        return;
    }
    if (BackgroundColor.empty())
        return;
    // A single colour is painted plain whatever the type. Past this test there are at least two
    // colours, which the gradient needs for its second one.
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
        // Buffer and key are set together and only after the picture exists. If NewPicture gives
        // none, both stay as they are and the next paint tries again.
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
        // A negative minimum goes down to a whole multiple of the unit: -25 with a unit of 10
        // starts at -30.
        double v = a.MinimumScale() < 0 && unit != 0
                       ? double(I(std::floor(a.MinimumScale() / unit) * unit))
                       : double(I(a.MinimumScale()));
        // Bands climb one UnitWidth each until the plot's top: without a
        // positive width they would never get there.
        const int64_t fit = uw > 0 && std::isfinite(uw)
                                ? std::min<int64_t>(kMaxMarks, I(double(Plot->Height) / uw) + 2)
                                : 0;
        const size_t n = BackgroundColor.size();
        // A negative unit counts downwards, so the comparison with the maximum turns round. With
        // Top 10, Height 200 and UnitWidth 40, fit is 7, but bottom goes 210, 170, 130, 90, 50, 10
        // and the test against the top ends the loop after five bands.
        for (int64_t k = 0; k < fit && (unit < 0 ? v >= a.MaximumScale() : v <= a.MaximumScale());
             ++k) {
            if (bottom <= float(Plot->Top))
                break;
            pg.ForeColor = BackgroundColor[size_t(k) % n];
            // The height is rounded up, so a band of 33.4 pixels is 34 high and reaches into the
            // one below instead of leaving a gap. The colours start again when they run out.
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
    // Both targets, the picture and the clipped graphics, have their origin at the plot's corner,
    // so the fill starts at 0, 0 in either case.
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
        // In a mask black shows the picture and white hides it. A Transparency of 50 gives 127,
        // and the multiplication copies that into all three colour bytes: 0x7F7F7F.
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

// ---- Mark lines and derived series ----

void ChartCore::DrawMark(Graphics &g)
{
    // Types from 800 on have no value axis to hang a line on.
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
            // With a minimum of 10, a unit of 10 and a UnitWidth of 40, px is 4, and a mark at 25
            // lies (25 - 10) * 4 = 60 pixels above BaseDrawY. On a logarithmic axis v is already
            // an exponent here, which is why values of 0 or less were skipped.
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
                // A thick line is moved up by half its extra width to stay centred on the value: a
                // Width of 3 moves it by 1.
                y -= Div(mk->Width - 1, 2);
                AAG_DrawLineA(g, 0, double(y), double(Plot->Width), double(y), float(mk->Width - 1),
                              1.0f);
            }
            if (!mk->Label.empty()) {
                g.ForeColor = mk->LabelColor;
                // The label ends 5 pixels before the right edge. It stands below the line if a
                // text line still fits into the plot there, otherwise above.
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
    // PlotLine receives a derived series as a number from -10 down: -10 is MarkSeries[0], -12 is
    // MarkSeries[2]. That keeps them apart from real indexes and from -1, which means all series.
    for (size_t i = 0; i < MarkSeries.size(); ++i)
        if (MarkSeries[i] && MarkSeries[i]->MarkLine)
            PlotLine(g, -10 - int64_t(i), false);
    Precision = kept;
}
