/*
 * Stores the pixels row by row in one vector, with (x, y) at y * width + x. Drawing goes through
 * SetPixel, which clips whatever falls outside, so a source may be placed partly off the picture
 * or at negative positions.
 */
#include "platform/picture.h"

#include <algorithm>

namespace platform {

// A negative size counts as 0. pixels_ is declared last, so its size is computed from the limited
// values.
Picture::Picture(int64_t width, int64_t height, int64_t depth)
    : width_(std::max<int64_t>(width, 0)), height_(std::max<int64_t>(height, 0)), depth_(depth),
      pixels_(size_t(width_ * height_), 0u)
{}

uint32_t Picture::Pixel(int64_t x, int64_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[size_t(y * width_ + x)];
}

void Picture::SetPixel(int64_t x, int64_t y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[size_t(y * width_ + x)] = argb;
}

void Picture::DrawPicture(const Picture &source, int64_t x, int64_t y)
{
    for (int64_t sy = 0; sy < source.height_; ++sy)
        for (int64_t sx = 0; sx < source.width_; ++sx) {
            uint32_t p = source.pixels_[size_t(sy * source.width_ + sx)];
            // There is no blending: a source pixel with any alpha above 0 replaces the one below.
            if (p >> 24)
                SetPixel(x + sx, y + sy, p);
        }
}

std::shared_ptr<Picture> Picture::Clone() const
{
    auto copy = std::make_shared<Picture>(width_, height_, depth_);
    copy->DrawPicture(*this, 0, 0);
    return copy;
}

} // namespace platform
