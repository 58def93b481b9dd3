// LoadFromCSV of a header and N lines (default 100,000) of five numeric
// columns against the floor of this machine: the same text cut into lines and
// fields with every number read by std::from_chars. One run of each.
//
//   chart_bench [--lines N] [--keep DIR]
//
// Prints one line with both times and ratio=load/floor. With --keep, DIR
// holds input.csv and output.csv, the chart's ToCSV with the same separator.
#include "chart/ChartCore.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string makeInput(long lines)
{
    std::string text = "Alpha;Beta;Gamma;Delta;Epsilon\n";
    text.reserve(size_t(lines) * 48);
    unsigned x = 12345;
    char buf[32];
    for (long l = 0; l < lines; ++l) {
        for (int c = 0; c < 5; ++c) {
            x = x * 1103515245u + 12345u;
            long cents = long(x >> 8) % 2000000 - 1000000;
            int n = std::snprintf(buf, sizeof buf, "%s%ld.%02ld", cents < 0 ? "-" : "",
                                  std::labs(cents) / 100, std::labs(cents) % 100);
            if (c)
                text += ';';
            text.append(buf, size_t(n));
        }
        text += '\n';
    }
    return text;
}

// Lines and fields, each number read: what any loader of this text must do.
double floorRead(const std::string &text, std::vector<std::vector<double>> &columns)
{
    std::string_view all(text);
    size_t start = all.find('\n') + 1; // the header holds no numbers
    double sum = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        size_t f = 0, col = 0;
        while (f <= line.size()) {
            size_t sep = line.find(';', f);
            if (sep == std::string_view::npos)
                sep = line.size();
            double v = 0;
            std::from_chars(line.data() + f, line.data() + sep, v);
            if (col < columns.size())
                columns[col].push_back(v);
            sum += v;
            ++col;
            f = sep + 1;
        }
        start = end + 1;
    }
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    long lines = 100000;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--lines" && i + 1 < argc)
            lines = std::atol(argv[++i]);
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: chart_bench [--lines N] [--keep DIR]\n");
            return 2;
        }
    }
    const std::string input = makeInput(lines);

    auto f0 = Clock::now();
    std::vector<std::vector<double>> columns(5);
    for (auto &c : columns)
        c.reserve(size_t(lines));
    volatile double sink = floorRead(input, columns);
    (void)sink;
    auto f1 = Clock::now();

    ChartCore chart;
    chart.SetLocale(std::make_shared<platform::Locale>("en_US"));
    chart.Open();
    auto l0 = Clock::now();
    chart.LoadFromCSV(input, true, ";", false, false);
    auto l1 = Clock::now();

    const double floorS = std::chrono::duration<double>(f1 - f0).count();
    const double loadS = std::chrono::duration<double>(l1 - l0).count();
    const bool loaded =
        chart.LastError.empty() && chart.Series.size() == 5 && chart.Series[4]->Count() == lines;
    std::printf("chart_bench: lines=%ld columns=5 loaded=%s load_s=%.4f floor_s=%.4f ratio=%.2f\n",
                lines, loaded ? "yes" : "no", loadS, floorS, floorS > 0 ? loadS / floorS : 0.0);

    if (!keep.empty()) {
        std::filesystem::create_directories(keep);
        std::ofstream(std::filesystem::path(keep) / "input.csv", std::ios::binary) << input;
        std::ofstream(std::filesystem::path(keep) / "output.csv", std::ios::binary)
            << chart.ToCSV(";");
    }
    return loaded ? 0 : 1;
}
