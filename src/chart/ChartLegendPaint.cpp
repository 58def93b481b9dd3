// The legend, and the small symbols that stand for a serie: its point
// markers and its legend key, with the transparency a serie gives a colour.
#include <algorithm>
#include <cmath>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"

using chartnum::Div;
using platform::Graphics;
using namespace AntialiasedGraphics;

namespace {

constexpr auto &I = platform::GraphicsPixel;
constexpr auto &roundPx = platform::GraphicsRoundedPixel;

} // namespace

// ---- Legend ----

void ChartCore::DrawLegend(Graphics &g)
{
    if (Type() / 100 == 10 || !Plot)
        return;
    // The created style is kept in the member, so later paints and DrawLegendMarker find one.
    if (!Legend)
        Legend = std::make_shared<ChartLabel>();
    const ChartLabel &lg = *Legend;
    // Index of the last serie, so -1 stands for no series.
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
        // With the legend on top the title stays at the left, because the entries continue on its
        // line. Otherwise it is centred: left 40, width 300 and a title of 100 give 40 + 100 =
        // 140.
        if (LegendPosition == PositionTop)
            g.DrawString(Title, double(left), y0);
        else
            g.DrawString(Title, double(left + Div(I(double(width) - g.StringWidth(Title)), 2)), y0);
    }
    // The title is already drawn here, so it appears even without a legend or series.
    if (LegendPosition == PositionNone || n == -1)
        return;
    int64_t y = top - 10;
    g.Bold = false;
    if (!Title.empty()) {
        // The width has to be taken while the size is still the title's 14; the next line goes
        // back to the legend's size.
        x = I(double(x) + g.StringWidth(Title) + 10);
        g.TextSize = lg.TextSize();
    }
    // The change stays in the member. The bottom case further down therefore serves types from 800
    // up.
    if (LegendPosition == PositionBottom && Type() < 800)
        LegendPosition = PositionTop;
    // Empty slots get no entry, and neither do series of type 200 in a chart of type 600.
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
    // Lays the entries side by side. DrawLegendMarker moves x past the key, so the title is drawn
    // at the new x. With x = 40, an ascent of 12 and a title 50 wide, the title starts at 55 and
    // the next entry at 115.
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
            // Each entry has its own line here, so x, which the previous marker moved, goes back
            // to the left edge.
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
        // Ten pixels from the control's left side, or ten past the plot's right edge.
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

// ---- Markers and legend keys ----

void ChartCore::DrawMarker(Graphics &g, const ChartSerie &serie, int64_t x, int64_t y, bool legend,
                           bool force, ChartColor colour)
{
    // Marker type 0 draws nothing by itself; a legend key or a forced marker is drawn all the
    // same.
    if (serie.MarkerType == 0 && !legend && !force)
        return;
    const float half = float(double(serie.MarkerSize) / 2);
    const int64_t ascent = I(g.TextAscent());
    // Fill type 3 keeps the colour the caller has set on g. For the others kChartNoColor selects
    // the serie's own colour.
    if (serie.FillType != 3)
        g.ForeColor = colour == kChartNoColor ? serie.FillColor : colour;
    if (Type() == 600 && serie.Transparency != 0)
        g.ForeColor = AlphaColor(g.ForeColor, serie.Transparency, false);
    // A legend key is a short horizontal line, as long as the text's ascent. The pen size set here
    // remains on g after the return.
    if (legend) {
        const double pen = Type() == 403 ? 2.0 : double(serie.LineWeight);
        g.PenWidth = pen;
        g.PenHeight = pen;
        // Centres the line on the marker's height, less one pixel: a marker size of 8 and a pen of
        // 2 give y + 3 - 1 = y + 2.
        const int64_t yl = y + Div(serie.MarkerSize - I(g.PenHeight), 2) - 1;
        g.DrawLine(double(x), double(yl), double(x + ascent - (Type() == 403 ? 1 : 0)), double(yl));
        return;
    }
    // Force takes precedence over the marker type, so a square or picture serie also gets an oval.
    // The oval is moved by half the pen: x = 100, size 8 and pen 2 give a left edge of 100 - 4 + 1
    // = 97.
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
        // The picture is centred at its own size; MarkerSize has no effect on it.
        g.DrawImage(p, double(roundPx(double(x) - double(p.Width()) / 2)),
                    double(roundPx(double(y) - double(p.Height()) / 2)));
    }
}

