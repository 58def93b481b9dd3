// The pie family: flat pie, doughnut (801) and the 3-D pie (810). Each serie
// is one slice of its first value; the slices leave their centre, start and
// sweep on the series and the diameter in Plot->Radius for the click
// selection. Every double meets an integer through the saturating helper.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartAngles.h"
#include "chart/ChartAnimate.h"
#include "chart/ChartCore.h"
#include "chart/ChartDepthOrder.h"
#include "chart/ChartNumbers.h"

using platform::ArcShape;
using platform::FigureShape;
using platform::Graphics;
using platform::GraphicsPicture;

namespace {

using chartnum::Pixels;

// Draws a round chart by walking the slices with a running angle that begins at PieRadarAngle and
// adds up to one full turn. PlotPie lays out the ellipse and gathers values and total; for code
// 810 it then lets ExtrudePie paint bases and walls, which must come before the top faces that
// cover them. With a background the slices are composed in a masked picture, otherwise they go
// straight on g and the gaps are painted white. Both methods share the per-slice values and start
// angles, indexed like Series.
int64_t Round(double v)
{
    return Pixels(std::round(v));
}

// How far the 3-D pie stands below its top face.
constexpr int64_t kDepth = 20;

// Builds a borderless sector, with angles in radians, around a centre that the caller still has to
// set in X and Y; w and h are full axes, not radii.
ArcShape sector(double start, double sweep, ChartColor colour, double w, double h)
{
    ArcShape s;
    s.StartAngle = start;
    s.ArcAngle = sweep;
    s.FillColor = colour;
    s.Border = 0;
    s.BorderWidth = 0;
    s.Width = w;
    s.Height = h;
    s.Segments = 10000;
    s.Scale = 1.0;
    return s;
}

// The rim point of the ellipse at angle a.
double rimX(int64_t cx, double a, int64_t D)
{
    return double(cx) + std::cos(a) * double(D) / 2;
}
double rimY(int64_t cy, double a, int64_t H)
{
    return double(cy) + std::sin(a) * double(H) / 2;
}

} // namespace

void ChartCore::OrderFXA(std::vector<FigureShape> &shapes, std::vector<double> &angles) const
{
    chart::OrderFXA(shapes, angles);
}

