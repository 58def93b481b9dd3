#include "chart/ChartAnimate.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double outBounce(double t, double b, double c, double d)
{
    t /= d;
    if (t < 1 / 2.75)
        return c * (7.5625 * t * t) + b;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return c * (7.5625 * t * t + .75) + b;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return c * (7.5625 * t * t + .9375) + b;
    }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + .984375) + b;
}

double inBounce(double t, double b, double c, double d)
{
    return c - outBounce(d - t, 0, c, d) + b;
}

// The phase shift of the elastic curves; a change of 0 has none to fit.
double elasticShift(double p, double a, double c)
{
    if (c == 0 || a < std::fabs(c))
        return p / 4;
    return p / (2 * kPi) * std::asin(c / a);
}

} // namespace

double ChartAnimate::getEaseValue(int64_t kind, double t, double b, double c, double d)
{
    if (kind < 0 || kind > 30)
        return 0;
    if (d == 0)
        return b + c;
    const double s = 1.70158;
    switch (kind) {
    case 0:
        return c * t / d + b;
    case 1: // Quad
        t /= d;
        return c * t * t + b;
    case 2:
        t /= d;
        return -c * t * (t - 2) + b;
    case 3:
        t /= d / 2;
        if (t < 1)
            return c / 2 * t * t + b;
        t -= 1;
        return -c / 2 * (t * (t - 2) - 1) + b;
    case 4: // Cubic
        t /= d;
        return c * t * t * t + b;
    case 5:
        t = t / d - 1;
        return c * (t * t * t + 1) + b;
    case 6:
        t /= d / 2;
        if (t < 1)
            return c / 2 * t * t * t + b;
        t -= 2;
        return c / 2 * (t * t * t + 2) + b;
    case 7: // Quart
        t /= d;
        return c * t * t * t * t + b;
    case 8:
        t = t / d - 1;
        return -c * (t * t * t * t - 1) + b;
    case 9:
        t /= d / 2;
        if (t < 1)
            return c / 2 * t * t * t * t + b;
        t -= 2;
        return -c / 2 * (t * t * t * t - 2) + b;
    case 10: // Quint
        t /= d;
        return c * t * t * t * t * t + b;
    case 11:
        t = t / d - 1;
        return c * (t * t * t * t * t + 1) + b;
    case 12:
        t /= d / 2;
        if (t < 1)
            return c / 2 * t * t * t * t * t + b;
        t -= 2;
        return c / 2 * (t * t * t * t * t + 2) + b;
    case 13: // Sine
        return -c * std::cos(t / d * (kPi / 2)) + c + b;
    case 14:
        return c * std::sin(t / d * (kPi / 2)) + b;
    case 15:
        return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
    case 16: // Expo
        return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b;
    case 17:
        return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
    case 18:
        if (t == 0)
            return b;
        if (t == d)
            return b + c;
        t /= d / 2;
        if (t < 1)
            return c / 2 * std::pow(2, 10 * (t - 1)) + b;
        t -= 1;
        return c / 2 * (-std::pow(2, -10 * t) + 2) + b;
    case 19: // Circ
        t /= d;
        return -c * (std::sqrt(1 - t * t) - 1) + b;
    case 20:
        t = t / d - 1;
        return c * std::sqrt(1 - t * t) + b;
    case 21:
        t /= d / 2;
        if (t < 1)
            return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
        t -= 2;
        return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
    case 22: { // Elastic
        if (t == 0)
            return b;
        t /= d;
        if (t == 1)
            return b + c;
        const double p = d * .3, a = c, sh = elasticShift(p, a, c);
        t -= 1;
        return -(a * std::pow(2, 10 * t) * std::sin((t * d - sh) * (2 * kPi) / p)) + b;
    }
    case 23: {
        if (t == 0)
            return b;
        t /= d;
        if (t == 1)
            return b + c;
        const double p = d * .3, a = c, sh = elasticShift(p, a, c);
        return a * std::pow(2, -10 * t) * std::sin((t * d - sh) * (2 * kPi) / p) + c + b;
    }
    case 24: {
        if (t == 0)
            return b;
        t /= d / 2;
        if (t == 2)
            return b + c;
        const double p = d * (.3 * 1.5), a = c, sh = elasticShift(p, a, c);
        t -= 1;
        if (t < 0)
            return -.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - sh) * (2 * kPi) / p)) + b;
        return a * std::pow(2, -10 * t) * std::sin((t * d - sh) * (2 * kPi) / p) * .5 + c + b;
    }
    case 25: // Back
        t /= d;
        return c * t * t * ((s + 1) * t - s) + b;
    case 26:
        t = t / d - 1;
        return c * (t * t * ((s + 1) * t + s) + 1) + b;
    case 27: {
        const double s2 = s * 1.525;
        t /= d / 2;
        if (t < 1)
            return c / 2 * (t * t * ((s2 + 1) * t - s2)) + b;
        t -= 2;
        return c / 2 * (t * t * ((s2 + 1) * t + s2) + 2) + b;
    }
    case 28: // Bounce
        return inBounce(t, b, c, d);
    case 29:
        return outBounce(t, b, c, d);
    default: // 30
        if (t < d / 2)
            return inBounce(t * 2, 0, c, d) * .5 + b;
        return outBounce(t * 2 - d, 0, c, d) * .5 + c * .5 + b;
    }
}
