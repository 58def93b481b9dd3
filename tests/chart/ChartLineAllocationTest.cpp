// The line plot's work per point allocates nothing: once a serie's points
// have been stored, painting it again asks the heap for no memory, however
// many points it has. The allocations of this test program are counted
// while a test asks for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ChartProbe.h"

namespace {

thread_local bool tCounting = false;
thread_local long tAllocations = 0;

void *allocate(std::size_t n)
{
    if (tCounting)
        ++tAllocations;
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t n)
{
    return allocate(n);
}
void *operator new[](std::size_t n)
{
    return allocate(n);
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept
{
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

class LineProbe : public ChartProbe
{
  public:
    using ChartCore::PlotLine;
};

// The allocations of the first paint of a serie and of the one after it.
std::pair<long, long> allocationsOfTwoPaints(int64_t points, int64_t precision)
{
    LineProbe p;
    p.SetType(200);
    p.Axes = {std::make_shared<ChartAxis>(), std::make_shared<ChartAxis>()};
    p.Axes[0]->UnitWidth = 1000.0 / double(points);
    p.Axes[1]->UnitWidth = 4;
    p.Axes[1]->SetMajorUnit(1);
    p.Plot = std::make_shared<ChartPlot>();
    p.Plot->Width = 1000;
    p.Plot->Height = 500;
    p.BaseDrawY = 500;
    p.Precision = precision;
    auto s = std::make_shared<ChartSerie>();
    s->MarkerType = 0;
    s->FillColor = 0x3366CC;
    for (int64_t i = 0; i < points; ++i) {
        s->Values.emplace_back(double((i * 37) % 101));
        p.Labels.push_back(std::to_string(i + 1));
    }
    s->Values[size_t(points / 2)] = platform::ChartValue(); // a gap
    p.Series.push_back(s);
    NullGraphics g(1100, 510); // as large as a report chart
    tAllocations = 0;
    tCounting = true;
    p.PlotLine(g, -1, false);
    const long first = tAllocations;
    tAllocations = 0;
    p.PlotLine(g, -1, false);
    tCounting = false;
    EXPECT_EQ(s->mPts.size(), size_t((points - 1) / precision + 1));
    return {first, tAllocations};
}

TEST(ChartLineAllocation, APaintAllocatesNothingPerPoint)
{
    struct Case
    {
        int64_t points, precision;
    } cases[] = {{1000, 1}, {100000, 1}, {100000, 7}};
    for (const Case &c : cases) {
        const auto [first, second] = allocationsOfTwoPaints(c.points, c.precision);
        EXPECT_LE(first, 2) << c.points << " points by " << c.precision
                            << ": the stored points in one piece";
        EXPECT_EQ(second, 0) << c.points << " points by " << c.precision;
    }
    // The count sees allocations at all.
    tAllocations = 0;
    tCounting = true;
    auto v = std::make_unique<std::vector<int>>(100);
    tCounting = false;
    EXPECT_EQ(tAllocations, 2);
}

} // namespace
