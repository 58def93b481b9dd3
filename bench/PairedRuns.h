#pragma once
// Paired timing for the benchmarks of one run: a job and its floor in turn
// (A, B, A, B ...), the median of the per-pair ratios, so that a change of
// the machine's load touches both sides of a pair alike; and the resident
// memory of the process, its current size and its peak since a reset.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

struct Pairs
{
    double a = 0, b = 0; // median seconds of each side
    double ratio = 0;    // median of the pairs' a / b
};

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds of one call.
inline double Seconds(const std::function<void()> &run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// pairs runs of a then b, each timed by the function itself (it answers its
// seconds, so that set-up outside the measured part stays out).
inline Pairs PairedMedians(int pairs, const std::function<double()> &a,
                           const std::function<double()> &b)
{
    std::vector<double> as, bs, ratios;
    for (int i = 0; i < pairs; ++i) {
        const double x = a(), y = b();
        as.push_back(x);
        bs.push_back(y);
        ratios.push_back(y > 0 ? x / y : 0);
    }
    return {Median(as), Median(bs), Median(ratios)};
}

// The same for two jobs timed whole.
inline Pairs PairedRuns(int pairs, const std::function<void()> &a, const std::function<void()> &b)
{
    return PairedMedians(
        pairs, [&] { return Seconds(a); }, [&] { return Seconds(b); });
}

inline double StatusMB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0;
}

// Resident memory now, and the peak since the last ResetPeak.
inline double ResidentMB()
{
    return StatusMB("VmRSS");
}
inline double PeakMB()
{
    return StatusMB("VmHWM");
}
// Starts the peak afresh from the memory resident now.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace bench
