// The help-tag bubble's tail: on recording graphics the antialiased edges
// of its colour tile and of its mask tile, where it sits on the bubble for
// each position, and on a real image its soft sides and the opening it
// makes in the bubble's frame.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ChartProbe.h"
#include "chart/AntialiasedGraphics.h"
#include "platform_ui/QtGraphics.h"

namespace {

class TailProbe : public ChartProbe
{
  public:
    using ChartCore::DrawHelpTag;

    // One value line on the recording metrics: the bubble is 82 by 50.
    static std::unique_ptr<TailProbe> Make(int64_t controlHeight = 300)
    {
        auto t = std::make_unique<TailProbe>();
        t->SetLocale(std::make_shared<platform::Locale>("en_US"));
        t->Open();
        t->SetType(200);
        t->SetControlSize(400, controlHeight);
        t->Labels = {"L0", "L1", "L2", "L3"};
        t->AddSerie(SerieOf({1, 2, 3, 4}, "S0"));
        return t;
    }
};

constexpr int kTailW = 11, kTailH = 8;

// The spans AAG_DrawLineAFill leaves on an 11 by 8 picture, one a row.
std::vector<std::string> fillSpans(double x1, double y1, double x2, double y2, bool fillLeft)
{
    const auto cv = AntialiasedGraphics::FillCoverage(x1, y1, x2, y2, 0.5, fillLeft);
    std::vector<std::string> out;
    const int64_t xl = std::max<int64_t>(0, cv.X), xr = std::min<int64_t>(kTailW, cv.X + cv.W);
    for (int64_t y = std::max<int64_t>(0, cv.Y); y < std::min<int64_t>(kTailH, cv.Y + cv.H); ++y) {
        std::ostringstream s;
        s << xl << "," << y << ":";
        for (int64_t x = xl; x < xr; ++x)
            s << " " << int(cv.At(x - cv.X, y - cv.Y));
        out.push_back(s.str());
    }
    return out;
}

std::string spanText(const RecordingGraphics::Call &c)
{
    std::ostringstream s;
    s << int64_t(c.Args[0]) << "," << int64_t(c.Args[1]) << ":";
    for (uint8_t v : c.Levels)
        s << " " << int(v);
    return s.str();
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ChartHelpTagTail, AntialiasedEdgesAndMaskTileForEachPosition)
{
    struct Case
    {
        int64_t x, y, controlHeight, position, tailLeft, tailTop;
    } cases[] = {
        {200, 150, 300, 8, 35, 49},  // tip down, in the middle
        {10, 200, 300, 9, 3, 49},    // near the left edge
        {395, 200, 300, 10, 68, 49}, // near the right edge
        {200, 20, 300, 4, 35, 0},    // tip up, below the point
        {10, 20, 300, 5, 3, 0},      // tip up, left
        {395, 20, 300, 6, 68, 0},    // tip up, right
    };
    constexpr platform::GraphicsColor border = 0x2040A0, background = 0xFFFFCC;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.position);
        auto t = TailProbe::Make(k.controlHeight);
        t->BorderColor = border;
        t->BackgroundColor = {background};
        RecordingGraphics g;
        t->DrawHelpTag(g, k.x, k.y, 2, 0);
        ASSERT_EQ(t->HelpTag2->TailPosition, k.position);
        const auto shown = g.of("picture", "g");
        ASSERT_EQ(shown.size(), 1u);
        const std::string buffer = shown[0].Text;

        // The tail tile, once on the colour layer and once on the mask, at
        // the same place.
        std::vector<RecordingGraphics::Call> onColour;
        for (const auto &c : g.of("picture", buffer))
            if (c.Args[2] == kTailW && c.Args[3] == kTailH)
                onColour.push_back(c);
        ASSERT_EQ(onColour.size(), 1u);
        const std::string tail = onColour[0].Text;
        std::vector<RecordingGraphics::Call> onMask;
        for (const auto &c : g.of("picture", buffer + "/mask"))
            if (c.Text == tail)
                onMask.push_back(c);
        ASSERT_EQ(onMask.size(), 1u);
        const auto maskCalls = [&] {
            std::vector<RecordingGraphics::Call> out;
            for (const auto &c : g.calls())
                if (c.Context == buffer + "/mask")
                    out.push_back(c);
            return out;
        }();
        EXPECT_EQ(maskCalls.back().Text, tail); // over the bubble's rounded mask
        for (const auto &args : {onColour[0].Args, onMask[0].Args})
            EXPECT_EQ(std::vector<double>(args.begin(), args.begin() + 2),
                      (std::vector<double>{double(k.tailLeft), double(k.tailTop)}));

