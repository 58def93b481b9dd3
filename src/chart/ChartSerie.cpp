/*
 * Fills a serie with values and works out figures from them. The append methods and Init set
 * needsCalc, and Calc clears it after refreshing the cached extremes and total. Operator_compare
 * runs Calc on both sides when needed, while Average, SumSquared and SumXY walk Values afresh and
 * ignore the cache.
 */
#include "chart/ChartSerie.h"

#include <limits>

#include "platform/errors.h"

using platform::ChartList;
using platform::ChartValue;

void ChartSerie::Calc()
{
    if (!needsCalc)
        return;
    minValue = 4294967296.0;
    maxValue = -4294967296.0;
    minValueIndex = -1;
    maxValueIndex = -1;
    TotalValue = 0;
    for (size_t i = 0; i < Values.size(); ++i) {
        if (Values[i].IsNull())
            continue;
        // A list or an object has no number: it counts as no value.
        const auto kind = Values[i].GetKind();
        if (kind == ChartValue::Kind::List || kind == ChartValue::Kind::Object)
            continue;
        const double v = Values[i].ToDouble();
        TotalValue += v;
        // The strict comparisons keep the first of equal extremes: for 3, 1, 1 the minimum's index
        // is 1.
        if (v < minValue) {
            minValue = v;
            minValueIndex = int64_t(i);
        }
        if (v > maxValue) {
            maxValue = v;
            maxValueIndex = int64_t(i);
        }
    }
    // An empty serie reports extremes of 0, with both indexes left at -1.
    if (Values.empty()) {
        minValue = 0;
        maxValue = 0;
    }
    needsCalc = false;
}

void ChartSerie::append(const ChartValue &value, bool int64AsInteger)
{
    // Set before the argument is examined, so even a value that is no list forces a recalculation.
    needsCalc = true;
    const ChartList *list = value.AsList();
    if (!list)
        return;
    using K = ChartValue::Kind;
    // The flag is the only difference between SetData and SetValues2: with it, 64-bit integers
    // stay integers; without it they become doubles, which are exact only up to 2^53.
    if (list->element == K::Int32 || (int64AsInteger && list->element == K::Int64)) {
        for (const auto &e : list->items)
            Values.emplace_back(e.GetKind() == K::Int32 ? int64_t(e.AsInt32()) : e.AsInt64());
        return;
    }
    // Numbers of any kind convert; a list holding anything else is refused
    // before a value is appended.
    for (const auto &e : list->items)
        if (!e.IsNumber())
            throw platform::IllegalCastException("Type mismatch");
    for (const auto &e : list->items)
        Values.emplace_back(e.ToDouble());
}

void ChartSerie::SetData(const ChartValue &value)
{
    append(value, true);
}

void ChartSerie::SetValues2(const ChartValue &value)
{
    append(value, false);
}

void ChartSerie::Init()
{
    Values.clear();
    minValue = 0;
    maxValue = 0;
    // The indexes and TotalValue keep their former numbers until the next Calc.
    needsCalc = true;
}

std::shared_ptr<ChartSerie> ChartSerie::Clone() const
{
    auto c = std::make_shared<ChartSerie>();
    c->BorderWidth = BorderWidth;
    c->FillColor = FillColor;
    c->FillType = FillType;
    c->LineWeight = LineWeight;
    if (MarkerPicture)
        c->MarkerPicture = MarkerPicture->Clone();
    c->MarkerSize = MarkerSize;
    c->maxValue = maxValue;
    c->minValue = minValue;
    c->needsCalc = needsCalc;
    c->SecondaryAxis = SecondaryAxis;
    c->Title = Title;
    c->Transparency = Transparency;
    c->Values = Values;
    return c;
}

double ChartSerie::Average() const
{
    double sum = 0;
    int64_t n = 0;
    for (const auto &v : Values)
        if (!v.IsNull()) {
            sum += v.ToDouble();
            ++n;
        }
    if (n == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return sum / double(n);
}

double ChartSerie::SumSquared() const
{
    double sum = 0;
    for (const auto &v : Values)
        if (!v.IsNull()) {
            double d = v.ToDouble();
            sum += d * d;
        }
    return sum;
}

double ChartSerie::SumXY(const std::vector<double> &x) const
{
    double sum = 0;
    for (size_t i = 0; i < Values.size(); ++i) {
        if (Values[i].IsNull())
            continue;
        // Tested after the null check, so x may be shorter than Values when the excess entries are
        // null. Values 2, null, 3 with x 1, 5, 4 give 2 + 12 = 14.
        if (i >= x.size())
            throw platform::OutOfBoundsException();
        sum += Values[i].ToDouble() * x[i];
    }
    return sum;
}

int64_t ChartSerie::Operator_compare(ChartSerie *other)
{
    if (!other)
        return 1;
    if (other->needsCalc)
        other->Calc();
    if (needsCalc)
        Calc();
    double a = TotalValue, b = other->TotalValue;
    if (a == b)
        return 0;
    if (a > b)
        return 1;
    if (a < b)
        return -1;
    // Reached only when a total is NaN, as all three comparisons are then false.
    return 0;
}
