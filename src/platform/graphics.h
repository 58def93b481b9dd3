#pragma once
// A surface the chart routines measure text on (and, with the painting, draw
// on): the font of the next text and its metrics in pixels. The window layer
// implements it over the system's fonts; tests use fixed metrics.
#include <string>
#include <string_view>

namespace platform {

class Graphics
{
  public:
    virtual ~Graphics() = default;

    // Font of the texts measured next: a face name ("System" the default
    // face), a size in points (0 the default size) and its style.
    std::string TextFont = "System";
    double TextSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    // Advance width of a text in the current font.
    virtual double StringWidth(std::string_view text) = 0;
    // Height of one line (ascent, descent and leading) in the current font.
    virtual double TextHeight() = 0;
    // Height above the baseline in the current font.
    virtual double TextAscent() = 0;
};

} // namespace platform
