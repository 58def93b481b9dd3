/*
 * Sorts a list of series in place by exchanging out-of-order pairs a shrinking distance apart.
 */
#include "chart/ChartCombSort.h"

#include <cstddef>
#include <utility>

namespace chart {

void CombSort(std::vector<std::shared_ptr<ChartSerie>> &series)
{
    const size_t n = series.size();
    size_t gap = n;
    bool swapped = false;
    // For 10 series the gap runs 7, 5, 3, 2, 1, then stays 1 until a pass swaps nothing.
    while (gap > 1 || swapped) {
        if (gap > 1)
            gap = size_t(double(gap) / 1.3);
        if (gap < 1)
            gap = 1;
        swapped = false;
        for (size_t i = 0; i + gap < n; ++i) {
            if (series[i]->Operator_compare(series[i + gap].get()) > 0) {
                std::swap(series[i], series[i + gap]);
                swapped = true;
            }
        }
    }
}

} // namespace chart
