// Squarified tree-map rows: the worst aspect ratio and the measured row.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "chart/ChartTreemapRow.h"

namespace {

// Checks how one tree-map row measures itself from its free area, its own total and the grand
// total. The helper here makes a serie whose total is preset with needsCalc cleared, and RowIn
// makes an empty row with a given area. Each sizing test adds series first and then calls Worst:
// with nullptr it stores Vertical, Width and Height in the row, while with a candidate serie it
// just returns the ratio the row would have.
std::shared_ptr<ChartSerie> SerieOf(double total)
{
    auto s = std::make_shared<ChartSerie>();
    s->Values.push_back(platform::ChartValue(total));
    s->needsCalc = false;
    s->TotalValue = total;
    return s;
}

ChartTreemapRow RowIn(int64_t w, int64_t h, double grandTotal)
{
    ChartTreemapRow row;
    row.AvailableW = w;
    row.AvailableH = h;
    row.GrandTotal = grandTotal;
    return row;
}

TEST(ChartTreemapRow, NewRowDefaults)
{
    ChartTreemapRow row;
    EXPECT_TRUE(row.Series.empty());
    EXPECT_EQ(row.Index, -1);
    EXPECT_FALSE(row.Vertical);
    EXPECT_EQ(row.Width, 0);
    EXPECT_EQ(row.total, 0.0);
}

TEST(ChartTreemapRow, WorstOfTheExampleAndOfASecondSerie)
{
    // The row takes 6/24 of the area: 600 * 6/24 = 150 wide over the full height of 400, hence
    // 400/150. A second 6 would make it 300 wide and split the height into two cells of 200, so
    // the worst ratio falls to 300/200 = 1.5.
    auto row = RowIn(600, 400, 24);
    row.AddSerie(SerieOf(6));
    EXPECT_EQ(row.total, 6.0);
    EXPECT_FLOAT_EQ(row.Worst(nullptr), float(400.0 / 150.0));
    EXPECT_TRUE(row.Vertical);
    EXPECT_EQ(row.Width, 150);
    EXPECT_EQ(row.Height, 400);
    // With a serie the fields stay as measured.
    auto second = SerieOf(6);
    EXPECT_FLOAT_EQ(row.Worst(second.get()), 1.5f);
    EXPECT_EQ(row.Width, 150);
    EXPECT_EQ(row.Series.size(), 1u);
}

TEST(ChartTreemapRow, OrientationAndTheLastRow)
{
    // A square area counts as vertical, so the orientation turns only when the height is greater
    // than the width.
    struct Case
    {
        int64_t w, h;
        bool vertical;
        int64_t width, height;
    };
    // Each row holds every remaining total, so it fills its free area.
    const Case cases[] = {
        {300, 300, true, 300, 300}, {200, 400, false, 200, 400}, {400, 200, true, 400, 200}};
    for (const auto &c : cases) {
        auto row = RowIn(c.w, c.h, 10);
        row.AddSerie(SerieOf(4));
        row.AddSerie(SerieOf(6));
        row.Worst(nullptr);
        EXPECT_EQ(row.Vertical, c.vertical) << c.w << "x" << c.h;
        EXPECT_EQ(row.Width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(row.Height, c.height) << c.w << "x" << c.h;
    }
}

TEST(ChartTreemapRow, ZeroTotalsAndZeroGrandTotalStayDefined)
{
    auto row = RowIn(600, 400, 24);
    row.AddSerie(SerieOf(6));
    auto zero = SerieOf(0);
    // A candidate with no total would get a cell without area, and its ratio is infinite rather
    // than NaN.
    EXPECT_TRUE(std::isinf(row.Worst(zero.get())));
    // With a grand total of 0 there is no share to compute: the width becomes 0 and the row still
    // spans the height of 400.
    auto empty = RowIn(600, 400, 0);
    empty.AddSerie(SerieOf(0));
    empty.Worst(nullptr);
    EXPECT_EQ(empty.Width, 0);
    EXPECT_EQ(empty.Height, 400);
}

} // namespace
