// The curves are written operation by operation in the order the values
// must come out in: the chart library is built without fused multiply-add,
// so the results are the same bits on every machine.
#include "chart/ChartAnimate.h"

#include <cmath>

namespace {

// Kept as constants rounded to double, so every curve computes from the same bits.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kBack = 1.70158;

double pow2(double x)
{
    return std::pow(2.0, x);
}

// Amplitude and phase shift of the elastic curves for period P.
void elastic(double a, double c, double P, double &A, double &s)
{
    // An amplitude below the size of the change would push c / a outside the range of asin, and 0
    // would divide by zero. Both fall back to the change itself with a quarter-period shift, as
    // does any negative amplitude, so -1 and 0 work equally well as "no amplitude given".
    if (a == 0 || a < std::fabs(c)) {
        A = c;
        s = P / 4;
    } else {
        A = a;
        // The shift makes A * sin(s * 2pi / P) equal c, which joins the swing to the curve's end
        // value. With a = 2c and c positive, asin(0.5) is pi / 6 and s is P / 12.
        s = (P / kTwoPi) * std::asin(c / a);
    }
}

} // namespace

// As in all the curves, t is the elapsed time, b the start value, c the total change (not the end
// value) and d the duration. Nothing clamps t, and d must not be 0 here; getEaseValue catches that
// case before calling.
double ChartAnimate::linearTween(double t, double b, double c, double d)
{
    return c * t / d + b;
}

double ChartAnimate::easeInQuad(double t, double b, double c, double d)
{
    const double u = t / d;
    return c * u * u + b;
}

double ChartAnimate::easeOutQuad(double t, double b, double c, double d)
{
    const double u = t / d;
    return -c * u * (u - 2) + b;
}

double ChartAnimate::easeInOutQuad(double t, double b, double c, double d)
{
    // Measured in half durations, u runs from 0 to 2 and the halves meet at u = 1, where both
    // formulas give c / 2 + b.
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * u * u + b;
    return -c / 2 * ((u - 1) * (u - 3) - 1) + b;
}

double ChartAnimate::easeInCubic(double t, double b, double c, double d)
{
    const double u = t / d;
    return c * u * u * u + b;
}

double ChartAnimate::easeOutCubic(double t, double b, double c, double d)
{
    const double u = t / d - 1;
    return c * (u * u * u + 1) + b;
}

double ChartAnimate::easeInOutCubic(double t, double b, double c, double d)
{
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * u * u * u + b;
    // Shifted so that v runs from -1 to 0 over the second half; at -1 the next line gives c / 2 *
    // (-1 + 2), the value the first half ends on.
    const double v = u - 2;
    return c / 2 * (v * v * v + 2) + b;
}

double ChartAnimate::easeInQuart(double t, double b, double c, double d)
{
    const double u = t / d;
    return c * u * u * u * u + b;
}

double ChartAnimate::easeOutQuart(double t, double b, double c, double d)
{
    const double u = t / d - 1;
    // The even power loses the sign of u, so the minus in front does the turning: at half time u
    // is -0.5 and the result is -c * (0.0625 - 1), or 0.9375c above b.
    return -c * (u * u * u * u - 1) + b;
}

double ChartAnimate::easeInOutQuart(double t, double b, double c, double d)
{
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * u * u * u * u + b;
    const double v = u - 2;
    return -c / 2 * (v * v * v * v - 2) + b;
}

double ChartAnimate::easeInQuint(double t, double b, double c, double d)
{
    const double u = t / d;
    return c * u * u * u * u * u + b;
}

double ChartAnimate::easeOutQuint(double t, double b, double c, double d)
{
    const double u = t / d - 1;
    return c * (u * u * u * u * u + 1) + b;
}

double ChartAnimate::easeInOutQuint(double t, double b, double c, double d)
{
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * u * u * u * u * u + b;
    const double v = u - 2;
    return c / 2 * (v * v * v * v * v + 2) + b;
}

