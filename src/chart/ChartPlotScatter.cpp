// The scatter plot: one marker per visited value, x from the category
// axis' entry of the same index and y on the value axis; a picture-filled
// serie opens the owner's picture through a mask in the markers' shape.
// Every visited index leaves an entry in mPts for the mouse, nil where no
// marker stands.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/text.h"

using platform::Graphics;

namespace {

constexpr auto &I = platform::GraphicsPixel;

} // namespace

void ChartCore::PlotScatter(Graphics &g, int64_t serie)
{
    if (Axes.size() < 2 || !Axes[0] || !Axes[1])
        return;
    const ChartAxis &ax = *Axes[0];
    const ChartAxis &ay = *Axes[1];
    int64_t from = 0, to = int64_t(Series.size()) - 1;
    if (serie >= 0) {
        if (serie > to)
            return;
        from = to = serie;
    }
    const double sx = ax.UnitWidth / double(ax.MajorUnit());
    const double sy = ay.UnitWidth / double(ay.MajorUnit());
    const bool positiveMinimum = ay.MinimumScale() > 0;
    const double base = double(BaseDrawY);
    const int64_t step = std::max<int64_t>(1, Precision);
    // The x of an entry as the recalculation ranged it: dates by their
    // seconds.
    const bool dates = platform::EqualsCI(ax.LabelType(), "Date");
    auto xOf = [&](const platform::ChartValue &v) -> double {
        if (dates) {
            const auto d = chartnum::DateOf(v);
            return d ? d->TotalSeconds() : std::nan("");
        }
        return chartnum::NumberOf(v);
    };

    for (int64_t i = from; i <= to; ++i) {
        const auto &sp = Series[size_t(i)];
        if (!sp || sp->MarkLine)
            continue;
        ChartSerie &s = *sp;
        const int64_t n = int64_t(s.Values.size()) - 1;
        s.mPts.clear();
        if (n < 0)
            continue;
        std::unique_ptr<platform::GraphicsPicture> pic;
        Graphics *surface = &g;
        if (s.FillType == 3) {
            // A handler that leaves no picture gets no markers.
            pic = MaskedFillPicture(g, sp);
            surface = pic ? &pic->Mask() : nullptr;
        } else {
            g.ForeColor = s.FillColor;
        }
        if (surface) {
            surface->PenWidth = double(s.LineWeight);
            surface->PenHeight = double(s.LineWeight);
        }
        const auto &labels = ax.Label;
        const int64_t visits = n / step + 1;
        s.mPts.reserve(size_t(visits));
        for (int64_t k = 0; k < visits; ++k) {
            const int64_t j = k * step;
            bool missing = false;
            const double v = GetValue(j, i, missing, false, false);
            // A value without an x entry has no place on the plot.
            const double x =
                !missing && j < int64_t(labels.size()) ? xOf(labels[size_t(j)]) : std::nan("");
            if (missing || !std::isfinite(x)) {
                s.mPts.push_back(ChartXY{0, 0, true});
                continue;
            }
            const int64_t px = I(std::round((x - ax.MinimumScale()) * sx));
            const int64_t py = positiveMinimum ? I(base - std::round((v - ay.MinimumScale()) * sy))
                                               : I(base - std::round(v * sy));
            s.mPts.push_back(ChartXY{px, py, false});
            if (surface)
                DrawMarker(*surface, s, px, py, false, false, kChartNoColor);
        }
        if (pic && surface)
            g.DrawPicture(*pic, 0, 0);
    }
}
