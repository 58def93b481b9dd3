// Series ordering for the tree map: ascending totals by comb sort.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartProbe.h"
#include "chart/ChartCombSort.h"

namespace {

// TotalValue is left unset and needsCalc is raised, so the totals read back later have to be
// worked out from Values during the sort.
std::vector<std::shared_ptr<ChartSerie>> SeriesOf(const std::vector<double> &totals)
{
    std::vector<std::shared_ptr<ChartSerie>> out;
    for (double t : totals) {
        auto s = std::make_shared<ChartSerie>();
        s->Values.push_back(platform::ChartValue(t));
        s->needsCalc = true;
        out.push_back(s);
    }
    return out;
}

std::vector<double> TotalsOf(const std::vector<std::shared_ptr<ChartSerie>> &series)
{
    std::vector<double> out;
    for (const auto &s : series)
        out.push_back(s->TotalValue);
    return out;
}

TEST(ChartCombSort, SortsAscendingByTotal)
{
    struct Case
    {
        std::vector<double> in, out;
    };
    // Covers a single swap, a short mixed list, a fully reversed run of ten, and a list with a
    // negative, a fraction and an equal pair; both 2s must survive the sort.
    const Case cases[] = {
        {{5, 3}, {3, 5}},
        {{1, 4, 2, 3}, {1, 2, 3, 4}},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{2, -1, 2, 0.5}, {-1, 0.5, 2, 2}},
    };
    for (const auto &c : cases) {
        auto series = SeriesOf(c.in);
        chart::CombSort(series);
        EXPECT_EQ(TotalsOf(series), c.out);
    }
}

TEST(ChartCombSort, ShortArraysStayAsTheyAre)
{
    std::vector<std::shared_ptr<ChartSerie>> none;
    chart::CombSort(none);
    EXPECT_TRUE(none.empty());
    auto one = SeriesOf({7});
    // Keeping the pointer lets the check below tell the very same object from an equal copy.
    const auto first = one[0];
    chart::CombSort(one);
    // A wrong size has to stop the test here, because one[0] is read next.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], first);
    // The control sorts through the same routine.
    ChartProbe c;
    auto two = SeriesOf({5, 3});
    c.CombSort(two);
    EXPECT_EQ(TotalsOf(two), (std::vector<double>{3, 5}));
}

} // namespace
