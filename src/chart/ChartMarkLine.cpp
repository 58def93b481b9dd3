/*
 * Builds a mark line and settles its label colour at construction, so later changes to FillColor
 * do not reach the label.
 */
#include "chart/ChartMarkLine.h"

ChartMarkLine::ChartMarkLine(double value, const std::string &label, ChartColor colour,
                             int64_t width, ChartColor labelColour)
    : ChartLine(colour, width, 1), Label(label), Value(value),
      LabelColor(labelColour == kChartNoColor ? colour : labelColour)
{}
