// The pie family painted on a real image: colours probed well inside the
// shapes, at positions worked out from the geometry the plot left behind.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <vector>

#include "PieProbe.h"
#include "platform_ui/QtGraphics.h"

namespace {

using V = platform::ChartValue;

constexpr QRgb kBackground = 0xFF808080;

QImage backdrop(int w = 400, int h = 300)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(kBackground);
    return img;
}

QRgb rgb(ChartColor c)
{
    return 0xFF000000u | (c & 0xFFFFFF);
}

// The pixel at a fraction of the radius along the middle of slice i.
QRgb alongSlice(const QImage &img, const ChartSerie &s, int64_t D, int64_t H, double fraction)
{
    const double mid = s.mStartAngles[0] + s.mArcAngles[0] / 2;
    const double x = double(s.mPts[0].X) + std::cos(mid) * fraction * double(D) / 2;
    const double y = double(s.mPts[0].Y) + std::sin(mid) * fraction * double(H) / 2;
    return img.pixel(int(std::floor(x)), int(std::floor(y)));
}

TEST(ChartPieRender, SliceColoursHoleAndBackgroundDirectAndOffscreen)
{
    const std::vector<ChartColor> colours = {0x3366CC, 0xDC3912, 0x109618};
    for (int64_t type : {800, 801}) {
        for (int64_t background : {0, 1}) {
            auto p = PieProbe::Make(type);
            p->BackgroundType = background;
            p->DoughnutRadius = 0.4;
            for (size_t i = 0; i < colours.size(); ++i)
                p->Add({V(double(i + 1))}, colours[i]);
            QImage img = backdrop();
            {
                QtGraphics g(img);
                p->PlotPie(g);
            }
            const int64_t D = p->Plot->Radius;
            ASSERT_EQ(D, 256);
            for (size_t i = 0; i < colours.size(); ++i)
                EXPECT_EQ(alongSlice(img, *p->Series[i], D, D, 0.75), rgb(colours[i]))
                    << type << "/" << background << " slice " << i;
            // Outside the pie the plot is untouched.
            EXPECT_EQ(img.pixel(20, 280), kBackground);
            EXPECT_EQ(img.pixel(200 + 128 + 10, 128), kBackground);
            // The hole: white drawn directly, the background through it off-screen.
            if (type == 801) {
                EXPECT_EQ(img.pixel(200, 128), background ? kBackground : 0xFFFFFFFF) << background;
            }
        }
    }
}

TEST(ChartPieRender, ThreeDBaseDarkenedBelowTheTopFaceInBothModes)
{
    for (int64_t background : {0, 1}) {
        auto p = PieProbe::Make(810);
        p->BackgroundType = background;
        p->Add({V(1.0)}, 0x3366CC);
        p->Add({V(1.0)}, 0xDC3912);
        QImage img = backdrop();
        {
            QtGraphics g(img);
            p->PlotPie(g);
        }
        // Top face: centre 122, 102 down; the base reaches 20 further.
        EXPECT_EQ(img.pixel(200, 122 + 102 + 10), 0xFF2851A3u) << background;
        EXPECT_EQ(img.pixel(200, 122 + 60), rgb(0x3366CC)) << background;
        EXPECT_EQ(img.pixel(200, 122 - 60), rgb(0xDC3912)) << background;
        EXPECT_EQ(img.pixel(200, 122 + 102 + 30), kBackground) << background;
    }
}

TEST(ChartPieRender, PictureFillOnlyInsideItsSector)
{
    for (int64_t background : {0, 1}) {
        auto p = PieProbe::Make(800);
        p->BackgroundType = background;
        p->handler = true;
        p->fillArgb = 0xFFFF0000;
        p->Add({V(1.0)}, 0x3366CC).FillType = 3;
        p->Add({V(3.0)}, 0x109618);
        QImage img = backdrop();
        {
            QtGraphics g(img);
            p->PlotPie(g);
        }
        ASSERT_EQ(p->raised.size(), 1u);
        EXPECT_EQ(alongSlice(img, *p->Series[0], 256, 256, 0.75), 0xFFFF0000u) << background;
        EXPECT_EQ(alongSlice(img, *p->Series[0], 256, 256, 0.2), 0xFFFF0000u) << background;
        EXPECT_EQ(alongSlice(img, *p->Series[1], 256, 256, 0.75), rgb(0x109618)) << background;
        // The owner's picture covers the whole plot, its sector alone shows.
        const double outside = std::sqrt(0.5) * (128 + 12);
        EXPECT_EQ(img.pixel(int(200 + outside), int(128 + outside)), kBackground) << background;
        EXPECT_EQ(img.pixel(5, 5), kBackground) << background;
    }
}

} // namespace
