// Recalc(false) plus the value of every point of a line chart of N points
// (default 100,000: Type 200, one serie with some Nil values, numeric category
// labels, not continuous, plot 1200 x 600) against a bare QPainter polyline of
// the same points into a 1200 x 600 QImage: what any paint of that chart
// costs at the least. One run of each; the font database is loaded first, as
// the window's first paint would have.
//
//   chart_recalc_bench [--points N] [--keep DIR]
//
// Prints both times and ratio=recalc/polyline. With --keep, DIR holds
// series.csv (label,value; empty for Nil) and stats.txt (slope=, intercept=,
// r= and ma7=, the 7-point moving average, comma-separated, empty for Nil)
// of that serie, for an outside check.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "chart/ChartCore.h"
#include "platform/text.h"
#include "platform_ui/QtGraphics.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchChart : public ChartCore
{
  public:
    using ChartCore::GetValue;

  protected:
    // Recalc runs before any paint: it measures with the fonts the paint uses.
    std::unique_ptr<platform::Graphics> MakeMeasureGraphics() override
    {
        return QtGraphics::NewMeasuring();
    }
};

std::string text(double v)
{
    return std::isfinite(v) ? platform::NumberText(v) : std::string("nan");
}

} // namespace

int main(int argc, char **argv)
{
    long points = 100000;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--points" && i + 1 < argc)
            points = std::atol(argv[++i]);
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: chart_recalc_bench [--points N] [--keep DIR]\n");
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QtGraphics::NewMeasuring()->StringWidth("0");

    BenchChart chart;
    chart.SetLocale(std::make_shared<platform::Locale>("en_US"));
    chart.Open();
    chart.SetType(200);
    auto serie = std::make_shared<ChartSerie>();
    unsigned x = 4711;
    serie->Values.reserve(size_t(points));
    chart.Axes[0]->Label.reserve(size_t(points));
    for (long i = 0; i < points; ++i) {
        x = x * 1103515245u + 12345u;
        chart.Axes[0]->Label.emplace_back(double(i + 1));
        if ((x >> 16) % 50 == 0)
            serie->Values.emplace_back(); // Nil
        else
            serie->Values.emplace_back(double(long(x >> 8) % 200000 - 50000) / 100 + 0.01 * i);
    }
    chart.AddSerie(serie);
    chart.Plot->Left = 0;
    chart.Plot->Top = 0;
    chart.Plot->Width = 1200;
    chart.Plot->Height = 600;

    // The recalculation and every point's value, as a paint of the plot asks.
    auto r0 = Clock::now();
    chart.Recalc(false);
    double sum = 0;
    long drawn = 0;
    for (long i = 0; i < points; ++i) {
        bool missing = false;
        const double v = chart.GetValue(i, 0, missing, false, false);
        if (!missing) {
            sum += v;
            ++drawn;
        }
    }
    auto r1 = Clock::now();

    // The floor: the same points, already in pixels, as one polyline.
    const ChartAxis &values = *chart.Axes[1];
    const double lo = values.MinimumScale(), hi = values.MaximumScale();
    const double xStep = 1200.0 / double(std::max(1L, points - 1));
    QPolygonF line;
    line.reserve(points);
    for (long i = 0; i < points; ++i) {
        const double v =
            serie->Values[size_t(i)].IsNull() ? 0 : serie->Values[size_t(i)].ToDouble();
        line.append(QPointF(double(i) * xStep, 600 - (v - lo) / (hi - lo) * 600));
    }
    QImage image(1200, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    auto p0 = Clock::now();
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 1));
        painter.drawPolyline(line);
    }
    auto p1 = Clock::now();

    const double recalcS = std::chrono::duration<double>(r1 - r0).count();
    const double polylineS = std::chrono::duration<double>(p1 - p0).count();
    std::printf("chart_recalc_bench: points=%ld drawn=%ld labels=%s recalc_s=%.5f polyline_s=%.5f "
                "ratio=%.3f\n",
                points, drawn, std::to_string(chart.Axes[0]->Label.size()).c_str(), recalcS,
                polylineS, polylineS > 0 ? recalcS / polylineS : 0.0);
    (void)sum;

    if (!keep.empty()) {
        namespace fs = std::filesystem;
        fs::create_directories(keep);
        std::ofstream csv(fs::path(keep) / "series.csv", std::ios::binary);
        csv << "label,value\n";
        for (long i = 0; i < points; ++i) {
            const auto &v = serie->Values[size_t(i)];
            csv << chart.Axes[0]->Label[size_t(i)].ToText() << ","
                << (v.IsNull() ? std::string() : platform::NumberText(v.ToDouble())) << "\n";
        }
        const Pair fit = chart.TrendLine(0, false);
        const double r = chart.Correlation();
        chart.MovingAverage(0, 7);
        std::ofstream stats(fs::path(keep) / "stats.txt", std::ios::binary);
        stats << "slope=" << text(fit.Left) << "\nintercept=" << text(fit.Right)
              << "\nr=" << text(r) << "\nma7=";
        const auto &ma = chart.MarkSeries.back()->Values;
        for (size_t i = 0; i < ma.size(); ++i)
            stats << (i ? "," : "")
                  << (ma[i].IsNull() ? std::string() : platform::NumberText(ma[i].ToDouble()));
        stats << "\n";
    }
    return drawn > 0 ? 0 : 1;
}
