#pragma once
// The text style of a group of chart texts: the legend, the value labels and
// the labels of an axis.
#include <cstdint>
#include <string>

#include "chart/ChartColor.h"
#include "platform/graphics.h"

class ChartLabel
{
  public:
    std::string Format;

  protected:
    std::string mTextFont;
    float mTextSize = 0;

  public:
    ChartColor TextColor = 0x000000;

  protected:
    int64_t TextAngle = 0;

  public:
    bool Shadow = false;
    ChartColor ShadowColor = 0x000000;
    bool DisplayRealValue = false;
    ChartColor BackColor = 0x000000;
    bool HasBackColor = false;

  protected:
    ChartColor BorderColor = 0x000000;

  public:
    ChartColor DefaultMarkerColor = 0x000000;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int64_t maxWidth = 0;
    int64_t Position = 0;

    // The stored font name, or "System" while none is stored.
    std::string TextFont() const { return mTextFont.empty() ? std::string("System") : mTextFont; }
    void SetTextFont(const std::string &name) { mTextFont = name; }
    // The stored size; 0 stands for the platform's default size.
    float TextSize() const { return mTextSize; }
    void SetTextSize(float size) { mTextSize = size; }
    // Sets bold, italic, underline, size and font of this style on g, in
    // that order: the order the measures and the drawing take them in.
    void ApplyFont(platform::Graphics &g) const
    {
        g.Bold = Bold;
        g.Italic = Italic;
        g.Underline = Underline;
        g.TextSize = TextSize();
        g.TextFont = TextFont();
    }

    bool DisplayTitleAndValuePie = false;

  private:
    friend class ChartRenderKey;
};
