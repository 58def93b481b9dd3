#pragma once
// Colour of the chart classes: &hRRGGBB in the low bytes and an alpha byte
// above them in which 0 means opaque. The value 1 (red 0, green 0, blue 1) is
// a sentinel where a member says so: no colour chosen yet.
#include <cstdint>

using ChartColor = uint32_t;

constexpr ChartColor kChartNoColor = 1;
