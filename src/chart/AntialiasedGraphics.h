#pragma once
// Antialiased lines, fills and gradients on any graphics context. The
// coverage of each shape is worked out here, row by row, and handed to the
// context as mask levels (0 full colour, 255 none), only for the rows and
// columns the context shows: a segment to a far point costs what is visible.
// A context that offers its pixels gets the lines blended straight into them.
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace AntialiasedGraphics {

// The coverage one call would write, for tests and the gallery: the levels
// of the rectangle (X, Y, W, H) of the bounding picture, row by row.
struct Coverage
{
    int64_t X = 0, Y = 0, W = 0, H = 0;
    std::vector<uint8_t> Levels;
    uint8_t At(int64_t x, int64_t y) const { return Levels[size_t(y * W + x)]; }
};

// A line of pen width with a soft band of feather pixels beyond its edge.
// A horizontal or vertical line between whole pixels without a band is a
// plain line of that pen.
void AAG_DrawLineA(platform::Graphics &g, double x1, double y1, double x2, double y2, float pen,
                   float feather);
// A one-pixel dotted or dashed line when the line is one pixel high or wide,
// otherwise the antialiased line.
void AAG_DrawDottedLineA(platform::Graphics &g, double x1, double y1, double x2, double y2,
                         float dash, float gap, float pen, float feather);
// Fills the side of the line left of it (fillLeft) or right of it inside the
// end points' box, with a soft band on the open side.
void AAG_DrawLineAFill(platform::Graphics &g, double x1, double y1, double x2, double y2,
                       double band, bool fillLeft);
// The whole context in its colour.
void AAG_FillAll(platform::Graphics &g);
// A two-colour gradient: with topToBottom one line per row, c1 on the top
// row and c2 on the bottom; otherwise one per column, left to right.
void AAG_Gradient(platform::Graphics &g, int64_t x, int64_t y, int64_t w, int64_t h,
                  platform::GraphicsColor c1, platform::GraphicsColor c2, bool topToBottom);

// The coverage of AAG_DrawLineA's picture (empty for the plain-line case).
Coverage LineCoverage(double x1, double y1, double x2, double y2, double pen, double feather);
// The coverage of AAG_DrawLineAFill's picture.
Coverage FillCoverage(double x1, double y1, double x2, double y2, double band, bool fillLeft);
// The colour of gradient line i of n + 1 lines.
platform::GraphicsColor GradientColor(platform::GraphicsColor c1, platform::GraphicsColor c2,
                                      int64_t i, int64_t n);

} // namespace AntialiasedGraphics
