#pragma once
// A position in control or plot pixels.
#include <cstdint>

struct ChartXY
{
    int64_t X = 0;
    int64_t Y = 0;
    bool operator==(const ChartXY &) const = default;
};
