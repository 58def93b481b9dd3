#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace chart {

// Paint order of the 3-D pie's walls by their angle keys: the back-right
// quarter first, then the left half back to front, then the front-right
// quarter. A comb sort whose gap sequence fixes the order among the
// back-right walls, so it is kept exactly; walls move with their keys.
template <class Wall> void OrderFXA(std::vector<Wall> &walls, std::vector<double> &keys)
{
    constexpr double kHalfPi = 1.5707963267948966;
    constexpr double kThreeHalfPi = 4.71238898038469;
    const size_t n = keys.size();
    size_t gap = n;
    bool swapped = false;
    while (gap > 1 || swapped) {
        if (gap > 1)
            gap = size_t(double(gap) / 1.3);
        if (gap < 1)
            gap = 1;
        swapped = false;
        for (size_t i = 0; i + gap < n; ++i) {
            const double a = keys[i];
            const double b = keys[i + gap];
            const bool exchange = (a < kHalfPi && (b < a || b > kThreeHalfPi || b > kHalfPi)) ||
                                  (kHalfPi < a && a < kThreeHalfPi && a < b);
            if (exchange) {
                std::swap(keys[i], keys[i + gap]);
                std::swap(walls.at(i), walls.at(i + gap));
                swapped = true;
            }
        }
    }
}

} // namespace chart
