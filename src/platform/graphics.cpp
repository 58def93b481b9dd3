#include "platform/graphics.h"

namespace platform {

// A measuring-only context has no surface: it makes neither clips nor pictures.
std::unique_ptr<Graphics> Graphics::Clip(double, double, double, double)
{
    return nullptr;
}

std::unique_ptr<GraphicsPicture> Graphics::NewPicture(int64_t, int64_t)
{
    return nullptr;
}

} // namespace platform
