// The drawing layer on a QImage and the antialiased kernels: which pixels a
// call covers, how clips and contexts keep apart, masks and transparency,
// and the exact coverage levels of lines, fills and gradients.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "platform_ui/QtGraphics.h"
#include "support/RecordingGraphics.h"

using namespace AntialiasedGraphics;

namespace {

QImage white(int w = 200, int h = 100)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Only the red channel counts, so black and blue ink pass the threshold, while pure red on white
// would read as no ink.
bool inked(const QImage &img, int x, int y)
{
    return qRed(img.pixel(x, y)) < 128;
}

// The columns of row y (or rows of column x) that are inked.
std::vector<int> inkedColumns(const QImage &img, int y)
{
    std::vector<int> out;
    for (int x = 0; x < img.width(); ++x)
        if (inked(img, x, y))
            out.push_back(x);
    return out;
}

// Both ends are included, and a start beyond the end gives an empty list.
std::vector<int> span(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// Each case draws on a fresh white image with a fresh context, so pens changed by one case cannot
// leak into the next. One pixel row is then compared with the exact list of columns expected to be
// inked, which catches stray pixels as well as missing ones.
TEST(GraphicsLayer, PrimitivesCoverTheirPixels)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*draw)(QtGraphics &);
        int row;
        std::vector<int> columns;
    } cases[] = {
        {"line includes both ends", [](QtGraphics &g) { g.DrawLine(10, 10, 20, 10); }, 10,
         span(10, 20)},
        {"pen hangs right and down",
         [](QtGraphics &g) {
             // The pen extends from the given point, not around it: a pen of 3 on a line from 10
             // to 20 at y 10 covers columns 10 to 22 and rows 10 to 12. Probing row 12 proves the
             // downward part.
             g.PenWidth = g.PenHeight = 3;
             g.DrawLine(10, 10, 20, 10);
         },
         12, span(10, 22)},
        {"value axis line x + 1 - p touches x + 1",
         [](QtGraphics &g) {
             g.PenWidth = g.PenHeight = 2;
             // With x 40 and p 2 the line is drawn at 39, and its two-pixel pen fills columns 39
             // and 40.
             g.DrawLine(40 + 1 - 2, 0, 40 + 1 - 2, 50);
         },
         30, span(39, 40)},
        {"fill truncates", [](QtGraphics &g) { g.FillRect(10.9, 10.9, 5.9, 5.9); }, 12,
         span(10, 14)},
        {"empty width", [](QtGraphics &g) { g.FillRect(10, 10, 0.9, 5); }, 12, {}},
        {"negative height", [](QtGraphics &g) { g.FillRect(10, 10, 5, -5); }, 8, {}},
        {"oval 96..104", [](QtGraphics &g) { g.FillOval(96, 46, 9, 9); }, 50, span(96, 104)},
        {"huge coordinates saturate",
         [](QtGraphics &g) { g.FillRect(-1e300, 5, 1e300, 3); },
         6,
         {}},
        {"NaN is 0", [](QtGraphics &g) { g.FillRect(std::nan(""), 5, 3, 3); }, 6, span(0, 2)},
        {"rect outline", [](QtGraphics &g) { g.DrawRect(0, 0, 200, 100); }, 50, {0, 199}},
    };
    // The fill cases pin truncation of position and size separately: 10.9 with width 5.9 becomes
    // 10 with width 5, hence columns 10 to 14, and a width of 0.9 becomes 0 and draws nothing.
    for (const Case &k : cases) {
        QImage img = white();
        QtGraphics g(img);
        k.draw(g);
        EXPECT_EQ(inkedColumns(img, k.row), k.columns) << k.name;
    }
    // The table looks at rows only, so the same oval is checked down column 100 too: a height of 9
    // from y 46 must end at row 54.
    QImage img = white();
    QtGraphics g(img);
    g.FillOval(96, 46, 9, 9);
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(inked(img, 100, y), y >= 46 && y <= 54) << y;
}

