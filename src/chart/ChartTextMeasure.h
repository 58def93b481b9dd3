#pragma once
// Text metrics of the chart's fonts, as the recalculation measures its labels
// on a 1 by 1 picture: "System" is DejaVu Sans, sizes are points at 72 dpi
// (so a point is a pixel), size 0 is 12 points. Without an application object
// there are no fonts to ask, and the metrics are estimated from the size.
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics.h"
#include "platform/picture.h"

class ChartTextMeasure : public platform::Graphics
{
  public:
    explicit ChartTextMeasure(const platform::Picture &picture);
    ~ChartTextMeasure() override;

    double StringWidth(std::string_view text) override;
    double TextHeight() override;
    double TextAscent() override;

  private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};
