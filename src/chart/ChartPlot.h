#pragma once
// The plot rectangle of a chart and its fill. The layout pass writes the
// rectangle before every paint.
#include <cstdint>
#include <vector>

#include "chart/ChartColor.h"
#include "platform/graphics.h"

class ChartPlot
{
  public:
    virtual ~ChartPlot() = default;
    // Fills the plot rectangle on the control's graphics by FillType (1 a
    // plain colour), through a grey mask when Transparency is above 0.
    virtual void Draw(platform::Graphics &g);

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
