#pragma once
// The style of a line: an axis line, grid lines, the base of a mark line.
#include <cstdint>

#include "chart/ChartColor.h"

class ChartLine
{
  public:
    // Width 1, style 3, black, visible.
    ChartLine();
    // The given colour, width and style; the line starts invisible.
    ChartLine(ChartColor colour, int64_t width, int64_t fillType);
    virtual ~ChartLine() = default;

    int64_t Width = 0;
    int64_t FillType = 0;
    ChartColor FillColor = 0x000000;
    bool Visible = false;
};
