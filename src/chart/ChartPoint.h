#pragma once
// Where a data point was drawn, with the index of its serie; the mouse
// handling finds the nearest point among these.
#include <cstdint>
#include <optional>

#include "chart/ChartXY.h"

class ChartPoint
{
  public:
    std::optional<ChartXY> Point;
    int64_t Serie = 0;
};
