// The chart drawn off screen: in full at the control's size for saving, or
// its data alone into a caller's picture; and the key of a cached render.
#include <cmath>
#include <cstring>

#include "chart/ChartCore.h"
#include "platform/errors.h"

using platform::Graphics;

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
    if (kind / 100 != 9 && kind / 100 != 10)
        PlotByType(g, g, kind, true, false);
    restore.run();
}

namespace {

// FNV-1a over the bytes of plain values.
struct KeyHash
{
    uint64_t h = 1469598103934665603ull;
    void bytes(const void *p, size_t n)
    {
        const auto *c = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    template <class T> void add(const T &v) { bytes(&v, sizeof v); }
    void add(const std::string &s)
    {
        add(s.size());
        bytes(s.data(), s.size());
    }
    void add(const platform::ChartValue &v)
    {
        add(int(v.GetKind()));
        if (v.IsNull())
            return;
        double d = 0;
        try {
            d = v.ToDouble();
        } catch (...) {
        }
        add(d);
        if (v.GetKind() == platform::ChartValue::Kind::Text)
            add(v.ToText());
    }
};

void addLabel(KeyHash &k, const ChartLabel *l)
{
    k.add(l != nullptr);
    if (!l)
        return;
    k.add(l->TextFont());
    k.add(l->TextSize());
    k.add(l->TextColor);
    k.add(l->Format);
}

} // namespace

uint64_t ChartCore::RenderKey() const
{
    if (!Plot || Freeze || AnimationInProgress || FullRefresh)
        return 0;
    KeyHash k;
    k.add(mRenderVersion);
    k.add(mControlWidth);
    k.add(mControlHeight);
    k.add(mType);
    k.add(Precision);
    k.add(Margin);
    k.add(Border);
    k.add(BorderColor);
    k.add(BackgroundType);
    k.add(int64_t(LegendPosition));
    k.add(Title);
    k.add(Continuous);
    k.add(CrossesBetweenTickMarks);
    k.add(DoubleYAxe);
    k.add(DoughnutRadius);
    k.add(PieRadarAngle);
    k.add(ShowRangeSelector);
    for (ChartColor c : BackgroundColor)
        k.add(c);
    addLabel(k, Legend.get());
    addLabel(k, DataLabel.get());
    k.add(Plot->FillType);
    k.add(Plot->FillColor);
    k.add(Plot->Transparency);
    for (ChartColor c : Plot->GradientColor)
        k.add(c);
    for (const auto &a : Axes) {
        k.add(a != nullptr);
        if (!a)
            continue;
        k.add(a->MinimumScale());
        k.add(a->MaximumScale());
        k.add(a->MajorUnit());
        k.add(a->LogarithmicScale);
        k.add(a->Visible);
        k.add(a->ForeColor);
        k.add(a->Label.size());
        addLabel(k, a->LabelStyle.get());
    }
    k.add(Labels.size());
    for (const auto &l : Labels)
        k.add(l);
    for (const auto *list : {&Series, &MarkSeries}) {
        k.add(list->size());
        for (const auto &s : *list) {
            k.add(s != nullptr);
            if (!s)
                continue;
            k.add(s->Title);
            k.add(s->FillColor);
            k.add(s->LineWeight);
            k.add(s->Transparency);
            k.add(s->SecondaryAxis);
            k.add(s->FillType);
            k.add(s->BorderWidth);
            k.add(s->MarkerType);
            k.add(s->MarkerSize);
            k.add(s->Type);
            k.add(s->MarkLine);
            k.add(s->Values.size());
            for (const auto &v : s->Values)
                k.add(v);
            k.add(s->X.size());
            for (const auto &v : s->X)
                k.add(v);
        }
    }
    k.add(Marks.size());
    k.add(HighlightPoints.size());
    for (const auto &p : HighlightPoints)
        if (p) {
            k.add(p->Index);
            k.add(p->FillColor);
        }
    return k.h == 0 ? 1 : k.h;
}
