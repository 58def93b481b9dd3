// Depth order of the 3-D pie's walls by their angle keys.
#include <gtest/gtest.h>

#include <vector>

#include "chart/ChartDepthOrder.h"

namespace {

TEST(ChartDepthOrder, KeyArraysAndTheirWalls)
{
    const double halfPi = 1.5707963267948966;
    struct Case
    {
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {{}, {}},
        {{0.4}, {0.4}},
        {{0.1, 0.05}, {0.05, 0.1}},
        {{0.2, 0.1, 0.3}, {0.1, 0.2, 0.3}},
        {{1.0, 2.0, 5.0}, {5.0, 2.0, 1.0}},
        {{5.0, 6.0, 1.0}, {5.0, 6.0, 1.0}},
        {{6.0, 5.0, 1.0}, {6.0, 5.0, 1.0}},
        {{5.5, 2.0, 6.0, 0.3}, {5.5, 6.0, 2.0, 0.3}},
        {{0.1, halfPi, 0.05}, {0.05, halfPi, 0.1}},
    };
    for (const auto &c : cases) {
        std::vector<double> keys = c.in;
        // Each wall carries its key, so it must stay beside it.
        std::vector<double> walls = c.in;
        chart::OrderFXA(walls, keys);
        EXPECT_EQ(keys, c.out);
        EXPECT_EQ(walls, keys);
    }
}

} // namespace
