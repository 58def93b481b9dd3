#pragma once
// The drawing surface over a QImage (ARGB32 premultiplied): aliased
// primitives written straight into the scanlines, text antialiased in DejaVu
// Sans (loaded from its file) at 72 dpi, so a size is pixels. Clips share
// the image. Without an application object there are no fonts: text is not
// drawn and its metrics are estimated from the size.
#include <memory>

#include "platform/graphics.h"

class QImage;

class QtGraphics : public platform::Graphics
{
  public:
    // Draws on image, which must outlive the context and its clips.
    explicit QtGraphics(QImage &image);
    ~QtGraphics() override;

    double StringWidth(std::string_view text) override;
    double TextHeight() override;
    double TextAscent() override;
    std::unique_ptr<platform::Graphics> Measuring() const override;

    int64_t Width() const override;
    int64_t Height() const override;
    std::unique_ptr<platform::Graphics> Clip(double x, double y, double w, double h) override;

    void DrawLine(double x1, double y1, double x2, double y2) override;
    void DrawRect(double x, double y, double w, double h) override;
    void FillRect(double x, double y, double w, double h) override;
    void DrawOval(double x, double y, double w, double h) override;
    void FillOval(double x, double y, double w, double h) override;
    void DrawPolygon(const std::vector<double> &points) override;
    void FillPolygon(const std::vector<double> &points) override;
    using platform::Graphics::FillPolygon;
    void DrawString(std::string_view text, double x, double y, double width = 0,
                    bool condense = false) override;
    void SetPixel(double x, double y, platform::GraphicsColor colour) override;
    void DrawTextShape(const platform::TextShape &shape, double dx, double dy) override;
    void DrawCurve(const platform::CurveShape &curve) override;
    void DrawObject(const platform::Object2D &shape, double x, double y) override;
    platform::GraphicsColor Pixel(double x, double y) override;

    std::unique_ptr<platform::GraphicsPicture> NewPicture(int64_t width, int64_t height) override;
    void DrawPicture(platform::GraphicsPicture &picture, double x, double y) override;
    void DrawPicturePart(platform::GraphicsPicture &picture, double x, double y, double w, double h,
                         double sx, double sy, double sw, double sh) override;
    void DrawImage(const platform::Picture &picture, double x, double y) override;

    void BlendSpan(int64_t x, int64_t y, const uint8_t *levels, int64_t n) override;
    bool Scanlines(platform::GraphicsScanlines &out) override;
    void VisibleBounds(int64_t &left, int64_t &top, int64_t &right, int64_t &bottom) const override;

    // The one measuring context of a chart: a 1 by 1 surface with the same
    // fonts and metrics the drawing uses.
    static std::unique_ptr<platform::Graphics> NewMeasuring();

  private:
    struct State;
    QtGraphics(QImage &image, int64_t ox, int64_t oy, int64_t w, int64_t h, int64_t cl, int64_t ct,
               int64_t cr, int64_t cb);
    std::unique_ptr<State> s_;
    std::shared_ptr<QImage> owned_;
};
