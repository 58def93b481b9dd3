// The overlays of a paint (the hovered point with its help-tag bubble, the
// followed value) and the composition of the bubble.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "platform/numbers.h"

using platform::Graphics;

namespace {

constexpr int64_t kBorder = 1;
constexpr int64_t kRadius = 5;
// The odd width puts the tip at w / 2 = 5.5, the middle of column 5 in a tile of columns 0 to 10.
constexpr int64_t kTailW = 11;
constexpr int64_t kTailH = 8;
constexpr platform::GraphicsColor kWhite = 0xFFFFFF;
constexpr platform::GraphicsColor kBlack = 0x000000;
constexpr platform::GraphicsColor kHighlight = 0xD0D0D0;

// Copies point i of the serie, in coordinates relative to the plot, into pt. An index out of
// range, such as the -1 left by a hover search without a hit, or a Nil point gives false and
// leaves pt as it was.
bool drawnPoint(const ChartSerie &s, int64_t i, ChartXY &pt)
{
    if (i < 0 || i >= int64_t(s.mPts.size()) || s.mPts[size_t(i)].Nil)
        return false;
    pt = s.mPts[size_t(i)];
    return true;
}

// The tail's colour tile: the background between two slanted edges whose
// outer sides are filled in the border colour, with a faint light V over it.
// Returns null when the surface makes no pictures.
std::unique_ptr<platform::GraphicsPicture> tailPicture(Graphics &g, bool tipDown,
                                                       platform::GraphicsColor border,
                                                       const std::vector<ChartColor> &background)
{
    auto tail = g.NewPicture(kTailW, kTailH);
    if (!tail)
        return nullptr;
    const double w = double(kTailW), h = double(kTailH), b = double(kBorder);
    Graphics &t = tail->GetGraphics();
    if (!background.empty()) {
        t.ForeColor = background[0];
        AntialiasedGraphics::AAG_FillAll(t);
    }
    t.ForeColor = border;
    if (tipDown) {
        // The slanted edges start at the bubble and meet at the tip: with h = 8 and b = 1 they run
        // from (0, 0) to (5.5, 7) and back up to (11, 0). The last argument selects the side that
        // is filled; tailMask passes the opposite values because it fills the inside of the V.
        AntialiasedGraphics::AAG_DrawLineAFill(t, 0, 0, w / 2, h - b, 0.5, true);
        AntialiasedGraphics::AAG_DrawLineAFill(t, w / 2, h - b, w, 0, 0.5, false);
    } else {
        AntialiasedGraphics::AAG_DrawLineAFill(t, 0, h - b, w / 2, 0, 0.5, true);
        AntialiasedGraphics::AAG_DrawLineAFill(t, w / 2, 0, w, h - b, 0.5, false);
    }
    // The light shows only through the soft grey lines of its mask. New
    // pictures here start transparent, so it is given its white explicitly.
    if (auto light = g.NewPicture(kTailW, kTailH)) {
        Graphics &l = light->GetGraphics();
        l.ForeColor = kWhite;
        AntialiasedGraphics::AAG_FillAll(l);
        Graphics &lm = light->Mask();
        lm.ForeColor = kWhite;
        AntialiasedGraphics::AAG_FillAll(lm);
        lm.ForeColor = kHighlight;
        AntialiasedGraphics::AAG_DrawLineA(lm, 0, 0, w / 2, h - b - 1, 1, 1);
        AntialiasedGraphics::AAG_DrawLineA(lm, w / 2, h - b - 1, w, 0, 1, 1);
        t.DrawPicture(*light, 0, 0);
    }
    return tail;
}

// Turns the tail's tile into its mask: opaque over the bubble's edge it
// covers and inside the V, reaching about two pixels past the colour edges
// so that they show as the border.
void tailMask(platform::GraphicsPicture &tail, bool tipDown)
{
    // The tile is painted over, so its colours must already be drawn into the bubble before this
    // is called. Black shows and white is clear, as in the bubble's own mask.
    const double w = double(kTailW), h = double(kTailH);
    Graphics &t = tail.GetGraphics();
    t.ForeColor = kWhite;
    AntialiasedGraphics::AAG_FillAll(t);
    t.ForeColor = kBlack;
    if (tipDown) {
        // These two rows lie where the tile meets the bubble's edge, so the mask has no gap
        // between bubble and tail. The edges then run from (0, 2) to (5.5, 9), two pixels lower
        // than the colour edges that end at 7.
        t.FillRect(0, 0, w, 2);
        AntialiasedGraphics::AAG_DrawLineAFill(t, 0, 2, w / 2, h + 1, 0.5, false);
        AntialiasedGraphics::AAG_DrawLineAFill(t, w / 2, h + 1, w, 2, 0.5, true);
    } else {
        t.FillRect(0, h - 2, w, 2);
        AntialiasedGraphics::AAG_DrawLineAFill(t, 0, h - 2, w / 2, -1, 0.5, false);
        AntialiasedGraphics::AAG_DrawLineAFill(t, w / 2, -1, w, h - 2, 0.5, true);
    }
}

struct TagLine
{
    std::string Title; // drawn in Colour; empty for the header and the total
    std::string Value; // drawn after the title in the value colour
    platform::GraphicsColor Colour = 0;
};

} // namespace

