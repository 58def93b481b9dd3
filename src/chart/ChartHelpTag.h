#pragma once
// State of the help-tag bubble: the point it shows and its cached picture.
#include <cstdint>
#include <memory>

#include "platform/graphics.h"

class ChartHelpTag
{
  public:
    // Where the tail sits: a sum of the flags below, 0 when the bubble fits
    // neither above nor below the point.
    enum : int64_t { TailLeft = 1, TailRight = 2, TailTop = 4, TailBottom = 8 };

    int64_t TailPosition = 0;
    int64_t Value = 0;
    // The composed bubble with its tail and mask; none: compose it anew.
    std::shared_ptr<platform::GraphicsPicture> Buffer;
    bool Visible = false;
    int64_t Serie = 0;
    int64_t TailX = 0;
    int64_t TailY = 0;
};
