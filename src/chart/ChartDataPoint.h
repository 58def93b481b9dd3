#pragma once
// One data point as the chart hands it out: its serie, index, label and
// value, with a highlight colour and a selection flag.
#include <cstdint>
#include <memory>
#include <string>

#include "chart/ChartColor.h"
#include "chart/ChartSerie.h"

class ChartDataPoint
{
  public:
    ChartDataPoint() = default;
    ChartDataPoint(std::shared_ptr<ChartSerie> serie, int64_t index, const std::string &label,
                   float value);
    virtual ~ChartDataPoint() = default;

    std::string Label;
    float Value = 0;
    std::shared_ptr<ChartSerie> Serie;
    int64_t Index = 0;
    ChartColor FillColor = kChartNoColor;
    bool Selected = false;

    // 0 when both points have equal series (by total), index and label
    // (letter case ignored), -1 otherwise; 1 against none.
    virtual int64_t Operator_Compare(const ChartDataPoint *other) const;
};
