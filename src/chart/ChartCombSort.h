#pragma once

#include <memory>
#include <vector>

#include "chart/ChartSerie.h"

namespace chart {

// Ascending by TotalValue with a comb sort (shrink 1.3); equal totals are
// never exchanged directly. The tree map takes series from the end.
void CombSort(std::vector<std::shared_ptr<ChartSerie>> &series);

} // namespace chart
