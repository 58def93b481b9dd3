#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chart/ChartSerie.h"

// One row of the squarified tree-map layout, in whole pixels.
class ChartTreemapRow
{
  public:
    virtual ~ChartTreemapRow() = default;

    std::vector<std::shared_ptr<ChartSerie>> Series;
    int64_t X = 0;
    int64_t Y = 0;
    int64_t AvailableW = 0;
    int64_t AvailableH = 0;
    double total = 0;
    // Total of this row's series and of every later row's.
    double GrandTotal = 0;
    bool Vertical = false;
    int64_t Width = 0;
    int64_t Height = 0;
    std::vector<std::shared_ptr<ChartTreemapRow>> Children;
    int64_t Index = -1;

    // The largest aspect ratio of the row's rectangles, with s added when s
    // is given; without s it also records the orientation and size.
    virtual float Worst(const ChartSerie *s);
    virtual void AddSerie(const std::shared_ptr<ChartSerie> &serie);
    virtual void SetupChildren() {}
};
