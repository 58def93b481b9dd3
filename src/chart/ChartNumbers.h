#pragma once
// Conversions the recalculation, the statistics and the paint use where a
// paint must not fail: none raises, no quotient has a divisor of 0, and a
// double too large for single precision becomes an infinity instead of
// undefined behaviour.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/ChartValue.h"

namespace chartnum {

// The value as a number; a list or an object, which has none, is NaN.
inline double NumberOf(const platform::ChartValue &v)
{
    using K = platform::ChartValue::Kind;
    const K k = v.GetKind();
    if (k == K::List || k == K::Object)
        return std::numeric_limits<double>::quiet_NaN();
    return v.ToDouble();
}

// Beyond this many seconds from 1904 (some 300,000 years) a number is no date.
constexpr double kDateSecondsLimit = 1e13;

// The value as a date; a number too far from 1904 to be one gives none.
inline std::optional<platform::Date> DateOf(const platform::ChartValue &v)
{
    if (v.IsNumber() && !(std::fabs(v.ToDouble()) <= kDateSecondsLimit))
        return std::nullopt;
    return v.ToDate();
}

// A double rounded to single precision; beyond its range an infinity.
inline float ToSingle(double v)
{
    constexpr double kMax = double(std::numeric_limits<float>::max());
    if (v > kMax)
        return std::numeric_limits<float>::infinity();
    if (v < -kMax)
        return -std::numeric_limits<float>::infinity();
    return float(v);
}

// A pixel count truncated toward zero; NaN is 0 and the ends saturate.
inline int64_t Pixels(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.0e18)
        return int64_t(9000000000000000000);
    if (v <= -9.0e18)
        return -int64_t(9000000000000000000);
    return int64_t(v);
}

// The integer quotient truncated toward zero; 0 for a divisor of 0.
inline int64_t Div(int64_t a, int64_t b)
{
    return b == 0 ? 0 : a / b;
}

// No loop of the axes or the background draws more marks than this,
// whatever the scale says.
constexpr int64_t kMaxMarks = 10000;

// A finite stand-in: NaN is 0, the infinities the largest doubles.
inline double Finite(double v)
{
    if (std::isnan(v))
        return 0;
    if (std::isinf(v))
        return v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    return v;
}

} // namespace chartnum
