#pragma once
// Tail probabilities of the chi-square distribution, for the leading-digit test.
#include <cstdint>

namespace Chisquare {

// Probability that a chi-square variable with this many degrees of freedom
// exceeds the statistic: the upper regularized incomplete gamma function
// Q(degrees/2, statistic/2). 0 for negative arguments and for no degrees;
// never NaN, and tiny but positive for large statistics.
double Pvalue(int64_t degrees, double statistic);

// Lower incomplete gamma function by its power series (201 terms).
double igf(double s, double z);
// Gamma function by Spouge's approximation (a = 15).
double gamma(double n);
// False when the value is not a number.
bool bIsNumber(double value);

} // namespace Chisquare
