// Where each point of a serie is drawn: its value on the value axis
// (GetValue) and its own x position (GetX). Called once per point on every
// paint, so both are cheap and neither raises: a point they cannot place
// comes back missing.
#include <cmath>

#include "chart/ChartAnimate.h"
#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"

using chartnum::NumberOf;

ChartSerie *ChartCore::serieAt(int64_t serie) const
{
    if (serie >= 0)
        return serie < int64_t(Series.size()) ? Series[size_t(serie)].get() : nullptr;
    if (serie <= -10) {
        const int64_t i = -serie - 10;
        return i < int64_t(MarkSeries.size()) ? MarkSeries[size_t(i)].get() : nullptr;
    }
    return nullptr;
}

double ChartCore::GetValue(int64_t index, int64_t serie, bool raw)
{
    bool missing = false;
    return GetValue(index, serie, missing, raw, false);
}

double ChartCore::GetValue(int64_t index, int64_t serie, bool &missing, bool raw, bool logarithmic)
{
    missing = true;
    const ChartSerie *s = serieAt(serie);
    if (!s || Axes.size() < 2 || !Axes[0] || !Axes[1])
        return 0;
    // A secondary serie before its axis exists is drawn on a linear scale.
    const bool isLog = s->SecondaryAxis ? Axes.size() > 2 && Axes[2] && Axes[2]->LogarithmicScale
                                        : Axes[1]->LogarithmicScale || logarithmic;
    missing = false;
    const int64_t t = Type();
    const bool stacked = t == 301 || t == 303 || t == 201 || t == 204;
    const auto &values = s->Values;
    // The value at a value index; past the end of the serie it is missing.
    auto valueAt = [&](int64_t i) {
        if (i < 0 || i >= int64_t(values.size()) || values[size_t(i)].IsNull()) {
            missing = true;
            return 0.0;
        }
        return NumberOf(values[size_t(i)]);
    };
    int64_t valueIndex = index;
    double value = 0;
    // On a continuous axis the point's label names its value; a label the
    // axis does not know gives -1, and then only label-less axes fall back
    // to the index itself.
    bool found = true;
    if (Continuous && (stacked || t / 100 != 6)) {
        if (index < 0 || index >= int64_t(Labels.size())) {
            missing = true;
            return 0;
        }
        ChartAxis &categories = *Axes[0];
        if (!categories.HasLabelMap())
            categories.Init(false);
        valueIndex = categories.LabelIndex(Labels[size_t(index)]);
        if (valueIndex < 0) {
            if (categories.LabelType().empty())
                valueIndex = index;
            else
                found = false;
        }
    }
    if (!found) {
        if (stacked)
            return 0;
        value = 0;
    } else {
        value = valueAt(valueIndex);
    }
    if (raw)
        return value;
    if (stacked && found && serie >= 0) {
        // The sign of the value itself decides the stack, as in Recalc.
        const bool up = value >= 0;
        for (int64_t k = serie - 1; k >= 0; --k) {
            const auto &lower = Series[size_t(k)]->Values;
            if (valueIndex < 0 || valueIndex >= int64_t(lower.size()))
                continue;
            const double v = NumberOf(lower[size_t(valueIndex)]);
            if (up ? v > 0 : v < 0)
                value += v;
        }
    }
    if (!AnimationHorizontal && AnimationInProgress && t < 800) {
        const double f =
            AnimationType != 0
                ? ChartAnimate::getEaseValue(AnimationType, double(AnimationPercent), 0, 100, 100) /
                      100
                : double(AnimationPercent) / 100;
        const ChartSerie *old = serie >= 0 && serie < int64_t(oldSeries.size())
                                    ? oldSeries[size_t(serie)].get()
                                    : nullptr;
        if (old && valueIndex >= 0 && valueIndex < int64_t(old->Values.size()))
            value = value * f + NumberOf(old->Values[size_t(valueIndex)]) * (1 - f);
        else
            value = value * f;
    }
    if (isLog) {
        // 0 and below have no logarithm: such a point is not drawn.
        if (!(value > 0))
            missing = true;
        value = std::log10(value);
    }
    if (!std::isfinite(value))
        missing = true;
    return value;
}

double ChartCore::GetX(int64_t index, int64_t serie, bool &missing)
{
    missing = true;
    const ChartSerie *s = serieAt(serie);
    if (!s || Axes.empty() || !Axes[0])
        return 0;
    // A logarithmic category axis is laid out in linear steps by Recalc, so
    // its points are placed the same way.
    const ChartAxis &categories = *Axes[0];
    if (index < 0 || index >= int64_t(s->X.size()) || s->X[size_t(index)].IsNull())
        return 0;
    const double x = NumberOf(s->X[size_t(index)]);
    const double offset = std::round((x - categories.MinimumScale()) * categories.UnitWidth);
    if (!std::isfinite(offset))
        return 0;
    missing = false;
    return offset;
}
