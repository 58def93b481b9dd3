// The chart drawn off screen: in full at the control's size for saving, or
// its data alone into a caller's picture.
#include <cmath>

#include "chart/ChartCore.h"
#include "platform/errors.h"

using platform::Graphics;

// Integer division by 100 gives the family of a type code, so 412 is a bar chart. 203 and 204 must
// be tested before the 2xx family, which would draw them as plain lines. The result is false when
// no plot method was called, as for 10xx with treeMap off.
bool ChartCore::PlotByType(Graphics &g, Graphics &gc, int64_t t, bool trendOnWhole, bool treeMap)
{
    if (t == 500)
        PlotCombo(gc);
    else if (t / 100 == 1)
        PlotColumn(gc, -1, -1);
    else if (t == 203 || t == 204)
        PlotSpline(gc, -1);
    else if (t / 100 == 2)
        PlotLine(gc, -1, false);
    else if (t / 100 == 3)
        PlotArea(gc, -1, false);
    else if (t / 100 == 4)
        PlotBar(gc, -1);
    else if (t / 100 == 6)
        PlotScatter(gc, -1);
    else if (t / 100 == 7)
        PlotTrend(trendOnWhole ? g : gc);
    else if (t / 100 == 8)
        PlotPie(gc);
    else if (t / 100 == 9)
        PlotRadar(gc, -1, false);
    else if (t / 100 == 10 && treeMap)
        PlotTreeMap(gc, -1);
    else
        return false;
    return true;
}

void ChartCore::ExportInto(Graphics &g, int64_t width, int64_t height)
{
    // The picture shows the chart as it ends up, not an animation frame.
    struct Restore
    {
        bool &flag;
        bool was;
        // Runs on an exception as well, so a failed export can't leave the animation flag switched
        // off.
        ~Restore() { flag = was; }
    } restore{AnimationInProgress, AnimationInProgress};
    AnimationInProgress = false;
    ++mRenderVersion;
    MeasureLike(g);
    SetControlSize(width, height);
    LastSize = width * height;
    SetMetrics();
    HelpTagVisible = false;
    DrawBackground(g);
    if (Plot)
        Plot->Draw(g);
    DrawAxis(g);
    DrawLegend(g);
    if (Plot && Plot->Width > 0 && Plot->Height > 0) {
        const int64_t t = Type();
        auto gc = g.Clip(double(Plot->Left), double(Plot->Top),
                         double(Plot->Width + (t < 800 ? 5 : 0)), double(Plot->Height));
        if (gc) {
            PlotByType(g, *gc, t, true, true);
            const double precision = Precision == 0 ? 1.0 : double(Precision);
            for (const auto &p : HighlightPoints) {
                if (!p || !p->Serie)
                    continue;
                // Index 7 at precision 2 gives 3.5, which rounds to point 4. The range is tested
                // on the double because converting a negative or too large one to size_t is
                // undefined.
                const double q = std::round(double(p->Index) / precision);
                const auto &pts = p->Serie->mPts;
                if (!(q >= 0 && q < double(pts.size())) || pts[size_t(q)].Nil)
                    continue;
                const ChartXY pt = pts[size_t(q)];
                DrawMarker(*gc, *p->Serie, pt.X, pt.Y, false, true, p->FillColor);
            }
            DrawMark(*gc);
        }
    }
    // Drawn last and on g itself, so the frame lies over the rest and isn't held inside the plot's
    // clip.
    if (Border) {
        g.PenWidth = 1;
        g.PenHeight = 1;
        g.ForeColor = BorderColor;
        g.DrawRect(0, 0, double(g.Width()), double(g.Height()));
    }
}

void ChartCore::ExportGraph(platform::GraphicsPicture *picture, int64_t kind)
{
    if (!picture)
        throw platform::NilObjectException("ExportGraph: no picture");
    if (!Plot)
        throw platform::NilObjectException("ExportGraph: no plot");
    // True only if this call does the freezing; a chart that was already frozen stays so and only
    // gets its type back.
    const bool froze = !Freeze;
    Freeze = true;
    const int64_t formerType = Type();
    struct Restore
    {
        ChartCore &chart;
        bool froze;
        int64_t type;
        bool done = false;
        void run()
        {
            if (done)
                return;
            // Set before the work, so a throw from the explicit call isn't followed by a second
            // attempt in the destructor.
            done = true;
            chart.SetType(type);
            if (froze) {
                chart.SetMetrics();
                chart.Freeze = false;
                chart.Redisplay();
            }
        }
        ~Restore()
        {
            // An exception leaving a destructor ends the program, so errors stop here; the
            // explicit run() at the end lets them reach the caller.
            try {
                run();
            } catch (...) {
                if (froze)
                    chart.Freeze = false;
            }
        }
    } restore{*this, froze, formerType};
    ++mRenderVersion;
    MeasureLike(picture->GetGraphics());
    Plot->Width = picture->Width();
    Plot->Height = picture->Height();
    BaseDrawY = Plot->Height;
    if (kind == -1)
        kind = formerType;
    SetType(kind);
    Recalc(true);
    Graphics &g = picture->GetGraphics();
    // There is no clipped area here, so g serves as both arguments. Kinds 900 to 1099 plot
    // nothing.
    if (kind / 100 != 9 && kind / 100 != 10)
        PlotByType(g, g, kind, true, false);
    restore.run();
}