void ChartCore::DrawOverlays(Graphics &g)
{
    // Set ahead of the checks, so it holds even when the overlays are suppressed or there is no
    // plot.
    mBaseRendered = true;
    if (mOverlaysSuppressed || !Plot)
        return;
    // HelpTagVisible says that the pointer is on a point and brings up the marker at once;
    // HelpTag2->Visible, tested further down, lets the bubble follow.
    if (ShowHelpTag && HelpTag2 && HelpTagVisible) {
        const int64_t si = HelpTag2->Serie, vi = HelpTag2->Value;
        ChartXY pt;
        if (si >= 0 && si < int64_t(Series.size()) && Series[size_t(si)] &&
            drawnPoint(*Series[size_t(si)], vi, pt)) {
            const ChartSerie &s = *Series[size_t(si)];
            // DrawMarker keeps the current colour for fill type 3, so the serie's colour has to be
            // in place before the call. Its force argument gives a round marker even to a serie
            // whose marker type is 0.
            g.ForeColor = s.FillColor;
            const int64_t x = Plot->Left + pt.X, y = Plot->Top + pt.Y;
            DrawMarker(g, s, x, y, false, true, kChartNoColor);
            // Before the show step the bubble of an earlier showing is stale.
            if (HelpTag2->Visible)
                DrawHelpTag(g, x, y, vi, si);
        }
    }
    // Following all series draws one vertical line through the plot; otherwise the followed serie
    // gets a forced marker on its point.
    if (FollowValues && LastDataPoint) {
        if (FollowAllSeries) {
            if (!Axes.empty() && Axes[0]) {
                g.ForeColor = BorderColor;
                g.PenWidth = 2;
                g.PenHeight = 2;
                const double x =
                    double(Plot->Left) + Axes[0]->UnitWidth * double(LastDataPoint->Index);
                // An infinite or NaN unit width gives a position that cannot be drawn, so the line
                // is left out.
                if (std::isfinite(x))
                    g.DrawLine(x, double(Plot->Top), x, double(Plot->Top + Plot->Height));
            }
        } else if (LastDataPoint->Serie) {
            const ChartSerie &s = *LastDataPoint->Serie;
            ChartXY pt;
            if (drawnPoint(s, LastDataPoint->Index, pt)) {
                g.ForeColor = s.FillColor;
                DrawMarker(g, s, Plot->Left + pt.X, Plot->Top + pt.Y, false, true, kChartNoColor);
            }
        }
    }
}