// A clip starts with a copy of its parent's state, after which a change on either side must not
// reach the other. Its drawing is in its own coordinates but lands on the same image.
TEST(GraphicsLayer, ClipsHaveTheirOwnOriginAndState)
{
    QImage img = white();
    QtGraphics g(img);
    g.ForeColor = 0x0000FF;
    auto clip = g.Clip(50, 20, 20, 10);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Width(), 20);
    EXPECT_EQ(clip->ForeColor, 0x0000FFu); // copied
    clip->ForeColor = 0x000000;
    // The fill overshoots the clip on all four sides. Only image columns 50 to 69 and rows 20 to
    // 29 may change, so rows 19 and 30 are probed as the nearest neighbours outside.
    clip->FillRect(-100, -100, 1000, 1000);
    EXPECT_EQ(g.ForeColor, 0x0000FFu); // kept apart
    EXPECT_EQ(inkedColumns(img, 25), span(50, 69));
    EXPECT_TRUE(inkedColumns(img, 19).empty());
    EXPECT_TRUE(inkedColumns(img, 30).empty());
    // A clip of a clip stays inside its parent.
    auto inner = clip->Clip(15, 0, 100, 5);
    inner->ForeColor = 0xFF0000;
    inner->FillRect(0, 0, 100, 100);
    EXPECT_EQ(img.pixel(65, 22), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(70, 22), qRgb(255, 255, 255));
    int64_t l, t, r, b;
    // The bounds come back in the inner clip's own coordinates, already cut to the parent: 5 wide
    // although 100 was asked for.
    inner->VisibleBounds(l, t, r, b);
    EXPECT_EQ(std::vector<int64_t>({l, t, r, b}), std::vector<int64_t>({0, 0, 5, 5}));
}

// A mask works inversely to opacity: black shows the picture, white hides it and greys blend.
// Transparency of the context and the alpha byte of a colour are then checked on plain fills.
TEST(GraphicsLayer, MaskGreysAndTransparency)
{
    struct Case
    {
        uint32_t grey;
        int red; // of the pixel over white
    } cases[] = {{0, 255}, {127, 128}, {255, 255}};
    for (const Case &k : cases) {
        QImage img = white();
        QtGraphics g(img);
        auto pic = g.NewPicture(10, 10);
        ASSERT_TRUE(pic);
        // This has to come before the first call of Mask(), which gives the picture its mask.
        EXPECT_FALSE(pic->HasMask());
        pic->GetGraphics().ForeColor = 0x0000FF;
        pic->GetGraphics().FillRect(0, 0, 10, 10);
        // The multiplication repeats the grey in all three channels, for example 127 becomes
        // 0x7F7F7F.
        pic->Mask().ForeColor = k.grey * 0x010101u;
        pic->Mask().FillRect(0, 0, 10, 10);
        g.DrawPicture(*pic, 5, 5);
        const QRgb p = img.pixel(8, 8);
        // Full colour, half colour, no colour.
        const int blueShare = 255 - qRed(p);
        EXPECT_NEAR(blueShare, 255 - int(k.grey), 2) << k.grey;
        EXPECT_EQ(qBlue(p), 255) << k.grey;
    }
    // A new mask is black: the picture shows fully.
    QImage img = white();
    QtGraphics g(img);
    auto pic = g.NewPicture(4, 4);
    pic->GetGraphics().FillRect(0, 0, 4, 4);
    // Called only for its effect: the mask now exists but nothing has been drawn into it.
    pic->Mask();
    g.DrawPicture(*pic, 0, 0);
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0));
    // A picture without area is refused with a null result, so callers have to test what they get.
    EXPECT_FALSE(g.NewPicture(0, 5));
    // Transparency 0.1 leaves 90 % of the colour.
    g.Transparency = 0.1;
    g.FillRect(50, 50, 5, 5);
    // Black at 90 % over white leaves a tenth of 255, which is 25.5, hence 26 within 1.
    EXPECT_NEAR(qRed(img.pixel(52, 52)), 26, 1);
    // A chart colour's own alpha (0 opaque) counts too.
    g.Transparency = 0;
    g.ForeColor = 0x80000000;
    g.FillRect(60, 50, 5, 5);
    EXPECT_NEAR(qRed(img.pixel(62, 52)), 128, 1);
}

