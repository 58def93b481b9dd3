/*
 * Gives contexts that do not override them null clips and pictures, hands integer vertices to the
 * virtual fill of doubles, and estimates text measures from one normalised size.
 */
#include "platform/graphics.h"

#include "platform/text.h"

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

namespace platform {

void Graphics::FillPolygon(const std::vector<int64_t> &list)
{
    // Seven entries are element 0 plus three vertices of two coordinates.
    if (list.size() < 7)
        return;
    std::vector<double> points;
    points.reserve(list.size() - 1);
    // A lone coordinate at the end is dropped: of 8 entries, 1 to 6 are used.
    for (size_t i = 1; i + 1 < list.size(); i += 2) {
        points.push_back(double(list[i]));
        points.push_back(double(list[i + 1]));
    }
    FillPolygon(points);
}

} // namespace platform

namespace platform {

double EstimatedMetrics::SizeOf(double textSize)
{
    // NaN fails the comparison and so gives 12 too.
    return textSize > 0 && textSize < 10000 ? textSize : 12;
}

double EstimatedMetrics::WidthOf(std::string_view text, double textSize)
{
    return 0.6 * SizeOf(textSize) * double(Len(text));
}

double EstimatedMetrics::HeightOf(double textSize)
{
    return 1.2 * SizeOf(textSize);
}

double EstimatedMetrics::AscentOf(double textSize)
{
    return 0.8 * SizeOf(textSize);
}

} // namespace platform
