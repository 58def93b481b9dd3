/*
 * Rates and sizes one tree-map row: Worst(s) tries a serie without changing the row, AddSerie
 * takes it in, and Worst(nullptr) records the final size.
 */
#include "chart/ChartTreemapRow.h"

#include <algorithm>
#include <cmath>

#include "chart/ChartNumbers.h"

float ChartTreemapRow::Worst(const ChartSerie *s)
{
    const double t0 = s ? total + s->TotalValue : total;
    const bool strip = AvailableW < AvailableH;
    const double length = double(strip ? AvailableW : AvailableH);
    const double across = double(strip ? AvailableH : AvailableW);
    // With 60 by 40 available, a GrandTotal of 24 and t0 of 12, the row is 12 / 24 * 60 = 30
    // thick; a value of 6 then gets 6 / 12 * 40 = 20 pixels, a ratio of 1.5.
    const int64_t thick = chartnum::Pixels(std::round(t0 / GrandTotal * across));
    float result = 0;
    auto measure = [&](double value) {
        const float e = chartnum::ToSingle(value / t0 * length);
        const double ratio =
            e <= float(thick) ? double(thick) / double(e) : double(e) / double(thick);
        result = chartnum::ToSingle(std::max(double(result), ratio));
    };
    for (const auto &r : Series)
        measure(r->TotalValue);
    if (s)
        measure(s->TotalValue);
    if (!s) {
        Vertical = !strip;
        Width = strip ? AvailableW : thick;
        Height = strip ? thick : AvailableH;
    }
    return result;
}

void ChartTreemapRow::AddSerie(const std::shared_ptr<ChartSerie> &serie)
{
    Series.push_back(serie);
    total += serie->TotalValue;
}
