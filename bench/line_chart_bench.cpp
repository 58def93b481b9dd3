// A line chart of one serie of 100,000 values (seeded random walk), labels
// 1 to 100000 with a category label interval and major unit of 10000, no
// markers and no value labels, 1100 x 510: a full paint into a QImage
// against QPainter's antialiased drawPolyline (pen 1) of the same points,
// moved to the plot's origin, into an image of the same size and format.
// Runs interleaved in one process; medians reported.
//   line_chart_bench [--runs N]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ChartBenchData.h"
#include "chart/ChartCore.h"
#include "platform_ui/QtGraphics.h"

int main(int argc, char **argv)
{
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: line_chart_bench [--runs N]\n");
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    constexpr int kW = 1100, kH = 510, kPoints = 100000;
    ChartCore chart;
    chart.SetLocale(std::make_shared<platform::Locale>("en_US"));
    chart.Open();
    chart.SetType(200);
    ChartBenchWalk walk = RandomWalkSerie(kPoints);
    auto &serie = walk.serie;
    auto &labels = walk.labels;
    serie->MarkerType = 0;
    chart.AddSerie(serie);
    chart.Axes[0]->Label = labels;
    chart.Axes[0]->SetLabelInterval(10000);
    chart.Axes[0]->SetMajorUnit(10000);
    chart.SetControlSize(kW, kH);
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QtGraphics g(image);
        chart.Event_Paint(g); // lays out the plot and leaves mPts
    }
    std::vector<QPoint> pts;
    pts.reserve(serie->mPts.size());
    for (const auto &p : serie->mPts)
        pts.emplace_back(int(p.X + chart.Plot->Left), int(p.Y + chart.Plot->Top));
    using Clock = std::chrono::steady_clock;
    std::vector<double> paint, qt;
    for (int r = 0; r < runs; ++r) {
        image.fill(Qt::white);
        {
            QtGraphics g(image);
            const auto t0 = Clock::now();
            chart.Event_Paint(g);
            paint.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(0x33, 0x66, 0xCC), 1));
            const auto t0 = Clock::now();
            p.drawPolyline(pts.data(), int(pts.size()));
            p.end();
            qt.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
    }
    auto median = [](std::vector<double> x) {
        std::sort(x.begin(), x.end());
        return x[x.size() / 2];
    };
    const double a = median(paint), q = median(qt);
    std::printf("points %d runs %d\n", kPoints, runs);
    std::printf("paint_seconds %.4f\npolyline_seconds %.4f\n", a, q);
    std::printf("ratio %.3f\n", q > 0 ? a / q : 0.0);
    return 0;
}