// Draws the key of one serie at x, with y as the text's baseline, and moves x to where the title
// starts. An invalid index or an empty slot leaves x unchanged.
void ChartCore::DrawLegendMarker(Graphics &g, int64_t &x, int64_t y, int64_t index,
                                 const std::string &title)
{
    if (index < 0 || index >= int64_t(Series.size()) || !Series[size_t(index)])
        return;
    const ChartSerie &serie = *Series[size_t(index)];
    const ChartLabel lg = Legend ? *Legend : ChartLabel();
    int64_t s = I(g.TextAscent());
    // A zero ascent would give a key without any size, so 16 is used.
    if (s == 0)
        s = 16;
    // In mixed charts the key follows the serie: type 500 goes by each serie's own type, and the
    // last serie of type 403 counts as type 200.
    int64_t t = Type();
    if (Type() == 500)
        t = serie.Type;
    else if (Type() == 403 && index == int64_t(Series.size()) - 1)
        t = 200;
    // Types 200 to 299, 300 and 301 get a line as their key; the rest get a filled square.
    if (t / 100 == 2 || t == 300 || t == 301) {
        if (lg.HasBackColor) {
            g.ForeColor = lg.BackColor;
            g.FillRect(double(x), double(y) - g.TextAscent(),
                       double(serie.MarkerSize) / 2 + 3 + g.StringWidth(title) + 10,
                       g.TextHeight() + 1);
        }
        // DrawMarker replaces this colour with the serie's own unless the fill type is 3, where it
        // stays in effect.
        g.ForeColor = serie.FillType == 1 ? serie.FillColor : lg.DefaultMarkerColor;
        // Raised from the baseline by half the ascent, so the line runs through the middle of the
        // text: 6 pixels for an ascent of 12.
        DrawMarker(g, serie, x, y - Div(I(g.TextAscent()), 2), true, false, kChartNoColor);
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
        // The owner paints into the key's picture or puts another in its
        // place; without an owner the key stays empty.
        if (key && HandlesGetFillPicture()) {
            auto fill = std::make_shared<platform::Picture>(s, s);
            RaiseGetFillPicture(fill, Series[size_t(index)], -1, "Legend", 0, 0);
            // A handler that leaves no picture gets no key.
            if (!fill)
                key.reset();
            else
                key->GetGraphics().DrawImage(*fill, 0, 0);
        }
    } else if (key) {
        key->GetGraphics().ForeColor =
            serie.FillType == 1 ? serie.FillColor : lg.DefaultMarkerColor;
        AAG_FillAll(key->GetGraphics());
    }
    if (key) {
        // A percentage becomes a fraction, 30 giving 0.3, and values outside 0 to 100 are clamped.
        // It goes back to 0 after the picture so that the title drawn next does not take it over.
        g.Transparency = double(std::clamp<int64_t>(serie.Transparency, 0, 100)) / 100;
        g.DrawPicture(*key, double(x), double(y - s));
        g.Transparency = 0;
    }
    x += s + 3;
}

// Writes the transparency into the top byte of the colour: 50 gives 255 * 50 / 100 = 127, so black
// becomes 0x7F000000. A colour whose top byte is already set is returned unchanged unless force is
// given.
ChartColor ChartCore::AlphaColor(ChartColor colour, int64_t transparency, bool force)
{
    const uint32_t alpha = (colour >> 24) & 0xFF;
    if (alpha != 0 && !force)
        return colour;
    const int64_t t = std::clamp<int64_t>(transparency, 0, 100);
    return (colour & 0xFFFFFF) | (uint32_t(255 * t / 100) << 24);
}
