// The easing curves at the callers' arguments (t, 0, 100, 100): the value
// table, the exact ends with the two rounding residues of the Back curves,
// and the extra arguments of the Elastic and Back curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/ChartAnimate.h"

namespace {

using A = ChartAnimate;

TEST(ChartEasing, ValueTableAtQuarterSteps)
{
    struct Row
    {
        int64_t kind;
        double at25, at50, at75;
    };
    const std::vector<Row> rows = {
        {0, 25, 50, 75},
        {1, 6.25, 25, 56.25},
        {2, 43.75, 75, 93.75},
        {3, 12.5, 50, 87.5},
        {13, 7.612047, 29.289322, 61.731657},
        {16, 0.552427, 3.125, 17.67767},
        {17, 82.32233, 96.875, 99.447573},
        {19, 3.175416, 13.39746, 33.856217},
        {22, -0.552427, -1.5625, 8.838835},
        {23, 91.161165, 101.5625, 100.552427},
        {24, 1.196944, 50, 98.803056},
        {25, -6.413656, -8.76975, 18.259031},
        {26, 81.740969, 108.76975, 106.413656},
        {27, -9.968184, 50, 109.968184},
        {28, 2.734375, 23.4375, 52.734375},
        {29, 47.265625, 76.5625, 97.265625},
        {30, 11.71875, 50, 88.28125},
    };
    for (const Row &r : rows) {
        EXPECT_NEAR(A::getEaseValue(r.kind, 25, 0, 100, 100), r.at25, 5e-7) << r.kind;
        EXPECT_NEAR(A::getEaseValue(r.kind, 50, 0, 100, 100), r.at50, 5e-7) << r.kind;
        EXPECT_NEAR(A::getEaseValue(r.kind, 75, 0, 100, 100), r.at75, 5e-7) << r.kind;
    }
}

TEST(ChartEasing, ExactEndsAndTheBackResiduesToTheBit)
{
    for (int64_t kind = 0; kind <= 30; ++kind) {
        const double start = A::getEaseValue(kind, 0, 0, 100, 100);
        const double end = A::getEaseValue(kind, 100, 0, 100, 100);
        EXPECT_EQ(start, kind == 26 ? 2.220446049250313e-14 : 0.0) << kind;
        EXPECT_EQ(end, kind == 25 ? 99.99999999999997 : 100.0) << kind;
    }
    for (int64_t kind : {int64_t(-1), int64_t(31), int64_t(1000), INT64_MIN})
        for (double t : {0.0, 50.0, 100.0})
            EXPECT_EQ(A::getEaseValue(kind, t, 3, 100, 100), 0.0) << kind;
}

TEST(ChartEasing, NamedCurvesAndTheirExtraArguments)
{
    const double P = 100 * 0.3;
    // An amplitude above |c| is used, with the phase fitted to it.
    const double w = 0.5 - 1, s5 = P / 6.283185307179586 * std::asin(2.0 / 5);
    EXPECT_EQ(A::easeInElastic(50, 0, 2, 100, 5, -1),
              -(5 * std::pow(2.0, 10 * w) * std::sin((w * 100 - s5) * 6.283185307179586 / P)));
    // One below |c| falls back to c and a quarter period.
    EXPECT_EQ(A::easeInElastic(50, 0, 2, 100, 1, -1), A::easeInElastic(50, 0, 2, 100));
    // Each curve knows only its own absent period: -1 is a period for Out.
    EXPECT_NE(A::easeOutElastic(37, 0, 100, 100, 0, -1), A::easeOutElastic(37, 0, 100, 100));
    EXPECT_EQ(A::easeOutElastic(37, 0, 100, 100, 0, 30), A::easeOutElastic(37, 0, 100, 100));
    for (double t : {0.0, 13.0, 50.0, 100.0}) {
        EXPECT_EQ(A::easeInElastic(t, 4, 0, 100), 4) << t;
        EXPECT_EQ(A::easeOutElastic(t, 4, 0, 100), 4) << t;
        EXPECT_EQ(A::easeInOutElastic(t, 4, 0, 100), 4) << t;
    }
    EXPECT_EQ(A::easeInElastic(0, 7, 3, 100), 7);
    EXPECT_EQ(A::easeInOutElastic(100, 7, 3, 100), 10);
    // Back with no overshoot is the cubic; -1 stands for 1.70158.
    EXPECT_EQ(A::easeInBack(40, 0, 100, 100, 0), A::easeInCubic(40, 0, 100, 100));
    EXPECT_EQ(A::easeInBack(40, 0, 100, 100, -1), A::easeInBack(40, 0, 100, 100, 1.70158));
    // Half way the InOut bounce takes its second branch: c / 2 + b.
    EXPECT_EQ(A::easeInOutBounce(50, 1, 100, 100), 51);
    EXPECT_EQ(A::easeInExpo(0, 9, 100, 100), 9);
    EXPECT_EQ(A::easeOutExpo(100, 9, 100, 100), 109);
    EXPECT_EQ(A::linearTween(30, 1, 10, 100), 4);
    // The dispatcher hands the same bits as the curve itself.
    EXPECT_EQ(A::getEaseValue(24, 33, 0, 100, 100), A::easeInOutElastic(33, 0, 100, 100));
    EXPECT_EQ(A::getEaseValue(27, 33, 0, 100, 100), A::easeInOutBack(33, 0, 100, 100));
}

} // namespace