double ChartAnimate::easeInSine(double t, double b, double c, double d)
{
    return -c * std::cos(t / d * kHalfPi) + c + b;
}

double ChartAnimate::easeOutSine(double t, double b, double c, double d)
{
    return c * std::sin(t / d * kHalfPi) + b;
}

double ChartAnimate::easeInOutSine(double t, double b, double c, double d)
{
    return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

double ChartAnimate::easeInExpo(double t, double b, double c, double d)
{
    // The power never reaches zero: at t = 0 the formula would give b + c / 1024, so the exact
    // start is returned instead.
    if (t == 0)
        return b;
    return c * pow2(10 * (t / d - 1)) + b;
}

double ChartAnimate::easeOutExpo(double t, double b, double c, double d)
{
    // Without this the curve would stop c / 1024 short of its end value.
    if (t == d)
        return b + c;
    return c * (-pow2(-10 * t / d) + 1) + b;
}

double ChartAnimate::easeInOutExpo(double t, double b, double c, double d)
{
    if (t == 0)
        return b;
    if (t == d)
        return b + c;
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * pow2(10 * (u - 1)) + b;
    return c / 2 * (-pow2(-10 * (u - 1)) + 2) + b;
}

double ChartAnimate::easeInCirc(double t, double b, double c, double d)
{
    // The root needs u between -1 and 1; a time past the duration gives NaN.
    const double u = t / d;
    return -c * (std::sqrt(1 - u * u) - 1) + b;
}

double ChartAnimate::easeOutCirc(double t, double b, double c, double d)
{
    const double u = t / d - 1;
    return c * std::sqrt(1 - u * u) + b;
}

double ChartAnimate::easeInOutCirc(double t, double b, double c, double d)
{
    const double u = t / (d / 2);
    if (u < 1)
        return -c / 2 * (std::sqrt(1 - u * u) - 1) + b;
    const double v = u - 2;
    return c / 2 * (std::sqrt(1 - v * v) + 1) + b;
}

double ChartAnimate::easeInElastic(double t, double b, double c, double d, double a, double p)
{
    if (t == 0)
        return b;
    const double u = t / d;
    if (u == 1)
        return b + c;
    // The marker for the default period is -1 here, but 0 in the other two elastic curves.
    const double P = p == -1 ? d * 0.3 : p;
    double A, s;
    elastic(a, c, P, A, s);
    const double w = u - 1;
    return -(A * pow2(10 * w) * std::sin((w * d - s) * kTwoPi / P)) + b;
}

double ChartAnimate::easeOutElastic(double t, double b, double c, double d, double a, double p)
{
    if (t == 0)
        return b;
    const double u = t / d;
    if (u == 1)
        return b + c;
    const double P = p == 0 ? d * 0.3 : p;
    double A, s;
    elastic(a, c, P, A, s);
    return A * pow2(-10 * u) * std::sin((u * d - s) * kTwoPi / P) + c + b;
}

double ChartAnimate::easeInOutElastic(double t, double b, double c, double d, double a, double p)
{
    if (t == 0)
        return b;
    const double u = t / (d / 2);
    if (u == 2)
        return b + c;
    const double P = p == 0 ? d * 0.45 : p;
    double A, s;
    elastic(a, c, P, A, s);
    const double w = u - 1;
    // Both halves share this phase. At the middle w is 0 and, with the default amplitude, the sine
    // is -1, so each half gives c / 2 + b.
    const double q = (w * d - s) * kTwoPi / P;
    if (u < 1)
        return -0.5 * (A * pow2(10 * w) * std::sin(q)) + b;
    return A * pow2(-10 * w) * std::sin(q) * 0.5 + c + b;
}

double ChartAnimate::easeInBack(double t, double b, double c, double d, double s)
{
    // With the default factor the curve first dips about a tenth of c below the start, lowest near
    // u = 0.42, and crosses the start value again near u = 0.63.
    const double S = s == -1 ? kBack : s;
    const double u = t / d;
    return c * u * u * ((S + 1) * u - S) + b;
}

double ChartAnimate::easeOutBack(double t, double b, double c, double d, double s)
{
    const double S = s == -1 ? kBack : s;
    const double u = t / d - 1;
    return c * (u * u * ((S + 1) * u + S) + 1) + b;
}

double ChartAnimate::easeInOutBack(double t, double b, double c, double d, double s)
{
    const double S = s == -1 ? kBack : s;
    // Each half covers only c / 2, so the factor is enlarged to keep the dip and the overshoot at
    // about a tenth of the whole change.
    const double S2 = S * 1.525;
    const double u = t / (d / 2);
    if (u < 1)
        return c / 2 * (u * u * ((S2 + 1) * u - S2)) + b;
    const double v = u - 2;
    return c / 2 * (v * v * ((S2 + 1) * v + S2) + 2) + b;
}

double ChartAnimate::easeOutBounce(double t, double b, double c, double d)
{
    const double u = t / d;
    // 7.5625 is 2.75 squared, so this parabola reaches exactly c at u = 1 / 2.75. The later arcs
    // are the same parabola moved sideways and raised so that they too start and end at c: the
    // second has 0.25 + 0.75 at both ends.
    if (u < 1 / 2.75)
        return c * (7.5625 * u * u) + b;
    if (u < 2 / 2.75) {
        const double v = u - 1.5 / 2.75;
        return c * (7.5625 * v * v + 0.75) + b;
    }
    if (u < 2.5 / 2.75) {
        const double v = u - 2.25 / 2.75;
        return c * (7.5625 * v * v + 0.9375) + b;
    }
    const double v = u - 2.625 / 2.75;
    return c * (7.5625 * v * v + 0.984375) + b;
}

double ChartAnimate::easeInBounce(double t, double b, double c, double d)
{
    // The outward bounce run backwards in time and subtracted from the full change; its start is
    // passed as 0 so that b is added only once.
    return c - easeOutBounce(d - t, 0, c, d) + b;
}

double ChartAnimate::easeInOutBounce(double t, double b, double c, double d)
{
    if (t < d / 2)
        return easeInBounce(t * 2, 0, c, d) * 0.5 + b;
    return easeOutBounce(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

double ChartAnimate::getEaseValue(int64_t kind, double t, double b, double c, double d)
{
    using F = double (*)(double, double, double, double);
    // The position in this table is the kind number, 0 to 21, so reordering or inserting entries
    // changes which curve a caller gets.
    static constexpr F kPlain[] = {
        linearTween,    easeInQuad,  easeOutQuad,  easeInOutQuad,  easeInCubic, easeOutCubic,
        easeInOutCubic, easeInQuart, easeOutQuart, easeInOutQuart, easeInQuint, easeOutQuint,
        easeInOutQuint, easeInSine,  easeOutSine,  easeInOutSine,  easeInExpo,  easeOutExpo,
        easeInOutExpo,  easeInCirc,  easeOutCirc,  easeInOutCirc,
    };
    // An unknown kind gives plain 0, not b, and is tested before the duration.
    if (kind < 0 || kind > 30)
        return 0.0;
    // Every curve would divide by the duration; one of 0 is over.
    if (d == 0)
        return b + c;
    if (kind < 22)
        return kPlain[kind](t, b, c, d);
    switch (kind) {
    case 22:
        return easeInElastic(t, b, c, d, -1, -1);
    case 23:
        return easeOutElastic(t, b, c, d, 0, 0);
    case 24:
        return easeInOutElastic(t, b, c, d, 0, 0);
    case 25:
        return easeInBack(t, b, c, d, -1);
    case 26:
        return easeOutBack(t, b, c, d, -1);
    case 27:
        return easeInOutBack(t, b, c, d, -1);
    case 28:
        return easeInBounce(t, b, c, d);
    case 29:
        return easeOutBounce(t, b, c, d);
    default:
        return easeInOutBounce(t, b, c, d);
    }
}
