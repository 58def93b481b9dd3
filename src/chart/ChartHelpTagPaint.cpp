// The overlays of a paint (the hovered point with its help-tag bubble, the
// followed value) and the composition of the bubble.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/ChartCore.h"
#include "platform/numbers.h"

using platform::Graphics;

namespace {

constexpr int64_t kBorder = 1;
constexpr int64_t kRadius = 5;
constexpr int64_t kTailW = 11;
constexpr int64_t kTailH = 8;
constexpr platform::GraphicsColor kWhite = 0xFFFFFF;
constexpr platform::GraphicsColor kBlack = 0x000000;

bool drawnPoint(const ChartSerie &s, int64_t i, ChartXY &pt)
{
    if (i < 0 || i >= int64_t(s.mPts.size()) || s.mPts[size_t(i)].Nil)
        return false;
    pt = s.mPts[size_t(i)];
    return true;
}

// A rectangle with rounded corners of radius r in g's colour.
void fillRoundRect(Graphics &g, double x, double y, double w, double h, double r)
{
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    g.FillRect(x + r, y, w - 2 * r, h);
    g.FillRect(x, y + r, w, h - 2 * r);
    if (r <= 0)
        return;
    g.FillOval(x, y, 2 * r, 2 * r);
    g.FillOval(x + w - 2 * r, y, 2 * r, 2 * r);
    g.FillOval(x, y + h - 2 * r, 2 * r, 2 * r);
    g.FillOval(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r);
}

// The tail triangle with its tip down (tipDown) or up, in a kTailW by
// kTailH box at (x, y).
std::vector<double> tailShape(double x, double y, bool tipDown)
{
    if (tipDown)
        return {x, y, x + kTailW, y, x + kTailW / 2.0, y + kTailH - 1};
    return {x, y + kTailH - 1, x + kTailW, y + kTailH - 1, x + kTailW / 2.0, y};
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
    mBaseRendered = true;
    if (mOverlaysSuppressed || !Plot)
        return;
    if (ShowHelpTag && HelpTag2 && HelpTagVisible) {
        const int64_t si = HelpTag2->Serie, vi = HelpTag2->Value;
        ChartXY pt;
        if (si >= 0 && si < int64_t(Series.size()) && Series[size_t(si)] &&
            drawnPoint(*Series[size_t(si)], vi, pt)) {
            const ChartSerie &s = *Series[size_t(si)];
            g.ForeColor = s.FillColor;
            const int64_t x = Plot->Left + pt.X, y = Plot->Top + pt.Y;
            DrawMarker(g, s, x, y, false, true, kChartNoColor);
            // Before the show step the bubble of an earlier showing is stale.
            if (HelpTag2->Visible)
                DrawHelpTag(g, x, y, vi, si);
        }
    }
    if (FollowValues && LastDataPoint) {
        if (FollowAllSeries) {
            if (!Axes.empty() && Axes[0]) {
                g.ForeColor = BorderColor;
                g.PenWidth = 2;
                g.PenHeight = 2;
                const double x =
                    double(Plot->Left) + Axes[0]->UnitWidth * double(LastDataPoint->Index);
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
        const int64_t W = w + 20 + 2 * kBorder, H = h + 20 + 2 * kBorder;

        // Placement.
        int64_t pos = 0, tailX = 0;
        if (y - H - 8 > 0)
            pos = ChartHelpTag::TailBottom;
        else if (y + H + 8 < ControlHeight())
            pos = ChartHelpTag::TailTop;
        if (pos != 0) {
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
        auto picture = g.NewPicture(W, H + kTailH - 2);
        if (!picture)
            return;
        tag.Buffer = std::move(picture);
        if (pos != 0) {
            const bool below = pos >= ChartHelpTag::TailBottom; // bubble above the point
            const int64_t bufH = tag.Buffer->Height();
            const int64_t yb = below ? 0 : bufH - H;
            const int64_t ty = below ? H - 1 : 0;
            const int64_t low = pos & 3;
            const int64_t tx = low == 0                         ? (W - kTailW) / 2
                               : low == ChartHelpTag::TailRight ? W - kTailW - 3
                                                                : 3;
            Graphics &b = tag.Buffer->GetGraphics();
            b.ForeColor = BorderColor;
            b.FillRect(0, double(yb), double(W), double(H));
            const auto tail = tailShape(double(tx), double(ty), below);
            if (!BackgroundColor.empty()) {
                b.ForeColor = BackgroundColor[0];
                fillRoundRect(b, kBorder, double(yb + kBorder), double(W - 2 * kBorder),
                              double(H - 2 * kBorder), kRadius - 1);
                b.FillPolygon(tail);
            }
            b.ForeColor = BorderColor;
            b.DrawLine(tail[0], tail[1], tail[4], tail[5]);
            b.DrawLine(tail[4], tail[5], tail[2], tail[3]);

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
                        vx += int64_t(c->StringWidth(l.Title));
                    }
                    c->ForeColor = valueColour;
                    c->DrawString(l.Value, double(vx), double(y0));
                    y0 += int64_t(lineH);
                }
            }

            // Mask: the rounded bubble and its tail show, the rest is clear.
            Graphics &m = tag.Buffer->Mask();
            m.ForeColor = kWhite;
            m.FillRect(0, 0, double(W), double(bufH));
            m.ForeColor = kBlack;
            fillRoundRect(m, 0, double(yb), double(W), double(H), kRadius);
            m.FillPolygon(tail);
        }
    }
    const int64_t pos = tag.TailPosition;
    if (pos == 0)
        return;
    const int64_t top = pos >= ChartHelpTag::TailBottom ? y - tag.Buffer->Height() : y;
    g.DrawPicture(*tag.Buffer, double(x - tag.TailX), double(top));
}
