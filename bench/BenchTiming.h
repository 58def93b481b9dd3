#pragma once
// Timing shared by the benchmarks.
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

namespace bench {

// Wall seconds of the fastest of three runs: other work on the machine slows
// a run, never speeds it up.
inline double BestOfThree(const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The fastest of three runs of each of two jobs, run in turn, so that a change
// of the machine's load touches both alike.
inline std::pair<double, double> BestOfThreeInTurn(const std::function<void()> &a,
                                                   const std::function<void()> &b)
{
    auto once = [](const std::function<void()> &run) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::pair<double, double> best{1e300, 1e300};
    for (int i = 0; i < 3; ++i) {
        best.first = std::min(best.first, once(a));
        best.second = std::min(best.second, once(b));
    }
    return best;
}

} // namespace bench
