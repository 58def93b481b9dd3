#pragma once
// The easing curves of the chart's animations.
#include <cstdint>

class ChartAnimate
{
  public:
    // The value at time t of a change from b by c over duration d: kind 0
    // linear, 1 to 30 the In, Out and InOut forms of Quad, Cubic, Quart,
    // Quint, Sine, Expo, Circ, Elastic, Back and Bounce; any other kind 0.
    // A duration of 0 has ended: b + c.
    static double getEaseValue(int64_t kind, double t, double b, double c, double d);
};
