#pragma once
// Shrinks or enlarges a picture to a given size, each target pixel the
// channel-wise mean of four source pixels near the point it maps onto.
#include <cstdint>
#include <memory>

#include "platform/picture.h"

namespace DECLenFUNCT {

// A new opaque picture of width x height, or none for a missing source or
// a size below 1. Samples past the source's edge read the edge pixel.
std::shared_ptr<platform::Picture> ScalePicture(const platform::Picture *source, int64_t width,
                                                int64_t height);

} // namespace DECLenFUNCT