TEST(GraphicsLayer, TextMeasuresMatchTheDrawingAndTitlesTurnAboutTheirPosition)
{
    // The measuring context has no image behind it, yet must give the same widths and heights as
    // one that draws, or a layout computed with it would not fit the drawing.
    auto m = QtGraphics::NewMeasuring();
    QImage img = white(300, 300);
    QtGraphics g(img);
    for (double size : {0.0, 9.0, 12.0, 20.0}) {
        m->TextSize = g.TextSize = size;
        m->TextFont = g.TextFont = "System";
        EXPECT_DOUBLE_EQ(m->StringWidth("Saldo é ß"), g.StringWidth("Saldo é ß")) << size;
        EXPECT_DOUBLE_EQ(m->TextHeight(), g.TextHeight()) << size;
    }
    g.TextSize = 0;
    const double w12 = g.StringWidth("Saldo");
    g.TextSize = 12;
    EXPECT_DOUBLE_EQ(g.StringWidth("Saldo"), w12); // size 0 is 12

    platform::TextShape shape;
    shape.Text = "Betrag im Jahr";
    shape.TextSize = 12;
    shape.X = 100;
    shape.Y = 150;
    shape.Rotation = -1.57079633;
    g.DrawTextShape(shape, 0, 0);
    // The box starts inside out, so any dark pixel sets all four sides. If nothing was drawn,
    // bottom stays -1 and the assertion after the loop stops the test.
    int top = 300, bottom = -1, left = 300, right = -1;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (qRed(img.pixel(x, y)) < 200) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    // Centred on y 150 along its direction, reading upwards: the glyphs lie
    // left of the baseline through x 100.
    EXPECT_NEAR((top + bottom) / 2.0, 150, 3);
    EXPECT_LE(right, 102);
    EXPECT_GE(left, 100 - 16);
}

// Levels run from 0 for full ink to 255 for none. The expected values fit (distance to the line -
// pen / 2) / band * 255, cut to 0..255 and truncated. With slope 0.5, pen 1 and band 1, the pixel
// at x 2 in row 0 lies 0.894 from the line, giving 0.394 * 255 = 100, and the one at x 3 gives
// 214.
TEST(AntialiasedKernels, LineLevels)
{
    struct Case
    {
        const char *name;
        double x1, y1, x2, y2, pen, band;
        int64_t x, y, w, h;
        std::vector<std::vector<int>> rows; // leading levels of the first rows
    } cases[] = {
        {"horizontal band 1",
         10,
         20,
         20,
         20,
         1,
         1,
         10,
         20,
         13,
         3,
         {{0, 0}, {127, 127}, {255, 255}}},
        {"horizontal pen 2", 10, 20, 20, 20, 2, 1, 10, 20, 13, 3, {{0}, {0}, {255}}},
        {"mark line of 3", 10, 19, 110, 19, 2, 1, 10, 19, 103, 3, {{0}, {0}, {255}}},
        {"slope 0.5", 0, 0, 12, 6, 1, 1, 0, 0, 13, 7, {{0, 0, 100, 214, 255, 255}}},
        {"slope 0.5 reversed", 12, 6, 0, 0, 1, 1, 0, 0, 13, 7, {{0, 0, 100, 214, 255, 255}}},
        {"not whole: one row", 0, 20.5, 30, 20.5, 5, 1, 0, 20, 31, 1, {{0, 0, 0}}},
        {"vertical mirrors the rule", 5, 0, 5, 10, 1, 1, 5, 0, 3, 13, {{0, 127, 255}}},
    };
    for (const Case &k : cases) {
        const Coverage c = LineCoverage(k.x1, k.y1, k.x2, k.y2, k.pen, k.band);
        // Comparing the box as one list shows all four numbers when a case fails.
        EXPECT_EQ(std::vector<int64_t>({c.X, c.Y, c.W, c.H}),
                  std::vector<int64_t>({k.x, k.y, k.w, k.h}))
            << k.name;
        // This must stop the test on a mismatch, because the loop below reads levels by position.
        ASSERT_EQ(c.Levels.size(), size_t(k.w * k.h)) << k.name;
        for (size_t r = 0; r < k.rows.size(); ++r)
            for (size_t i = 0; i < k.rows[r].size(); ++i)
                EXPECT_EQ(c.At(int64_t(i), int64_t(r)), k.rows[r][i])
                    << k.name << " " << r << "," << i;
    }
    // Whole-pixel, axis-parallel, no band: the context's own line of that pen.
    EXPECT_TRUE(LineCoverage(10, 20, 20, 20, 3, 0).Levels.empty());
    RecordingGraphics g;
    AAG_DrawLineA(g, 10, 20, 20, 20, 3, 0);
    EXPECT_EQ(g.Transcript(), "g line 10 20 20 20 #000000 p3x3\n");
}

