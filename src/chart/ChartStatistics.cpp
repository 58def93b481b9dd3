// Statistics the chart's owner lays over a chart: a least-squares trend line,
// a moving average, the correlation with the category axis and marks on the
// extremes. The fits use only the points where both x and y are present,
// with centred sums, so they agree with a careful independent computation.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/text.h"

using chartnum::NumberOf;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A compensated running sum (Neumaier).
struct Sum
{
    double s = 0, comp = 0;
    void add(double v)
    {
        const double t = s + v;
        comp += std::fabs(s) >= std::fabs(v) ? (s - t) + v : (v - t) + s;
        s = t;
    }
    double value() const { return s + comp; }
};

struct Pairs
{
    std::vector<double> x, y;
};

// The (x, y) pairs of a serie against the category labels: x the label's
// number, y the serie's value, where both are present.
template <typename XOf> Pairs pairsOf(const ChartSerie &s, const ChartAxis &axis, XOf xOf)
{
    Pairs p;
    const size_t n = std::min(axis.Label.size(), s.Values.size());
    for (size_t i = 0; i < n; ++i) {
        if (s.Values[i].IsNull())
            continue;
        const double y = NumberOf(s.Values[i]), x = xOf(axis.Label[i], i);
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        p.x.push_back(x);
        p.y.push_back(y);
    }
    return p;
}

double mean(const std::vector<double> &v)
{
    Sum s;
    for (double d : v)
        s.add(d);
    return s.value() / double(v.size());
}

// Sum of (a - ma)(b - mb).
double centred(const std::vector<double> &a, double ma, const std::vector<double> &b, double mb)
{
    Sum s;
    for (size_t i = 0; i < a.size(); ++i)
        s.add((a[i] - ma) * (b[i] - mb));
    return s.value();
}

// The trend line's x of a label: its number when its text is numeric, else
// its position.
double trendX(const platform::ChartValue &label, size_t i)
{
    const std::string text = label.ToText();
    return platform::IsNumericText(text) ? platform::Val(text) : double(i);
}

// The correlation's x of a label: the leading number of its text, 0 if none.
double correlationX(const platform::ChartValue &label, size_t)
{
    return platform::Val(label.ToText());
}

std::shared_ptr<ChartSerie> derivedSerie(const std::vector<std::shared_ptr<ChartSerie>> &series)
{
    auto d = std::make_shared<ChartSerie>();
    d->FillColor = series.empty() ? kChartNoColor : series[0]->FillColor;
    d->Type = 200;
    d->MarkerType = 0;
    d->LineWeight = 2;
    d->MarkLine = true;
    return d;
}

} // namespace

Pair ChartCore::TrendLine(int64_t serie, bool flag)
{
    (void)flag;
    if (serie < 0 || serie >= int64_t(Series.size()) || Axes.empty() || !Axes[0])
        return {kNaN, kNaN};
    const Pairs p = pairsOf(*Series[size_t(serie)], *Axes[0], trendX);
    if (p.x.size() < 2)
        return {kNaN, kNaN};
    const double mx = mean(p.x), my = mean(p.y);
    const double sxx = centred(p.x, mx, p.x, mx);
    if (!(sxx > 0) || !std::isfinite(sxx))
        return {kNaN, kNaN};
    const double slope = centred(p.x, mx, p.y, my) / sxx;
    const double intercept = my - slope * mx;
    if (!std::isfinite(slope) || !std::isfinite(intercept))
        return {kNaN, kNaN};
    const auto [first, last] = std::minmax_element(p.x.begin(), p.x.end());
    auto line = derivedSerie(Series);
    line->Values = {slope * *first + intercept, slope * *last + intercept};
    line->X = {*first, *last};
    MarkSeries.push_back(line);
    Redisplay();
    return {slope, intercept};
}

void ChartCore::MovingAverage(int64_t serie, int64_t period)
{
    if (period < 1 || serie < 0 || serie >= int64_t(Series.size()))
        return;
    const auto &values = Series[size_t(serie)]->Values;
    auto average = derivedSerie(Series);
    average->Values.reserve(values.size());
    auto at = [&](size_t i) { return values[i].IsNull() ? 0.0 : NumberOf(values[i]); };
    // A running window sum, summed afresh once per period so that large
    // values leaving the window leave no rounding behind.
    const size_t p = size_t(period);
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i < p) {
            sum += at(i);
            average->Values.emplace_back();
            continue;
        }
        if ((i - p) % p == 0) {
            Sum exact;
            for (size_t j = i + 1 - p; j <= i; ++j)
                exact.add(at(j));
            sum = exact.value();
        } else {
            sum += at(i) - at(i - p);
        }
        average->Values.emplace_back(sum / double(period));
    }
    MarkSeries.push_back(average);
    Redisplay();
}

double ChartCore::Correlation()
{
    if (Series.empty() || Axes.empty() || !Axes[0])
        return kNaN;
    const Pairs p = pairsOf(*Series[0], *Axes[0], correlationX);
    if (p.x.size() < 2)
        return kNaN;
    const double mx = mean(p.x), my = mean(p.y);
    const double sxx = centred(p.x, mx, p.x, mx), syy = centred(p.y, my, p.y, my);
    if (!(sxx > 0) || !(syy > 0))
        return kNaN;
    const double r = centred(p.x, mx, p.y, my) / (std::sqrt(sxx) * std::sqrt(syy));
    return std::isfinite(r) ? std::clamp(r, -1.0, 1.0) : kNaN;
}

void ChartCore::highlight(ChartColor colour, int64_t serie, bool largest)
{
    if (serie < -1 || serie >= int64_t(Series.size()))
        return;
    const size_t from = serie == -1 ? 0 : size_t(serie);
    const size_t to = serie == -1 ? Series.size() : size_t(serie) + 1;
    for (size_t i = from; i < to; ++i) {
        const auto &s = Series[i];
        s->Calc();
        auto point = std::make_shared<ChartDataPoint>(
            s, largest ? s->maxValueIndex : s->minValueIndex, "",
            chartnum::ToSingle(largest ? s->maxValue : s->minValue));
        point->FillColor = colour;
        HighlightPoints.push_back(point);
    }
    Redisplay();
}

void ChartCore::HighlightMinValue(ChartColor colour, int64_t serie)
{
    highlight(colour, serie, false);
}

void ChartCore::HighlightMaxValue(ChartColor colour, int64_t serie)
{
    highlight(colour, serie, true);
}