// Composes the bubble when the tag has no Buffer, then draws it with its tail at (x, y). While a
// Buffer exists, point and serie are not looked at and the stored tail position is reused, so the
// Buffer must be dropped when the tag moves to another point or its contents change.
void ChartCore::DrawHelpTag(Graphics &g, int64_t x, int64_t y, int64_t point, int64_t serie)
{
    if (!HelpTag2)
        return;
    ChartHelpTag &tag = *HelpTag2;
    if (!tag.Buffer) {
        if (point < 0 || point >= int64_t(Labels.size()) || serie < 0 ||
            serie >= int64_t(Series.size()) || !Series[size_t(serie)])
            return;
        // Texts.
        std::string label = Labels[size_t(point)];
        // The label is tried as a date with time first, then as a plain date. If neither parses,
        // the text stays as it is.
        if (!Axes.empty() && Axes[0] && Axes[0]->LabelType() == "Date") {
            auto date = platform::Date::FromSQLDateTime(label);
            if (!date)
                date = platform::Date::FromSQLDate(label);
            if (date)
                label = mParseDate(date, Axes[0]->LabelStyle ? Axes[0]->LabelStyle->Format : "",
                                   date->SQLDate(), false);
        }
        const ChartAxis *valueAxis = Axes.size() > 1 ? Axes[1].get() : nullptr;
        const std::string unit =
            valueAxis && valueAxis->LabelStyle ? valueAxis->LabelStyle->Format : std::string();
        std::vector<TagLine> lines;
        lines.push_back({std::string(), label, 0});
        // Types ending in 01 list every serie at this category, with a total from two series on;
        // other types show the hovered serie alone.
        if (Type() % 100 != 1) {
            const ChartSerie &s = *Series[size_t(serie)];
            lines.push_back({s.Title + ": ",
                             platform::NumberText(GetValue(point, serie, false)) + unit,
                             s.FillColor});
        } else {
            double total = 0;
            for (size_t i = 0; i < Series.size(); ++i) {
                bool missing = false;
                const double v = Series[i] ? GetValue(point, int64_t(i), missing, false, false) : 0;
                total += v;
                lines.push_back({(Series[i] ? Series[i]->Title : std::string()) + ": ",
                                 missing ? std::string(" _ ") : platform::NumberText(v) + unit,
                                 Series[i] ? Series[i]->FillColor : kBlack});
            }
            if (Series.size() >= 2)
                lines.push_back({std::string(), "Total: " + platform::NumberText(total) + unit, 0});
        }

        // Size, measured on the paint's context.
        g.Bold = true;
        g.TextSize = Legend ? Legend->TextSize() : 0;
        int64_t w = 60;
        for (const auto &l : lines)
            w = std::max(w, int64_t(g.StringWidth(l.Title + l.Value)));
        const double lineH = g.TextHeight();
        const int64_t h = int64_t(lineH * double(lines.size()));
        // Ten pixels of padding and the border go on each side. A widest line of 80 gives W = 102,
        // and three lines of height 15 give H = 45 + 22 = 67.
        const int64_t W = w + 20 + 2 * kBorder, H = h + 20 + 2 * kBorder;

        // Placement.
        int64_t pos = 0, tailX = 0;
        // Above the point is preferred. With H = 67 and y = 90, 90 - 67 - 8 = 15 leaves room; with
        // y = 70 the result is -5, and the bubble goes below if 70 + 67 + 8 = 145 is less than the
        // control's height.
        if (y - H - 8 > 0)
            pos = ChartHelpTag::TailBottom;
        else if (y + H + 8 < ControlHeight())
            pos = ChartHelpTag::TailTop;
        if (pos != 0) {
            // A centred bubble that would cross a side of the control is shifted, with its tail 8
            // pixels from that side. For W = 102 and x = 30, 30 - 51 is negative, so the tail is
            // at 8 and the bubble starts at 22.
            if (x - W / 2 < 0) {
                pos += ChartHelpTag::TailLeft;
                tailX = 8;
            } else if (ControlWidth() < x + W / 2) {
                pos += ChartHelpTag::TailRight;
                tailX = W - 8;
            } else {
                tailX = W / 2;
            }
        }
        tag.TailPosition = pos;
        tag.TailX = tailX;
        tag.TailY = 0;
        // The tail adds 6 rows and not 8, because its tile overlaps the bubble. If no picture can
        // be made, Buffer stays empty and the next call composes again.
        auto picture = g.NewPicture(W, H + kTailH - 2);
        if (!picture)
            return;
        // Stored even when pos is 0: later calls then find a Buffer and leave at the position test
        // without measuring again.
        tag.Buffer = std::move(picture);
        if (pos != 0) {
            // TailBottom is 8 and the largest sum with TailTop is 4 + 2 = 6, so this comparison
            // separates the two.
            const bool below = pos >= ChartHelpTag::TailBottom; // bubble above the point
            const int64_t bufH = tag.Buffer->Height();
            // With H = 67 the picture is 73 high. A bubble above the point starts at row 0 and its
            // tail at row 66, the bottom border; a bubble below starts at row 6 and its tail at
            // row 0.
            const int64_t yb = below ? 0 : bufH - H;
            const int64_t ty = below ? H - 1 : 0;
            const int64_t low = pos & 3;
            // The tile is placed so that its tip, 5.5 pixels in, falls on TailX. For W = 102 the
            // tile starts at 45, 88 or 3, which puts the tip at 50.5, 93.5 or 8.5, against a TailX
            // of 51, 94 or 8.
            const int64_t tx = low == 0                         ? (W - kTailW) / 2
                               : low == ChartHelpTag::TailRight ? W - kTailW - 3
                                                                : 3;
            Graphics &b = tag.Buffer->GetGraphics();
            b.ForeColor = BorderColor;
            // The whole rectangle takes the border colour, and the rounded fill, one pixel smaller
            // on each side, leaves it showing as the frame. The corners are cut off later by the
            // mask.
            b.FillRect(0, double(yb), double(W), double(H));
            if (!BackgroundColor.empty()) {
                b.ForeColor = BackgroundColor[0];
                AntialiasedGraphics::AAG_FillRoundRectA(
                    b, kBorder, double(yb + kBorder), double(W - 2 * kBorder),
                    double(H - 2 * kBorder), kRadius - 1, 1, false);
            }

            // Texts, on the inner area.
            auto c = b.Clip(double(kBorder + 1), double(yb + kBorder), double(W - 2 * kBorder - 2),
                            double(H - 2 * kBorder));
            if (c) {
                c->Bold = true;
                c->TextSize = g.TextSize;
                const double ascent = c->TextAscent();
                int64_t x0 = 10, y0 = 0;
                if (lines.size() == 1 && c->StringWidth(label) <= double(c->Width() - 20)) {
                    x0 = int64_t(double(c->Width()) - c->StringWidth(label)) / 2;
                    y0 = int64_t(double((H - int64_t(lineH)) / 2) + ascent) - kBorder;
                } else {
                    // First baseline: with a line height of 15 and an ascent of 12 it is 15 + 6 -
                    // 1 = 20, and the next line follows at 35.
                    y0 = int64_t(lineH + double(int64_t(ascent) / 2)) - kBorder;
                }
                const ChartColor valueColour = valueAxis ? valueAxis->ForeColor : kBlack;
                c->ForeColor = Legend ? Legend->TextColor : kBlack;
                c->TextSize = 14;
                c->DrawString(label, double(x0), double(y0));
                c->Bold = false;
                c->TextSize = Legend ? Legend->TextSize() : 0;
                y0 += int64_t(lineH);
                for (size_t i = 1; i < lines.size(); ++i) {
                    const TagLine &l = lines[i];
                    int64_t vx = x0;
                    if (!l.Title.empty()) {
                        c->ForeColor = l.Colour;
                        c->DrawString(l.Title, double(x0), double(y0));
                        // Measured after the switch to the plain legend font, so the value starts
                        // right where the title ends.
                        vx += int64_t(c->StringWidth(l.Title));
                    }
                    c->ForeColor = valueColour;
                    c->DrawString(l.Value, double(vx), double(y0));
                    y0 += int64_t(lineH);
                }
            }

            // The tail over the bubble's edge, which it opens where they meet.
            auto tail = tailPicture(g, below, BorderColor, BackgroundColor);
            if (tail)
                b.DrawPicture(*tail, double(tx), double(ty));

            // Mask: the rounded bubble and its tail show, the rest is clear.
            Graphics &m = tag.Buffer->Mask();
            m.ForeColor = kWhite;
            m.FillRect(0, 0, double(W), double(bufH));
            AntialiasedGraphics::AAG_FillRoundRectA(m, 0, double(yb), double(W), double(H), kRadius,
                                                    1, true);
            if (tail) {
                // The colours were copied into the bubble above, so the same tile can now be
                // turned into its mask and laid at the same place.
                tailMask(*tail, below);
                m.DrawPicture(*tail, double(tx), double(ty));
            }
        }
    }
    const int64_t pos = tag.TailPosition;
    if (pos == 0)
        return;
    // The picture's bottom edge, or its top edge when the bubble is below, is put on the point.
    // For (30, 90), TailX 8 and a height of 73, the corner is at (22, 17).
    const int64_t top = pos >= ChartHelpTag::TailBottom ? y - tag.Buffer->Height() : y;
    g.DrawPicture(*tag.Buffer, double(x - tag.TailX), double(top));
}