// A fill is solid on one side of its edge and fades over the band on the other. Unlike a line it
// has no half pen to subtract: at slope 0.5 the pixels lie 0.447 apart in distance, giving 114,
// then 228, then 255.
TEST(AntialiasedKernels, FillLevels)
{
    const Coverage left = FillCoverage(0, 0, 12, 6, 1, true);
    ASSERT_EQ(left.W, 13);
    EXPECT_EQ(std::vector<int>({left.At(0, 0), left.At(1, 0), left.At(2, 0), left.At(3, 0)}),
              std::vector<int>({0, 114, 228, 255}));
    for (int x = 0; x < 13; ++x)
        EXPECT_EQ(left.At(x, 6), 0);
    // Swapping the end points and the side flag describes the same edge filled on its other side,
    // so the solid row is now the top one and the fade runs mirrored.
    const Coverage right = FillCoverage(12, 6, 0, 0, 1, false);
    for (int x = 0; x < 13; ++x)
        EXPECT_EQ(right.At(x, 0), 0);
    EXPECT_EQ(std::vector<int>({right.At(9, 6), right.At(10, 6), right.At(11, 6), right.At(12, 6)}),
              std::vector<int>({255, 228, 114, 0}));
    // A vertical edge on whole pixels with a band of only 0.5 has no partly covered column, so the
    // box shrinks to the edge's own column.
    const Coverage strip = FillCoverage(5, 15, 5, 5, 0.5, true);
    EXPECT_EQ(std::vector<int64_t>({strip.X, strip.Y, strip.W, strip.H}),
              std::vector<int64_t>({5, 5, 1, 11}));
    for (uint8_t v : strip.Levels)
        EXPECT_EQ(v, 0);
}

