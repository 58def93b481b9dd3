// The range selector: a grey miniature of the first serie in a strip below
// the plot, kept as a picture from paint to paint, and the plot itself as
// step areas. The strip lies outside the plot rectangle, so this plot gets
// the control's whole graphics and clips the plot itself.
#include <memory>

#include "chart/ChartCore.h"

using platform::Graphics;

namespace {

// FNV-1a over the bytes of each value: cheap enough to run on every paint
// over every value the miniature shows.
struct KeyHash
{
    uint64_t h = 14695981039346656037ull;
    void bytes(const void *p, size_t n)
    {
        const auto *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void add(double v) { bytes(&v, sizeof v); }
    void add(int64_t v) { bytes(&v, sizeof v); }
};

} // namespace

uint64_t ChartCore::rangeKey(int64_t width, int64_t height)
{
    KeyHash k;
    k.add(Type());
    k.add(width);
    k.add(height);
    k.add(int64_t(Labels.size()));
    k.add(int64_t(CrossesBetweenTickMarks));
    if (!Axes.empty() && Axes[0])
        k.add(Axes[0]->UnitWidth);
    if (Axes.size() > 1 && Axes[1])
        k.add(Axes[1]->MaximumScale());
    if (Plot)
        k.add(Plot->Width);
    if (Series.empty() || !Series[0])
        return k.h;
    const ChartSerie &s = *Series[0];
    k.add(int64_t(s.FillColor));
    k.add(s.Transparency);
    k.add(int64_t(s.Values.size()));
    for (int64_t j = 0; j < int64_t(Labels.size()); ++j) {
        bool missing = false;
        const double v = GetValue(j, 0, missing, false, false);
        k.add(missing ? int64_t(1) : int64_t(0));
        k.add(missing ? 0.0 : v);
    }
    return k.h;
}

void ChartCore::PlotTrend(Graphics &g)
{
    if (!Plot)
        return;
    auto plot =
        g.Clip(double(Plot->Left), double(Plot->Top), double(Plot->Width), double(Plot->Height));
    // 700 and the other codes of the family draw nothing; a strip of no
    // serie would show nothing either.
    if (Type() != 701 || !plot || Series.empty() || !Series[0])
        return;
    const int64_t left = Plot->Left, top = Plot->Top + Plot->Height + 5;
    const int64_t width = Plot->Width, height = RangeSelectorHeight;
    // The strip is drawn anew whenever what it shows changed, not only when
    // the control's size did: an old miniature of other data would mislead.
    const uint64_t key = rangeKey(width, height);
    if (RangeBuffer &&
        (key != mRangeKey || RangeBuffer->Width() != width || RangeBuffer->Height() != height))
        RangeBuffer.reset();
    if (!RangeBuffer) {
        std::unique_ptr<platform::GraphicsPicture> strip = g.NewPicture(width, height);
        if (strip) {
            RangeBuffer = std::move(strip);
            mRangeKey = key;
            PlotArea(RangeBuffer->GetGraphics(), 0, true);
        }
    }
    if (RangeBuffer)
        g.DrawPicture(*RangeBuffer, double(left), double(top));
    PlotArea(*plot, -1, false);
}
