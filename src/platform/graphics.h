#pragma once
// The surface the chart routines measure and draw on. Each context carries
// its own drawing state (colour, pen, font, transparency); Clip makes a new
// context on the same surface with its own origin and a clip inside the
// parent's. Coordinates are doubles: they saturate to the surface's range
// and are truncated toward zero. Primitives are aliased; a pen of w by h
// pixels hangs right and down from each point it covers, and a line draws
// both of its end points. Text is drawn with its baseline at y.
// The window layer implements it over Qt; tests record the calls.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Picture;
class Graphics;

// A colour as the chart stores it: &hAARRGGBB in which alpha 0 is opaque
// and 255 invisible.
using GraphicsColor = uint32_t;

// A picture to draw into and then onto a context, with an optional grey
// mask: level 0 (black) shows the pixel, 255 (white) hides it, levels
// between show it in part. A new picture is transparent; a new mask black.
class GraphicsPicture
{
  public:
    virtual ~GraphicsPicture() = default;
    virtual int64_t Width() const = 0;
    virtual int64_t Height() const = 0;
    virtual Graphics &GetGraphics() = 0;
    // The mask's context, made (black) on the first call.
    virtual Graphics &Mask() = 0;
    virtual bool HasMask() const = 0;
};

// Text drawn turned about its position: centred on (X, Y) along its writing
// direction, its baseline through the position. Rotation in radians, a
// negative turn counter-clockwise (reading upwards).
struct TextShape
{
    std::string Text;
    bool Bold = false;
    GraphicsColor FillColor = 0;
    std::string TextFont = "System";
    double TextSize = 0;
    double X = 0;
    double Y = 0;
    double Rotation = 0;
};

// A cubic curve through points, drawn with the context's pen.
struct CurveShape
{
    // Start, then per segment two control points and an end point.
    std::vector<double> Points;
};

// ---- Vector shapes of DrawObject ----
// A shape at its own position (X, Y), scaled by Scale about that position.
// Border is the outline's opacity in percent (0: no outline).
struct Object2D
{
    virtual ~Object2D() = default;
    double X = 0;
    double Y = 0;
    double Scale = 1;
    GraphicsColor FillColor = 0x000000;
    double Border = 0;
    GraphicsColor BorderColor = 0x000000;
    double BorderWidth = 1;
};

// A filled sector of the ellipse Width by Height centred on (X, Y), from
// StartAngle sweeping ArcAngle (radians, 0 towards +x, growing clockwise on
// screen). Segments is how many chords a surface without curves would use;
// the surfaces here draw the rim as one arc.
struct ArcShape : Object2D
{
    double Width = 0;
    double Height = 0;
    double StartAngle = 0;
    double ArcAngle = 0;
    int64_t Segments = 0;
};

// A closed polygon of straight segments, relative to (X, Y).
struct FigureShape : Object2D
{
    // Outline points as x0, y0, x1, y1, ...
    std::vector<double> Points;
    // Appends a segment; a start that is not the last point begins it.
    void AddLine(float x1, float y1, float x2, float y2)
    {
        const size_t n = Points.size();
        if (n < 2 || Points[n - 2] != double(x1) || Points[n - 1] != double(y1)) {
            Points.push_back(double(x1));
            Points.push_back(double(y1));
        }
        Points.push_back(double(x2));
        Points.push_back(double(y2));
    }
};

// The pixels behind a context, for routines that blend their own coverage
// (the antialiased lines): rows of 32-bit premultiplied ARGB, valid until the
// surface is next drawn on by anything else.
struct GraphicsScanlines
{
    // Surface pixel (0, 0), and the pixels from one row to the next.
    uint32_t *Bits = nullptr;
    int64_t Stride = 0;
    // The surface pixel of the context's (0, 0).
    int64_t OriginX = 0, OriginY = 0;
    // The visible part in surface pixels, right and bottom exclusive.
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    // ForeColor as 0x00RRGGBB, and its opacity 0..255 under Transparency.
    uint32_t Colour = 0;
    uint32_t Opacity = 0;
};

class Graphics
{
  public:
    virtual ~Graphics() = default;

    // Font of the texts measured and drawn next: "System" and size 0 stand
    // for the default face and size.
    std::string TextFont = "System";
    double TextSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    GraphicsColor ForeColor = 0x000000;
    double PenWidth = 1;
    double PenHeight = 1;
    // 0 opaque to 1 invisible, applied to everything drawn.
    double Transparency = 0;

    // Advance width of a text in the current font.
    virtual double StringWidth(std::string_view text) = 0;
    // Height of one line (ascent, descent and leading) in the current font.
    virtual double TextHeight() = 0;
    // Height above the baseline in the current font.
    virtual double TextAscent() = 0;
    // A context that measures text as this one does and draws nowhere, for
    // laying text out before or outside a paint; none when the surface has no
    // metrics of its own.
    virtual std::unique_ptr<Graphics> Measuring() const { return nullptr; }

    // Size of the context (a clip's own rectangle).
    virtual int64_t Width() const { return 0; }
    virtual int64_t Height() const { return 0; }
    // A context on the same surface at (x, y) of this one, w by h, clipped
    // to that rectangle inside this context's clip; the state is copied.
    virtual std::unique_ptr<Graphics> Clip(double x, double y, double w, double h);

