#pragma once
// A position in control or plot pixels.
#include <cstdint>

struct ChartXY
{
    int64_t X = 0;
    int64_t Y = 0;
    // A drawn position without a value (the line breaks there).
    bool Nil = false;
    bool operator==(const ChartXY &) const = default;
};