TEST(AntialiasedKernels, DottedLinesGradientsAndFarPoints)
{
    struct Case
    {
        float dash, gap;
        // Columns at full ink between 0 and 20. Dash 3 with gap 2, for instance, repeats every
        // five pixels with four of them inked.
        std::vector<int> on;
    } cases[] = {
        {1, 3, {0, 3, 6, 9, 12, 15, 18}},
        {3, 2, {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 20}},
        {2.4f, 1.6f, {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20}},
        {3, 0, span(0, 20)},
    };
    for (const Case &k : cases) {
        RecordingGraphics g;
        AAG_DrawDottedLineA(g, 0, 10.5, 20, 10.5, k.dash, k.gap, 1, 1);
        std::vector<int> on;
        // A span carries its start column in the first argument and one level per pixel, so start
        // plus index gives the column however the line is split into spans.
        for (const auto &s : g.of("span"))
            for (size_t i = 0; i < s.Levels.size(); ++i)
                if (s.Levels[i] == 0)
                    on.push_back(int(s.Args[0]) + int(i));
        EXPECT_EQ(on, k.on) << k.dash << "/" << k.gap;
    }
    // The line plot's arguments on whole pixels: the same as the solid line.
    RecordingGraphics a, b;
    AAG_DrawDottedLineA(a, 10, 20, 20, 20, 3, 1, 1, 1);
    AAG_DrawLineA(b, 10, 20, 20, 20, 1, 1);
    EXPECT_EQ(a.Transcript(), b.Transcript());
    // The box has three rows, but the last has level 255 throughout and yields no span.
    ASSERT_EQ(a.of("span").size(), 2u);
    EXPECT_EQ(a.of("span")[0].Args, (std::vector<double>{10, 20, 13}));

    // No refusal of long lines, and a segment to a far point keeps its
    // visible part; a dot for equal end points.
    QImage img = white();
    QtGraphics g(img);
    AAG_DrawDottedLineA(g, 0, 5, 15998, 5, 3, 1, 1, 1);
    EXPECT_TRUE(inked(img, 100, 5));
    // The slope is 0.5 from y 20, so the line passes through (100, 70) although its end lies far
    // outside the image.
    AAG_DrawDottedLineA(g, 0, 20, 2e8, 1e8 + 20, 3, 1, 1, 1);
    EXPECT_TRUE(inked(img, 100, 70));
    AAG_DrawDottedLineA(g, 150, 80, 150, 80, 3, 1, 1, 1);
    EXPECT_TRUE(inked(img, 150, 80));
    EXPECT_FALSE(inked(img, 151, 81));
    AAG_DrawLineA(g, std::nan(""), 0, 1e300, -1e300, 1, 1); // nothing, no fault

    // Red runs from 100 to 200. Exact tenths would be 110 and 190, so 109 and 189 pin the downward
    // rounding of the integer result.
    EXPECT_EQ((GradientColor(0x646464, 0xC8C8C8, 1, 10) >> 16) & 0xFF, 109u);
    EXPECT_EQ((GradientColor(0x646464, 0xC8C8C8, 9, 10) >> 16) & 0xFF, 189u);
    EXPECT_EQ(GradientColor(0x000000, 0xFFFFFF, 1, 2), 0x7F7F7Fu);
    // Zero steps must not lead to a division by zero, and the alpha byte of the first colour is
    // dropped.
    EXPECT_EQ(GradientColor(0x80123456, 0xFFFFFF, 0, 0), 0x123456u); // one row: the first
    RecordingGraphics rg(300, 100);
    // The vertical gradient fills one rectangle per row, and the first and last rows must have
    // exactly the two end colours. The horizontal one below works per column, hence 300 fills.
    AAG_Gradient(rg, 0, 0, 300, 100, 0xFFFFFF, 0xC0C0C0, true);
    const auto rows = rg.of("fillrect");
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front().Str(), "g/clip(0,0,300,100) fillrect 0 0 300 1 #FFFFFF p1x1");
    EXPECT_EQ(rows.back().Str(), "g/clip(0,0,300,100) fillrect 0 99 300 1 #C0C0C0 p1x1");
    RecordingGraphics cg(300, 100);
    AAG_Gradient(cg, 0, 0, 300, 100, 0xFFFFFF, 0xC0C0C0, false);
    EXPECT_EQ(cg.of("fillrect").size(), 300u);
    auto clip = cg.Clip(10, 10, 30, 20);
    // Cleared after the clip is made, so the transcript holds the fill alone, in the clip's own
    // coordinates.
    cg.calls().clear();
    AAG_FillAll(*clip);
    EXPECT_EQ(cg.Transcript(), "g/clip(10,10,30,20) fillrect 0 0 30 20 #000000 p1x1\n");
}