    virtual void DrawLine(double x1, double y1, double x2, double y2)
    {
        (void)x1, (void)y1, (void)x2, (void)y2;
    }
    virtual void DrawRect(double x, double y, double w, double h)
    {
        (void)x, (void)y, (void)w, (void)h;
    }
    virtual void FillRect(double x, double y, double w, double h)
    {
        (void)x, (void)y, (void)w, (void)h;
    }
    virtual void DrawOval(double x, double y, double w, double h)
    {
        (void)x, (void)y, (void)w, (void)h;
    }
    virtual void FillOval(double x, double y, double w, double h)
    {
        (void)x, (void)y, (void)w, (void)h;
    }
    // Points as x0, y0, x1, y1, ...
    virtual void DrawPolygon(const std::vector<double> &points) { (void)points; }
    virtual void FillPolygon(const std::vector<double> &points) { (void)points; }
    // -- Integer vertex lists --
    // The list as the radar keeps it: element 0 holds no coordinate, then x
    // and y of each vertex; filled like the list of doubles, closed from the
    // last vertex to the first. Fewer than three vertices fill nothing.
    void FillPolygon(const std::vector<int64_t> &list);
    // -- end of integer vertex lists --
    // A text at baseline y; a width above 0 wraps it (condense: shortens it
    // to fit instead).
    virtual void DrawString(std::string_view text, double x, double y, double width = 0,
                            bool condense = false)
    {
        (void)text, (void)x, (void)y, (void)width, (void)condense;
    }
    virtual void SetPixel(double x, double y, GraphicsColor colour)
    {
        (void)x, (void)y, (void)colour;
    }
    virtual void DrawTextShape(const TextShape &shape, double dx, double dy)
    {
        (void)shape, (void)dx, (void)dy;
    }
    virtual void DrawCurve(const CurveShape &curve) { (void)curve; }

    // ---- Vector shapes and pixel reads ----
    // A shape filled (and outlined) antialiased, moved by (x, y); the
    // context's transparency applies.
    virtual void DrawObject(const Object2D &shape, double x, double y)
    {
        (void)shape, (void)x, (void)y;
    }
    // The colour of one pixel of the context; outside the part that reaches
    // the surface it is transparent white, never opaque black.
    virtual GraphicsColor Pixel(double x, double y)
    {
        (void)x, (void)y;
        return 0xFFFFFFFF;
    }

    // Pictures made for this surface, and drawn onto it through their mask.
    virtual std::unique_ptr<GraphicsPicture> NewPicture(int64_t width, int64_t height);
    virtual void DrawPicture(GraphicsPicture &picture, double x, double y)
    {
        (void)picture, (void)x, (void)y;
    }
    // Part (sx, sy, sw, sh) of a picture scaled into (x, y, w, h).
    virtual void DrawPicturePart(GraphicsPicture &picture, double x, double y, double w, double h,
                                 double sx, double sy, double sw, double sh)
    {
        (void)picture, (void)x, (void)y, (void)w, (void)h, (void)sx, (void)sy, (void)sw, (void)sh;
    }
    // A plain picture (alpha 255 opaque) at its own size.
    virtual void DrawImage(const Picture &picture, double x, double y)
    {
        (void)picture, (void)x, (void)y;
    }

    // Coverage of the antialiased routines: n mask levels (0 full colour,
    // 255 none) of one row, starting at (x, y), in ForeColor.
    virtual void BlendSpan(int64_t x, int64_t y, const uint8_t *levels, int64_t n)
    {
        (void)x, (void)y, (void)levels, (void)n;
    }
    // Direct pixels for the antialiased fast path; false when the context has
    // none (BlendSpan then does the blending).
    virtual bool Scanlines(GraphicsScanlines &out)
    {
        (void)out;
        return false;
    }
    // The part of this context's coordinates that reaches the surface, as
    // left, top, right and bottom (exclusive); empty when nothing shows.
    virtual void VisibleBounds(int64_t &left, int64_t &top, int64_t &right, int64_t &bottom) const
    {
        left = 0, top = 0, right = Width(), bottom = Height();
    }
};

// A context that only measures, without fonts: a character 0.6 of the text
// size wide, a line 1.2 of it high, 0.8 of it above the baseline. A size of
// 0 or less (or an absurd one) counts as 12. It stands in where no surface
// with fonts has been seen.
class EstimatedMetrics : public Graphics
{
  public:
    double StringWidth(std::string_view text) override { return WidthOf(text, TextSize); }
    double TextHeight() override { return HeightOf(TextSize); }
    double TextAscent() override { return AscentOf(TextSize); }
    // The same measures of a text size, and the size it stands for.
    static double WidthOf(std::string_view text, double textSize);
    static double HeightOf(double textSize);
    static double AscentOf(double textSize);
    static double SizeOf(double textSize);
};

// A double as a pixel coordinate: NaN is 0, the rest saturates to about a
// billion either side and is truncated toward zero.
inline int64_t GraphicsPixel(double v)
{
    if (!(v == v))
        return 0;
    if (v > 1e9)
        return 1000000000;
    if (v < -1e9)
        return -1000000000;
    return int64_t(v);
}

// The same of the value rounded half away from zero.
inline int64_t GraphicsRoundedPixel(double v)
{
    return GraphicsPixel(std::round(v));
}

} // namespace platform
