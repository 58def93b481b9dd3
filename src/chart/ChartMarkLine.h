#pragma once
// A line drawn at a value of the value scale, with a label.
#include <string>

#include "chart/ChartLine.h"

class ChartMarkLine : public ChartLine
{
  public:
    using ChartLine::ChartLine;
    // A line of style 1 (invisible until drawn by the marks); a label colour
    // of 1 means the line's own colour.
    ChartMarkLine(double value, const std::string &label, ChartColor colour, int64_t width,
                  ChartColor labelColour);

    std::string Label;
    double Value = 0;
    ChartColor LabelColor = 0x000000;
};
