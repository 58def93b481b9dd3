#pragma once
// The data of the chart benchmarks: one serie of a seeded positive random
// walk (steps of -10..10 from 1000, never below 1) with the labels 1 .. n.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chart/ChartSerie.h"
#include "platform/ChartValue.h"

struct ChartBenchWalk
{
    std::shared_ptr<ChartSerie> serie = std::make_shared<ChartSerie>();
    std::vector<platform::ChartValue> labels;
};

inline ChartBenchWalk RandomWalkSerie(int points)
{
    ChartBenchWalk w;
    std::mt19937 rng(20261226);
    double v = 1000;
    w.serie->Values.reserve(size_t(points));
    w.labels.reserve(size_t(points));
    for (int i = 0; i < points; ++i) {
        v = std::max(1.0, v + double(int(rng() % 21) - 10));
        w.serie->Values.emplace_back(v);
        w.labels.emplace_back(std::to_string(i + 1));
    }
    return w;
}