        // The tile's own calls, before and after it went onto the colour layer.
        std::vector<RecordingGraphics::Call> colour, mask;
        bool drawn = false;
        for (const auto &c : g.calls()) {
            if (c.Context == buffer && c.Op == "picture" && c.Text == tail)
                drawn = true;
            else if (c.Context == tail)
                (drawn ? mask : colour).push_back(c);
        }
        auto spansOf = [](const std::vector<RecordingGraphics::Call> &calls,
                          platform::GraphicsColor colour) {
            std::vector<std::string> out;
            for (const auto &c : calls)
                if (c.Op == "span") {
                    EXPECT_EQ(c.Color, colour) << spanText(c);
                    out.push_back(spanText(c));
                }
            return out;
        };
        const bool down = k.position >= 8;
        const double w = kTailW, h = kTailH;
        // Colour: the background, then each edge filled on its outer side.
        ASSERT_FALSE(colour.empty());
        EXPECT_EQ(colour[0].Op, "fillrect");
        EXPECT_EQ(colour[0].Args, (std::vector<double>{0, 0, w, h}));
        EXPECT_EQ(colour[0].Color, background);
        EXPECT_EQ(
            spansOf(colour, border),
            down ? join(fillSpans(0, 0, w / 2, h - 1, true), fillSpans(w / 2, h - 1, w, 0, false))
                 : join(fillSpans(0, h - 1, w / 2, 0, true), fillSpans(w / 2, 0, w, h - 1, false)));
        ASSERT_EQ(colour.back().Op, "picture"); // the light, over all of it
        EXPECT_EQ(colour.back().Args, (std::vector<double>{0, 0, w, h}));

        // Mask: clear, the strip over the bubble's edge, the V filled inside,
        // reaching past the colour edges.
        ASSERT_GE(mask.size(), 2u);
        EXPECT_EQ(mask[0].Op, "fillrect");
        EXPECT_EQ(mask[0].Args, (std::vector<double>{0, 0, w, h}));
        EXPECT_EQ(mask[0].Color, 0xFFFFFFu);
        EXPECT_EQ(mask[1].Op, "fillrect");
        EXPECT_EQ(mask[1].Args, (std::vector<double>{0, down ? 0 : h - 2, w, 2}));
        EXPECT_EQ(mask[1].Color, 0x000000u);
        EXPECT_EQ(spansOf(mask, 0x000000), down ? join(fillSpans(0, 2, w / 2, h + 1, false),
                                                       fillSpans(w / 2, h + 1, w, 2, true))
                                                : join(fillSpans(0, h - 2, w / 2, -1, false),
                                                       fillSpans(w / 2, -1, w, h - 2, true)));
    }

    // No room for the bubble: no tail either.
    auto t = TailProbe::Make(100);
    RecordingGraphics g;
    t->DrawHelpTag(g, 200, 50, 2, 0);
    ASSERT_EQ(t->HelpTag2->TailPosition, 0);
    EXPECT_TRUE(g.of("picture").empty());
    EXPECT_TRUE(g.of("span").empty());
}

TEST(ChartHelpTagTail, FaintLightIsTheSameVForBothDirections)
{
    for (int64_t y : {150, 20}) {
        SCOPED_TRACE(y);
        auto t = TailProbe::Make();
        t->BackgroundColor = {0xFFFFCC};
        RecordingGraphics g;
        t->DrawHelpTag(g, 200, y, 2, 0);
        std::string light;
        for (const auto &c : g.calls())
            if (c.Op == "picture" && c.Args == std::vector<double>{0, 0, kTailW, kTailH})
                light = c.Text;
        ASSERT_FALSE(light.empty());
        // Its pixels white; they show only where its mask carries the grey lines.
        const auto paint = g.of("fillrect", light);
        ASSERT_EQ(paint.size(), 1u);
        EXPECT_EQ(paint[0].Color, 0xFFFFFFu);
        const auto clear = g.of("fillrect", light + "/mask");
        ASSERT_EQ(clear.size(), 1u);
        EXPECT_EQ(clear[0].Color, 0xFFFFFFu);
        // Every level it writes is one of the two lines' own, and it writes
        // every pixel those lines cover.
        const auto a = AntialiasedGraphics::LineCoverage(0, 0, 5.5, 6, 1, 1);
        const auto b = AntialiasedGraphics::LineCoverage(5.5, 6, 11, 0, 1, 1);
        auto levelOf = [](const AntialiasedGraphics::Coverage &cv, int64_t x, int64_t y) {
            if (x < cv.X || y < cv.Y || x >= cv.X + cv.W || y >= cv.Y + cv.H)
                return 255;
            return int(cv.At(x - cv.X, y - cv.Y));
        };
        std::vector<bool> seen(kTailW * kTailH, false);
        const auto spans = g.of("span", light + "/mask");
        ASSERT_FALSE(spans.empty());
        for (const auto &s : spans) {
            EXPECT_EQ(s.Color, 0xD0D0D0u);
            for (size_t i = 0; i < s.Levels.size(); ++i) {
                const int64_t x = int64_t(s.Args[0]) + int64_t(i), yy = int64_t(s.Args[1]);
                ASSERT_TRUE(x >= 0 && x < kTailW && yy >= 0 && yy < kTailH) << spanText(s);
                const int v = s.Levels[i];
                EXPECT_TRUE(v == levelOf(a, x, yy) || v == levelOf(b, x, yy))
                    << x << "," << yy << ": " << v;
                seen[size_t(yy * kTailW + x)] = true;
            }
        }
        for (int64_t yy = 0; yy < kTailH; ++yy) {
            for (int64_t x = 0; x < kTailW; ++x) {
                if (std::min(levelOf(a, x, yy), levelOf(b, x, yy)) < 255) {
                    EXPECT_TRUE(seen[size_t(yy * kTailW + x)]) << x << "," << yy;
                }
            }
        }
    }
}

