#pragma once
// Antialiased lines, fills and gradients on any graphics context. The
// coverage of each shape is worked out here, row by row, and handed to the
// context as mask levels (0 full colour, 255 none), only for the rows and
// columns the context shows: a segment to a far point costs what is visible.
// A context that offers its pixels gets the lines blended straight into them.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"

namespace AntialiasedGraphics {

// The module's state. While KeepInBuffer is set, AAG_DrawDottedLineA leaves
// the picture of the line it drew in Buffer, replacing the one before: the
// line's box (widened where the line is) in the colour drawn, the line's
// coverage in its mask; a box over 16000 pixels either way is not kept.
// Nothing in the program sets KeepInBuffer; no other operation touches either.
inline std::shared_ptr<platform::GraphicsPicture> Buffer;
inline bool KeepInBuffer = false;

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
// A rectangle whose corners are arcs of radius (at most half the width and
// the height) fading out over band pixels; band -1 is 2.5 from radius 5 up,
// the radius's square root below. With maskOnly the coverage itself is
// drawn, whatever the colour: black inside, white outside, greys between.
// A radius below 1 gives the plain rectangle, black with maskOnly (the
// colour then stays black); otherwise the colour is left as it was.
void AAG_FillRoundRectA(platform::Graphics &g, double x, double y, double w, double h,
                        double radius, double band, bool maskOnly);
// The ellipse filling a w by h box centred on (cx, cy), its rim fading out
// over band (-1: 1); the box's left edge lies at cx - trunc(w) / 2, its top
// at cy - trunc(h) / 2 (integer halves).
void AAG_FillOvalA(platform::Graphics &g, int64_t cx, int64_t cy, double w, double h, double band);
// A two-colour gradient: with topToBottom one line per row, c1 on the top
// row and c2 on the bottom; otherwise one per column, left to right.
void AAG_Gradient(platform::Graphics &g, int64_t x, int64_t y, int64_t w, int64_t h,
                  platform::GraphicsColor c1, platform::GraphicsColor c2, bool topToBottom);

// The coverage of AAG_DrawLineA's picture (empty for the plain-line case).
Coverage LineCoverage(double x1, double y1, double x2, double y2, double pen, double feather);
// The coverage of AAG_DrawLineAFill's picture.
Coverage FillCoverage(double x1, double y1, double x2, double y2, double band, bool fillLeft);
// The coverage of AAG_FillRoundRectA's picture, every pixel (empty for the
// plain rectangle), and the band it uses.
Coverage RoundRectCoverage(double x, double y, double w, double h, double radius, double band);
double RoundRectBand(double radius, double band);
// The coverage of AAG_FillOvalA's picture.
Coverage OvalCoverage(int64_t cx, int64_t cy, double w, double h, double band);
// The colour of gradient line i of n + 1 lines.
platform::GraphicsColor GradientColor(platform::GraphicsColor c1, platform::GraphicsColor c2,
                                      int64_t i, int64_t n);

} // namespace AntialiasedGraphics
