#pragma once
// An off-screen picture: width, height, colour depth and its pixels. A new
// picture is fully transparent; pictures are copied deeply, never shared by
// accident. Pixels are 0xAARRGGBB with alpha 255 opaque, as image libraries
// store them (unlike the chart's colour values, where alpha 0 is opaque).
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Picture
{
  public:
    Picture(int64_t width, int64_t height, int64_t depth = 32);

    int64_t Width() const { return width_; }
    int64_t Height() const { return height_; }
    int64_t Depth() const { return depth_; }

    // Pixels outside the picture read as transparent and are not written.
    uint32_t Pixel(int64_t x, int64_t y) const;
    void SetPixel(int64_t x, int64_t y, uint32_t argb);
    const std::vector<uint32_t> &Pixels() const { return pixels_; }

    // Draws another picture at (x, y) at its full size; transparent pixels of
    // the source leave this picture's pixels as they are.
    void DrawPicture(const Picture &source, int64_t x, int64_t y);

    // A new picture of the same size and depth holding a copy of the pixels.
    std::shared_ptr<Picture> Clone() const;

  private:
    int64_t width_, height_, depth_;
    std::vector<uint32_t> pixels_;
};

} // namespace platform