// The diameter and the slice data on the series are written before the first early return, so a
// pie with nothing to show leaves no slices of an earlier paint behind for the click selection.
void ChartCore::PlotPie(Graphics &g)
{
    const int64_t type = Type();
    const int64_t gw = g.Width(), gh = g.Height();

    // Layout.
    const int64_t cx = gw / 2;
    int64_t textH = 0, labelW = 0;
    if (DataLabel) {
        g.TextSize = DataLabel->TextSize();
        g.TextFont = DataLabel->TextFont();
        textH = Pixels(g.TextHeight());
        labelW = DataLabel->maxWidth;
    }
    // Label room is kept on both sides: a 400 by 300 context with labels 40 wide and 15 high
    // leaves min(320, 270), and D becomes (270 - 30) * 0.95 = 228.
    const double avail = std::min(double(gw) - 2 * double(labelW), double(gh) - 2 * double(textH));
    int64_t D = Pixels((avail - 30) * 0.95);
    if (AnimationInProgress) {
        // Type 0 grows the pie evenly, so at 50 percent a D of 228 becomes 114; the other types
        // send the percentage through an easing curve first.
        if (AnimationType == 0) {
            D = Pixels(double(D) * double(AnimationPercent) / 100.0);
        } else {
            const double e =
                ChartAnimate::getEaseValue(AnimationType, double(AnimationPercent), 0, 100, 100);
            D = Pixels(double(D) * e / 100);
        }
    }
    int64_t H, cy;
    if (type == 810) {
        // The 3-D face is flattened to four fifths: D 200 gives H 160, and a centre 96 pixels
        // below the label room leaves 16 pixels above the ellipse.
        H = Pixels(double(D) * 0.8);
        cy = Pixels(double(textH) + double(H) * 0.6);
    } else {
        H = D;
        cy = Pixels(double(textH) + double(D) / 2);
    }
    if (Plot)
        Plot->Radius = D;
    // A hole below 0 (a negative or too small radius) shows nothing.
    const int64_t hole = std::max<int64_t>(
        0, DoughnutRadius < 1.0 ? Pixels(double(D) * DoughnutRadius / 2)
                                : Pixels(std::min(DoughnutRadius, double(D / 2 - 10))));
    const double start = wrapto2PI(PieRadarAngle);

    // Values: a slice without a positive value is empty, with its centre and
    // a sweep of 0 so that no click can find it.
    const size_t count = Series.size();
    std::vector<double> values(count, 0.0), starts(count, 0.0);
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        ChartSerie *s = Series[i].get();
        if (!s)
            continue;
        s->mPts.resize(1);
        s->mStartAngles.resize(1);
        s->mArcAngles.resize(1);
        s->mPts[0] = ChartXY{cx, cy, false};
        s->mStartAngles[0] = start;
        s->mArcAngles[0] = 0;
        bool missing = false;
        const double v = GetValue(0, int64_t(i), missing, true, false);
        if (!missing && std::isfinite(v) && v > 0) {
            values[i] = v;
            total += v;
        }
    }
    // Fits the flags to the serie count and keeps those already set; the loops below index them by
    // slice without a check.
    SelectedSlice.resize(count, false);
    // Written as a negation so that a NaN total ends here too; past this line total can be divided
    // by.
    if (!(total > 0) || !std::isfinite(total) || D <= 0)
        return;

    // Target: off-screen the slices are composed in a picture whose mask
    // lets the background show through the gaps and the hole.
    const bool offscreen = BackgroundType > 0;
    std::unique_ptr<GraphicsPicture> P;
    if (offscreen) {
        P = g.NewPicture(gw, gh);
        if (!P)
            return;
    }
    Graphics &target = offscreen ? P->GetGraphics() : g;

    // The 3-D base and walls lie below the top faces; off-screen they go on
    // g itself, as the mask admits only the top ellipse.
    if (type == 810)
        ExtrudePie(g, cx, cy, D, H, start, values, total, starts);

    struct Label
    {
        size_t serie;
        double value;
        float radius;
        double angle;
    };
    std::vector<Label> labels;
    const bool drawLabels = !AnimationInProgress && DataLabel;
    const int64_t transparency = Series.empty() || !Series[0] ? 0 : Series[0]->Transparency;

    double a = start;
    for (size_t i = 0; i < count; ++i) {
        // Set for empty slices as well, because the loops that draw the separating lines run over
        // every entry.
        starts[i] = a;
        const double v = values[i];
        ChartSerie *s = Series[i].get();
        if (v == 0 || !s) {
            if (s) {
                s->mPts[0] = ChartXY{cx, cy, false};
                s->mStartAngles[0] = a;
                s->mArcAngles[0] = 0;
            }
            continue;
        }
        // Values 1, 1 and 2 sweep a quarter, a quarter and half a turn.
        const double sweep = chart::kTwoPi * v / total;
        const ChartColor colour = AlphaColor(s->FillColor, transparency, false);
        double mid;
        const bool selected = SelectedSlice[i];
        // A slice that holds the whole total is drawn as an oval and stays at the centre even when
        // selected.
        if (v == total) {
            target.ForeColor = colour;
            target.FillOval(double(cx) - double(D) / 2, double(cy) - double(H) / 2, double(D),
                            double(H));
            s->mPts[0] = ChartXY{cx, cy, false};
            s->mStartAngles[0] = a;
            s->mArcAngles[0] = sweep;
            mid = a + sweep / 2;
        } else {
            ArcShape shape = sector(a, sweep, colour, double(D), double(H));
            mid = a + sweep / 2;
            if (selected) {
                // A selected slice moves out along its middle angle by a twentieth of the
                // diameter, 10 pixels across for D 200 at angle 0; mPts then keeps the moved
                // centre.
                shape.X = double(cx) + std::cos(mid) * double(D) * 0.05;
                shape.Y = double(cy) + std::sin(mid) * double(H) * 0.05;
            } else {
                shape.X = double(cx);
                shape.Y = double(cy);
            }
            s->mPts[0] = ChartXY{Pixels(shape.X), Pixels(shape.Y), false};
            s->mStartAngles[0] = a;
            s->mArcAngles[0] = sweep;
            if (s->FillType == 3) {
                // The owner's picture shows only where the mask has the sector.
                auto Q = target.NewPicture(gw, gh);
                if (Q) {
                    shape.FillColor = 0x000000;
                    Graphics &m = Q->Mask();
                    m.ForeColor = 0xFFFFFF;
                    AntialiasedGraphics::AAG_FillAll(m);
                    m.DrawObject(shape, 0, 0);
                    bool show = true;
                    if (HandlesGetFillPicture()) {
                        auto fill = std::make_shared<platform::Picture>(gw, gh);
                        RaiseGetFillPicture(fill, Series[i], 0, "", Pixels(shape.X),
                                            Pixels(shape.Y));
                        if (fill)
                            Q->GetGraphics().DrawImage(*fill, 0, 0);
                        else
                            show = false;
                    }
                    if (show)
                        target.DrawPicture(*Q, 0, 0);
                }
            } else {
                target.DrawObject(shape, 0, 0);
            }
        }
        if (drawLabels) {
            const float r = selected ? float(double(H) * 1.09 / 2) : float(double(H) / 2);
            if (offscreen)
                labels.push_back({i, v, r, mid});
            else
                DrawDataLabelPie(target, *s, v, cx, cy, r, mid, false);
        }
        a = a + sweep;
    }

    if (offscreen) {
        // The order matters: white closes the whole mask, the black oval opens the pie, and the
        // white lines and hole then close the gaps inside it.
        Graphics &m = P->Mask();
        m.ForeColor = 0xFFFFFF;
        AntialiasedGraphics::AAG_FillAll(m);
        m.ForeColor = 0x000000;
        AntialiasedGraphics::AAG_FillOvalA(m, cx, cy, double(D), double(H), 1);
        m.ForeColor = 0xFFFFFF;
        for (size_t i = 0; i < count; ++i)
            m.DrawLine(double(cx), double(cy), rimX(cx, starts[i], D), rimY(cy, starts[i], H));
        if (type == 801)
            AntialiasedGraphics::AAG_FillOvalA(m, cx, cy, double(2 * hole), double(2 * hole), 1);
        g.DrawPicture(*P, 0, 0);
        // Labels lie partly outside the pie's ellipse, so they go on g.
        for (const Label &l : labels)
            DrawDataLabelPie(g, *Series[l.serie], l.value, cx, cy, l.radius, l.angle, false);
        return;
    }

    g.ForeColor = 0xFFFFFF;
    // A DoughnutRadius below 1 is a share of the pie's radius; from 1 on it is in pixels, capped
    // 10 short of the rim. With D 200, 0.6 gives a hole radius of 60 and 95 gives 90.
    if (type == 801)
        g.FillOval(double(cx - hole), double(cy - hole), double(2 * hole), double(2 * hole));
    for (size_t i = 0; i < count; ++i) {
        const ChartSerie *s = Series[i].get();
        if (type == 801 && SelectedSlice[i] && s && values[i] > 0) {
            // A moved slice takes its piece of the hole along: a white wedge around the moved
            // centre, 0.05 radians wider on each side so that no sliver of colour stays at its
            // edges.
            ArcShape wedge = sector(s->mStartAngles[0] - 0.05, s->mArcAngles[0] + 0.1, 0xFFFFFF,
                                    double(2 * hole), double(2 * hole));
            wedge.X = double(s->mPts[0].X);
            wedge.Y = double(s->mPts[0].Y);
            g.DrawObject(wedge, 0, 0);
        }
        if (type != 810)
            g.DrawLine(double(cx), double(cy), rimX(cx, starts[i], D), rimY(cy, starts[i], H));
    }
}

