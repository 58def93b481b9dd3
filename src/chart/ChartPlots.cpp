// What the cartesian plots share: the row of a value on its axis (every
// value goes through ValueRow, so all plots stand where the value axis labels
// say), the mask grey of a transparency, the masked picture of a picture-painted
// serie, and the combination plot, which
// calls each plot for its own series. The plots have files of their own.
#include <algorithm>
#include <cmath>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"

using platform::Graphics;

ChartColor ChartCore::TransparencyPercentage(int64_t percentage) const
{
    const int64_t level = std::clamp<int64_t>(int64_t(double(percentage) / 100 * 255), 0, 255);
    return ChartColor(uint32_t(level) << 16 | uint32_t(level) << 8 | uint32_t(level));
}

std::unique_ptr<platform::GraphicsPicture>
ChartCore::MaskedFillPicture(Graphics &g, const std::shared_ptr<ChartSerie> &serie)
{
    auto pic = g.NewPicture(g.Width(), g.Height());
    if (pic && HandlesGetFillPicture()) {
        auto fill = std::make_shared<platform::Picture>(g.Width(), g.Height());
        RaiseGetFillPicture(fill, serie, -1, "", 0, 0);
        if (!fill)
            return nullptr;
        pic->GetGraphics().DrawImage(*fill, 0, 0);
    }
    if (pic) {
        Graphics &m = pic->Mask();
        m.ForeColor = 0xFFFFFF;
        AntialiasedGraphics::AAG_FillAll(m);
        m.ForeColor = 0x000000;
    }
    return pic;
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
