#pragma once
// The plot rectangle of a chart and its fill. The layout pass writes the
// rectangle before every paint.
#include <cstdint>
#include <vector>

#include "chart/ChartColor.h"

class ChartPlot
{
  public:
    int64_t FillType = 0;
    int64_t Transparency = 0;
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Width = 0;
    int64_t Height = 0;
    ChartColor FillColor = 0xFFFFFF;
    std::vector<ChartColor> GradientColor;
    int64_t Radius = 0;
};
