// Start angle of pie and radar charts: degrees or radians reduced by whole
// turns, and the reduction ending for every input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ChartProbe.h"
#include "chart/ChartAngles.h"

namespace {

struct StartAngleCase
{
    double angle;
    bool isRadians;
    double stored;
};

TEST(ChartStartAngle, DegreesAndRadiansReduceByWholeTurns)
{
    const double twoPi = 6.283185307179586;
    const StartAngleCase cases[] = {
        {90, false, 1.5707963267948966},
        {-90, false, 4.71238898038469},
        {270, false, 4.71238898038469},
        {360, false, twoPi},
        {720, false, twoPi},
        {-360, false, 0.0},
        {450, false, 1.5707963267948966},
        {1.0, true, 1.0},
        {7.0, true, 7.0 - twoPi},
        {0.0, true, 0.0},
    };
    for (const auto &c : cases) {
        ChartProbe v;
        v.PieRadarAngle = -1;
        v.setPieRadarStartAngle(c.angle, c.isRadians);
        EXPECT_EQ(v.PieRadarAngle, c.stored) << c.angle << (c.isRadians ? " rad" : " deg");
    }
}

TEST(ChartStartAngle, WrapKeepsBothEndsOfTheRange)
{
    const double twoPi = 6.283185307179586;
    EXPECT_EQ(chart::WrapTo2Pi(twoPi), twoPi);
    EXPECT_EQ(chart::WrapTo2Pi(-twoPi), 0.0);
    EXPECT_EQ(chart::WrapTo2Pi(0.0), 0.0);
    // Writing the field directly stores the value as it stands.
    ChartProbe v;
    v.PieRadarAngle = 100.0;
    EXPECT_EQ(v.PieRadarAngle, 100.0);
    EXPECT_EQ(v.wrapto2PI(3 * twoPi + 0.5), chart::WrapTo2Pi(3 * twoPi + 0.5));
}

TEST(ChartStartAngle, WrapEndsForFarAndNonFiniteAngles)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(chart::WrapTo2Pi(inf), 0.0);
    EXPECT_EQ(chart::WrapTo2Pi(-inf), 0.0);
    EXPECT_EQ(chart::WrapTo2Pi(std::nan("")), 0.0);
    for (double a : {1e300, -1e300, 1e17, -1e17, 0x1p60, 1e9}) {
        const double r = chart::WrapTo2Pi(a);
        EXPECT_GE(r, 0.0) << a;
        EXPECT_LE(r, 6.283185307179586) << a;
    }
    // A thousand turns still reduce step by step, exactly as one by one.
    double stepwise = 1000.25 * 6.283185307179586;
    while (6.283185307179586 < stepwise)
        stepwise -= 6.283185307179586;
    EXPECT_EQ(chart::WrapTo2Pi(1000.25 * 6.283185307179586), stepwise);
    ChartProbe v;
    v.setPieRadarStartAngle(1e300, false);
    EXPECT_TRUE(std::isfinite(v.PieRadarAngle));
}

} // namespace
