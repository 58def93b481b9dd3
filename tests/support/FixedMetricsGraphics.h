#pragma once
// Text metrics that do not depend on fonts: every character is CharWidth
// pixels wide (bold ones BoldExtra more), a line LineHeight high. Records
// the fonts it was asked to measure in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"

class FixedMetricsGraphics : public platform::Graphics
{
  public:
    double CharWidth = 7;
    double BoldExtra = 0;
    double LineHeight = 14;
    double Ascent = 11;
    // One entry per measured text while Record is set: the font name and
    // size it was measured in, and the text.
    bool Record = true;
    std::vector<std::string> Measured;

    double StringWidth(std::string_view text) override
    {
        if (Record)
            Measured.push_back(TextFont + ":" + std::to_string(int64_t(TextSize)) + ":" +
                               std::string(text));
        int64_t chars = 0;
        for (unsigned char ch : text)
            if ((ch & 0xC0) != 0x80)
                ++chars;
        return double(chars) * (CharWidth + (Bold ? BoldExtra : 0));
    }
    double TextHeight() override { return LineHeight; }
    double TextAscent() override { return Ascent; }
};