// Paints the bases in serie order and then the walls in the order OrderFXA leaves them. The total
// is a divisor and must be above 0, which PlotPie checks before the call. The angles written to
// starts are wrapped; PlotPie replaces them with its own running angles while drawing the top
// faces.
void ChartCore::ExtrudePie(Graphics &target, int64_t cx, int64_t cy, int64_t D, int64_t H,
                           double start, const std::vector<double> &values, double total,
                           std::vector<double> &starts)
{
    const int64_t transparency = Series.empty() || !Series[0] ? 0 : Series[0]->Transparency;
    std::vector<FigureShape> walls;
    std::vector<double> keys;
    walls.reserve(2 * values.size());
    keys.reserve(2 * values.size());
    double b = start;
    // A wall is the upright strip from centre to rim at one angle, Y being the centre of the base.
    // With D 200, H 160, centre (200, 120) and angle 0 its corners are (200, 100), (300, 100),
    // (300, 120) and (200, 120).
    auto wall = [&](double X, double Y, double angle, ChartColor colour) {
        const int64_t px = Round(X + std::cos(angle) * double(D) / 2);
        const int64_t py = Round(Y - double(kDepth) + std::sin(angle) * double(H) / 2);
        FigureShape f;
        f.AddLine(float(X), float(Y - double(kDepth)), float(px), float(py));
        f.AddLine(float(px), float(py), float(px), float(py + kDepth));
        f.AddLine(float(px), float(py + kDepth), float(X), float(Y));
        f.FillColor = colour;
        return f;
    };
    for (size_t i = 0; i < values.size() && i < Series.size(); ++i) {
        ChartSerie *s = Series[i].get();
        const double sweep = chart::kTwoPi * values[i] / total;
        const ChartColor c = s ? AlphaColor(s->FillColor, transparency, false) : 0;
        // Darkens one colour byte to four fifths, 200 to 160, and shifts it back into place; the
        // top byte of the colour is not carried over.
        const auto dark = [](ChartColor v, int shift) {
            return ChartColor(Pixels(double((v >> shift) & 0xFF) * 0.8)) << shift;
        };
        const ChartColor baseColour = dark(c, 16) | dark(c, 8) | dark(c, 0);
        ArcShape base = sector(b, sweep, baseColour, double(D), double(H));
        starts[i] = b;
        // An empty slice keeps a base of no sweep and its two walls, which
        // stand at one angle: a thin strip where it faces the viewer.
        double X = double(cx), Y = double(cy + kDepth);
        if (i < SelectedSlice.size() && SelectedSlice[i]) {
            const double mid = b + sweep / 2;
            X = double(cx) + std::cos(mid) * double(D) * 0.05;
            Y = double(cy + kDepth) + std::sin(mid) * double(H) * 0.05;
        }
        base.X = X;
        base.Y = Y;
        // A passing value: PlotPie writes the slice's centre here again when it draws the top
        // faces.
        if (s && !s->mPts.empty())
            s->mPts[0] = ChartXY{Round(X + std::cos(b) * double(D) / 2),
                                 Round(Y + std::sin(b) * double(H) / 2), false};
        target.DrawObject(base, 0, 0);
        walls.push_back(wall(X, Y, b, baseColour));
        keys.push_back(b);
        b = wrapto2PI(b + sweep);
        walls.push_back(wall(X, Y, b, baseColour));
        // The end wall of one slice and the start wall of the next share an angle, and the small
        // step makes their keys differ. Two equal slices from angle 0 meet with the keys pi -
        // 0.00001 and pi.
        keys.push_back(b - 0.00001);
    }
    OrderFXA(walls, keys);
    for (const FigureShape &w : walls)
        target.DrawObject(w, 0, 0);
}
