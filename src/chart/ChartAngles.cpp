#include "chart/ChartAngles.h"

#include <cmath>

namespace chart {

namespace {
// Within this many turns the stepwise reduction runs as it stands.
constexpr double kNearTurns = 4096.0;
} // namespace

double WrapTo2Pi(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    if (std::fabs(a) > kNearTurns * kTwoPi)
        a = std::fmod(a, kTwoPi);
    while (kTwoPi < a)
        a = a - kTwoPi;
    while (a < 0)
        a = a + kTwoPi;
    return a;
}

} // namespace chart