// On a real image, with a red border, a blue background and green paper, a
// pixel mixing two of them shows which ones it mixes; the tail's faint white
// light adds the same to every channel, and so shows as green.
struct Mix
{
    int r, g, b;
};
Mix unlit(QRgb p)
{
    const double white = double(qGreen(p)) / 255.0;
    auto take = [&](int v) { return int((double(v) - double(qGreen(p))) / (1.0 - white) + 0.5); };
    return {take(qRed(p)), 0, take(qBlue(p))};
}

TEST(ChartHelpTagTail, RealImageSoftSidesAndOpenFrame)
{
    constexpr QRgb paper = 0xFF00C000;
    for (int y : {200, 20}) {
        SCOPED_TRACE(y);
        auto t = TailProbe::Make();
        t->BorderColor = 0xC00000;
        t->BackgroundColor = {0x0000C0};
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(paper);
        QtGraphics g(img);
        const int x = 200;
        t->DrawHelpTag(g, x, y, 2, 0);
        ASSERT_TRUE(t->HelpTag2->Buffer);
        const bool down = t->HelpTag2->TailPosition >= 8;
        ASSERT_EQ(t->HelpTag2->TailPosition, y == 200 ? 8 : 4);
        const int W = int(t->HelpTag2->Buffer->Width()), bufH = int(t->HelpTag2->Buffer->Height());
        const int H = bufH - 6; // the bubble without its tail
        const int left = x - int(t->HelpTag2->TailX), top = down ? y - bufH : y;
        const int tailLeft = left + (W - kTailW) / 2;
        const int tailTop = down ? top + H - 1 : top;
        const int frameRow = down ? top + H - 1 : top + bufH - H;

        // The frame is border-coloured beside the tail and open over it.
        EXPECT_EQ(img.pixel(left + 15, frameRow), 0xFFC00000u);
        EXPECT_EQ(img.pixel(left + W - 15, frameRow), 0xFFC00000u);
        for (int xx = x - 2; xx <= x + 2; ++xx) {
            const Mix m = unlit(img.pixel(xx, frameRow));
            EXPECT_LE(m.r, 2) << xx;
            EXPECT_NEAR(m.b, 0xC0, 2) << xx;
        }
        // The tip touches the point and nothing lies beyond it.
        const int tipRow = down ? y - 1 : y, beyond = down ? y : y - 1;
        bool tip = false;
        for (int xx = x - 2; xx <= x + 1; ++xx) {
            tip = tip || img.pixel(xx, tipRow) != paper;
            EXPECT_EQ(img.pixel(xx, beyond), paper) << xx;
        }
        EXPECT_TRUE(tip);

        // Each slanted side: a pixel mixing border and background (the soft
        // colour edge) and, outward, one mixing border and paper (the soft
        // mask edge). An aliased tail has neither.
        for (bool leftSide : {true, false}) {
            SCOPED_TRACE(leftSide ? "left side" : "right side");
            bool inner = false, outer = false;
            for (int r = 0; r < kTailH; ++r) {
                const int yy = tailTop + r;
                if (yy == frameRow || yy >= top + bufH)
                    continue;
                for (int c = leftSide ? 0 : 6; c < (leftSide ? 5 : kTailW); ++c) {
                    const QRgb p = img.pixel(tailLeft + c, yy);
                    const Mix m = unlit(p);
                    inner =
                        inner || (m.r >= 16 && m.r <= 0xC0 - 16 && m.b >= 16 && m.b <= 0xC0 - 16);
                    outer = outer || (qBlue(p) == 0 && qRed(p) >= 16 && qRed(p) <= 0xC0 - 16);
                }
            }
            EXPECT_TRUE(inner);
            EXPECT_TRUE(outer);
        }
    }
}

} // namespace
