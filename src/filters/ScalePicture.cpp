/*
 * Resizes a picture by averaging four source samples for each target pixel. Each axis takes its
 * own offset and spacing from its scale, target size over source size; column positions are
 * computed once and row positions per target row. An absent or empty picture, or a target size
 * below 1, gives null.
 */
#include "filters/ScalePicture.h"

#include <algorithm>
#include <vector>

namespace {

struct Axis
{
    double offset;
    double spacing;
};

// A light reduction or an enlargement samples close together; a reduction
// below half reaches further apart.
Axis axisFor(double scale)
{
    if (scale > 0.5)
        return {0.45, 0.5};
    if (scale < 0.5)
        return {0.75, 2.0};
    // At exactly half, target 3 reads source 6 and 7, so each target pixel averages its own 2 by 2
    // block.
    return {0.0, 1.0};
}

int64_t clampTo(int64_t v, int64_t size)
{
    // Needed at the far edge: a source 1 wide enlarged to 40 gives 1.025 for the last column's
    // second sample, which truncates to 1 and is held to 0.
    return std::clamp<int64_t>(v, 0, size - 1);
}

} // namespace

namespace DECLenFUNCT {

std::shared_ptr<platform::Picture> ScalePicture(const platform::Picture *source, int64_t width,
                                                int64_t height)
{
    if (!source || source->Width() < 1 || source->Height() < 1 || width < 1 || height < 1)
        return nullptr;
    const int64_t sw = source->Width(), sh = source->Height();
    auto target = std::make_shared<platform::Picture>(width, height, 32);
    const double rx = double(sw) / double(width), ry = double(sh) / double(height);
    const Axis ax = axisFor(double(width) / double(sw));
    const Axis ay = axisFor(double(height) / double(sh));

    // The source columns of every target column, computed once.
    std::vector<int64_t> u0(static_cast<size_t>(width)), u1(static_cast<size_t>(width));
    for (int64_t i = 0; i < width; ++i) {
        const double u = double(i) * rx - ax.offset;
        u0[size_t(i)] = clampTo(int64_t(u), sw);
        u1[size_t(i)] = clampTo(int64_t(u + ax.spacing), sw);
    }
    for (int64_t j = 0; j < height; ++j) {
        const double v = double(j) * ry - ay.offset;
        const int64_t v0 = clampTo(int64_t(v), sh), v1 = clampTo(int64_t(v + ay.spacing), sh);
        for (int64_t i = 0; i < width; ++i) {
            const uint32_t p[4] = {
                source->Pixel(u0[size_t(i)], v0), source->Pixel(u1[size_t(i)], v0),
                source->Pixel(u0[size_t(i)], v1), source->Pixel(u1[size_t(i)], v1)};
            uint32_t r = 0, g = 0, b = 0;
            for (uint32_t px : p) {
                r += (px >> 16) & 0xFF;
                g += (px >> 8) & 0xFF;
                b += px & 0xFF;
            }
            // Four channel values sum to at most 1020, so each quotient fits its byte; the
            // source's alpha is ignored and the result is opaque.
            target->SetPixel(i, j, 0xFF000000u | ((r / 4) << 16) | ((g / 4) << 8) | (b / 4));
        }
    }
    return target;
}

} // namespace DECLenFUNCT
