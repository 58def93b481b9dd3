#pragma once

// Angle reduction shared by the pie and radar plots; plain C++ so that the
// results are the same bits wherever the chart is built.

namespace chart {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// The angle reduced into 0 ... 2pi by whole turns taken off one at a time, so
// 2pi and 720 degrees stay 2pi. Far angles are first brought near the range
// with fmod, which keeps the loop short; NaN and the infinities give 0.
double WrapTo2Pi(double a);

} // namespace chart
