/*
 * Builds a chart data point and compares two for equality; the result tells equal from unequal but
 * gives no sort order.
 */
#include "chart/ChartDataPoint.h"

#include "platform/text.h"

ChartDataPoint::ChartDataPoint(std::shared_ptr<ChartSerie> serie, int64_t index,
                               const std::string &label, float value)
    : Label(label), Value(value), Serie(std::move(serie)), Index(index)
{}

int64_t ChartDataPoint::Operator_Compare(const ChartDataPoint *other) const
{
    if (!other)
        return 1;
    // A point without a serie matches only another without one.
    bool sameSerie = other->Serie ? other->Serie->Operator_compare(Serie.get()) == 0 : !Serie;
    if (sameSerie && other->Index == Index && platform::EqualsCI(other->Label, Label))
        return 0;
    return -1;
}
