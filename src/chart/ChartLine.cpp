/*
 * Fills in a line's style; the second constructor leaves Visible to its in-class initializer,
 * false.
 */
#include "chart/ChartLine.h"

ChartLine::ChartLine() : Width(1), FillType(3), FillColor(0x000000), Visible(true) {}

ChartLine::ChartLine(ChartColor colour, int64_t width, int64_t fillType)
    : Width(width), FillType(fillType), FillColor(colour)
{}
