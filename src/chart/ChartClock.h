#pragma once
// The monotonic clock the chart's animation reads, behind an interface so
// that tests can set the time by hand.
#include <chrono>

class ChartClock
{
  public:
    virtual ~ChartClock() = default;
    // Microseconds since an arbitrary fixed start; never goes back on its own.
    virtual double Microseconds() = 0;
};

class SteadyChartClock : public ChartClock
{
  public:
    double Microseconds() override
    {
        using namespace std::chrono;
        return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
};
