#include "analysis/Chisquare.h"

#include <cmath>
#include <limits>

namespace Chisquare {

namespace {

// log(exp(a) + exp(b)) without overflow.
double logAdd(double a, double b)
{
    if (a < b)
        std::swap(a, b);
    if (b == -std::numeric_limits<double>::infinity())
        return a;
    return a + std::log1p(std::exp(b - a));
}

// Q(s, x) for a whole s: e^-x times the first s terms of the series of e^x,
// summed in logs so no term underflows before the end.
double upperWhole(int64_t s, double x)
{
    const double lx = std::log(x);
    double logSum = -std::numeric_limits<double>::infinity();
    for (int64_t i = 0; i < s; ++i)
        logSum = logAdd(logSum, double(i) * lx - std::lgamma(double(i) + 1.0));
    return std::exp(logSum - x);
}

// log of x^s e^-x / Gamma(s), the common factor of the series and the fraction.
double logFactor(double s, double x)
{
    return s * std::log(x) - x - std::lgamma(s);
}

// P(s, x) by its series; used where x < s + 1, so Q = 1 - P keeps its digits.
double lowerSeries(double s, double x)
{
    double term = 1.0 / s, sum = term, a = s;
    for (int i = 0; i < 10000; ++i) {
        a += 1.0;
        term *= x / a;
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-17)
            break;
    }
    return sum * std::exp(logFactor(s, x));
}

// Q(s, x) by its continued fraction (modified Lentz), for x >= s + 1.
double upperFraction(double s, double x)
{
    constexpr double tiny = 1e-300;
    double b = x + 1.0 - s, c = 1.0 / tiny, d = 1.0 / b, h = d;
    for (int i = 1; i < 10000; ++i) {
        const double an = -i * (i - s);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-16)
            break;
    }
    return std::exp(std::log(h) + logFactor(s, x));
}

} // namespace

double Pvalue(int64_t degrees, double statistic)
{
    if (!(statistic >= 0) || degrees <= 0)
        return 0;
    const double x = statistic * 0.5;
    if (degrees == 2)
        return std::exp(-x);
    if (x == 0)
        return 1;
    if (std::isinf(x))
        return 0;
    if (degrees % 2 == 0)
        return upperWhole(degrees / 2, x);
    const double s = double(degrees) * 0.5;
    if (x < s + 1.0)
        return 1.0 - lowerSeries(s, x);
    return upperFraction(s, x);
}

double igf(double s, double z)
{
    if (z < 0)
        return 0;
    const double sc = (1.0 / s) * std::pow(z, s) * std::exp(-z);
    double sum = 1, nom = 1, denom = 1;
    for (int i = 0; i < 201; ++i) {
        nom *= z;
        s += 1;
        denom *= s;
        sum += nom / denom;
    }
    return sum * sc;
}

double gamma(double n)
{
    const double sc = std::pow(n + 15, n + 0.5) * std::exp(-(n + 15)) / n;
    double zk = n;
    double sum = 2.5066282746310007, f = 1;
    for (int k = 1; k <= 15; ++k) {
        zk += 1;
        const double ck = std::pow(15.0 - k, k - 0.5) * std::exp(15.0 - k);
        sum += ck / f / zk;
        f *= -k;
    }
    return sum * sc;
}

bool bIsNumber(double value)
{
    return !std::isnan(value);
}

} // namespace Chisquare
