#pragma once
// State of the help-tag bubble: the point it shows and its cached picture.
#include <cstdint>
#include <memory>

#include "platform/picture.h"

class ChartHelpTag
{
  public:
    int64_t TailPosition = 0;
    int64_t Value = 0;
    std::shared_ptr<platform::Picture> Buffer;
    bool Visible = false;
    int64_t Serie = 0;
    int64_t TailX = 0;
    int64_t TailY = 0;
};