// KeepInBuffer and Buffer are shared by the whole module and outlive a test, so each case sets
// them up itself and the switch is turned off again afterwards.
TEST(AntialiasedModuleState, KeepInBufferHoldsTheLastDottedLine)
{
    // Each case draws one dotted line on a QImage in red; with KeepInBuffer
    // the buffer then holds the line's box in red, the line in its mask.
    struct Case
    {
        const char *name;
        bool keep;
        double x1, y1, x2, y2;
        float dash, gap;
        int64_t w, h;                       // the buffer's size; 0: none kept
        std::vector<std::vector<int>> mask; // mask levels, row by row, from (0, 0)
    } cases[] = {
        {"KeepInBuffer off: nothing kept", false, 0, 10.5, 20, 10.5, 1, 3, 0, 0, {}},
        {"dots along a row between pixels", true, 0, 10.5, 20, 10.5, 1, 3, 21, 1, {{0, 255, 255,
                                                                                    0, 255, 255,
                                                                                    0, 255, 255,
                                                                                    0, 255, 255,
                                                                                    0, 255, 255,
                                                                                    0, 255, 255,
                                                                                    0, 255, 255}}},
        {"the line plot's segment on whole pixels: widened, solid",
         true,
         10,
         20,
         20,
         20,
         3,
         1,
         13,
         3,
         {std::vector<int>(13, 0), std::vector<int>(13, 127), std::vector<int>(13, 255)}},
        {"a slanted line", true, 0, 0, 12, 6, 3, 1, 13, 7, {{0, 0, 100, 214, 255, 255}}},
    };
    for (const Case &c : cases) {
        // Without this, the picture of the previous case could pass for the result of this one.
        Buffer.reset();
        KeepInBuffer = c.keep;
        QImage img = white();
        QtGraphics g(img);
        g.ForeColor = 0xFF0000;
        AAG_DrawDottedLineA(g, c.x1, c.y1, c.x2, c.y2, c.dash, c.gap, 1, 1);
        // Switched off before the checks, because a failing ASSERT leaves the test at once and
        // would leave the switch on for later tests.
        KeepInBuffer = false;
        if (c.w == 0) {
            EXPECT_FALSE(Buffer) << c.name;
            continue;
        }
        ASSERT_TRUE(Buffer) << c.name;
        EXPECT_EQ(Buffer->Width(), c.w) << c.name;
        EXPECT_EQ(Buffer->Height(), c.h) << c.name;
        // The picture is plain colour even where the line has gaps. The shape is only in the mask,
        // and the top byte is left out of the comparison.
        EXPECT_EQ(Buffer->GetGraphics().Pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << c.name;
        // Only the levels listed are compared, so a case may give just the start of a row.
        for (size_t y = 0; y < c.mask.size(); ++y)
            for (size_t x = 0; x < c.mask[y].size(); ++x)
                EXPECT_EQ(int(Buffer->Mask().Pixel(double(x), double(y)) & 0xFF), c.mask[y][x])
                    << c.name << " at " << x << "," << y;
    }

    // The next dotted line replaces the picture; the fills leave it be.
    QImage img = white();
    QtGraphics g(img);
    KeepInBuffer = true;
    AAG_DrawDottedLineA(g, 0, 10.5, 20, 10.5, 1, 3, 1, 1);
    const auto first = Buffer;
    AAG_DrawDottedLineA(g, 0, 30.5, 40, 30.5, 1, 3, 1, 1);
    ASSERT_TRUE(Buffer);
    EXPECT_NE(Buffer, first);
    // Columns 0 to 40 make 41, so the buffer has the size of the second line, not of the first.
    EXPECT_EQ(Buffer->Width(), 41);
    const auto kept = Buffer;
    // KeepInBuffer is still on here, so these calls prove that only dotted lines store a picture;
    // even the solid line must not.
    AAG_FillAll(g);
    AAG_Gradient(g, 0, 0, 50, 50, 0xFFFFFF, 0x000000, true);
    AAG_FillRoundRectA(g, 0, 0, 40, 20, 5, -1, false);
    AAG_FillOvalA(g, 50, 50, 20, 20, -1);
    AAG_DrawLineA(g, 0, 0, 30, 15, 1, 1);
    EXPECT_EQ(Buffer, kept);
    KeepInBuffer = false;
    Buffer.reset();
}

} // namespace
