// The scatter and pie plots against bare QPainter drawing the same shapes,
// side by side in one run: 100,000 scatter markers (circles of 9 pixels on
// a 1000 x 700 picture) against antialiased QPainter circles, and a pie of
// 360 slices painted by the control against QPainter::drawPie of the same
// sectors with their start lines. Prints the times, then
// "ratio scatter=R pie=R" (plot time / QPainter time) last.
//   radial_plots_bench [--png DIR]
// With --png DIR it also writes the control's paint of a small fixed data set
// as DIR/<type>.png for the pie, doughnut, 3-D pie, radar, scatter and tree
// map types.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "chart/ChartCore.h"
#include "platform_ui/QtGraphics.h"

namespace {

using V = platform::ChartValue;

// The using-declarations make BaseDrawY and PlotScatter callable from the free functions below, so
// scatterBench can set the base line itself and time the plot alone, without the rest of
// Event_Paint.
class BenchChart : public ChartCore
{
  public:
    using ChartCore::BaseDrawY;
    using ChartCore::PlotScatter;
};

constexpr int kWidth = 1000, kHeight = 700;
constexpr int kPoints = 100000;
constexpr int kSlices = 360;
constexpr double kPi = 3.141592653589793;

// The locale is named outright, so the machine's own setting does not pick it. It is set before
// Open, and the type comes last; both benchmarks and the pictures start from this one sequence.
std::unique_ptr<BenchChart> openedChart(int64_t type)
{
    auto c = std::make_unique<BenchChart>();
    c->SetLocale(std::make_shared<platform::Locale>("de_DE"));
    c->Open();
    c->SetType(type);
    return c;
}

// The same pseudo-random points on every run.
std::vector<std::pair<int, int>> points()
{
    std::vector<std::pair<int, int>> out;
    out.reserve(kPoints);
    uint32_t seed = 20261226;
    auto next = [&seed](int range) {
        // A linear congruential step; the unsigned product wraps at 32 bits by definition, so the
        // sequence is the same on each platform. The shift below drops the low eight bits, which
        // repeat after short periods in such a generator.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < kPoints; ++i) {
        // next(990) gives 0 to 989, so x lies in 5 to 994, and y in 5 to 694. A marker reaches 4.5
        // pixels from its centre and so stays wholly inside the picture. Two statements fix that x
        // is drawn before y; as arguments of one call their order would be unspecified.
        const int x = 5 + next(kWidth - 10);
        const int y = 5 + next(kHeight - 10);
        out.emplace_back(x, y);
    }
    return out;
}

void scatterBench(double &plotSeconds, double &painterSeconds)
{
    const auto pts = points();
    auto c = openedChart(601);
    auto s = std::make_shared<ChartSerie>();
    s->FillColor = 0x3366CC;
    s->MarkerType = 1;
    s->MarkerSize = 9;
    c->Axes[0]->Label.reserve(pts.size());
    for (const auto &p : pts) {
        c->Axes[0]->Label.emplace_back(double(p.first));
        // Picture rows count downward and chart values upward, so y is turned over: row 200
        // becomes the value 500, which a base line at 700 and one pixel per unit bring back to row
        // 200. Both sides then draw at the same places.
        s->Values.emplace_back(double(kHeight - p.second));
    }
    c->Series.push_back(s);
    // One pixel per unit both ways, the value 0 on the bottom edge.
    for (size_t k = 0; k < 2; ++k) {
        c->Axes[k]->SetMinimumScale(0);
        c->Axes[k]->SetMajorUnit(1);
        c->Axes[k]->UnitWidth = 1;
    }
    // PlotScatter is called directly here, so the base line is given by hand. It has to equal the
    // kHeight used when the values were turned over.
    c->BaseDrawY = kHeight;
    c->Precision = 1;
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The white fill and the construction of the drawing object are inside the timed part, here
    // and in the QPainter version, so both times carry the same fixed cost.
    plotSeconds = bench::BestOfThree([&] {
        img.fill(Qt::white);
        QtGraphics g(img);
        c->PlotScatter(g, -1);
    });
    // A difference is reported on stderr and the run goes on: the ratio is still printed and the
    // exit code does not change, so the message has to be read along with the figures.
    if (s->mPts.size() != pts.size())
        std::fprintf(stderr, "radial_plots_bench: scatter placed %zu of %zu points\n",
                     s->mPts.size(), pts.size());
    const QColor colour(0x33, 0x66, 0xCC);
    painterSeconds = bench::BestOfThree([&] {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Without a pen the outline adds no width, and the circle is exactly 9 pixels across: the
        // point (100, 200) fills the box from 95.5 to 104.5 by 195.5 to 204.5.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const auto &pt : pts)
            p.drawEllipse(QRectF(pt.first - 4.5, pt.second - 4.5, 9, 9));
    });
}

// The slice values run 1 to 7 and start again, so the pie mixes narrow and wide sectors. pieBench
// repeats the formula 1 + i % 7 for its own drawing; a change here has to be made there too.
std::unique_ptr<BenchChart> pieChart(int64_t type, int slices, int64_t w, int64_t h)
{
    auto c = openedChart(type);
    // Legend and border are switched off because the QPainter side draws neither.
    c->LegendPosition = ChartCore::PositionNone;
    c->Border = false;
    for (int i = 0; i < slices; ++i) {
        auto s = std::make_shared<ChartSerie>();
        s->Title = "Slice " + std::to_string(i + 1);
        s->Values.emplace_back(double(1 + i % 7));
        c->AddSerie(s);
    }
    c->SetControlSize(w, h);
    return c;
}

void pieBench(double &plotSeconds, double &painterSeconds)
{
    auto c = pieChart(800, kSlices, kWidth, kHeight);
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    plotSeconds = bench::BestOfThree([&] {
        img.fill(Qt::white);
        QtGraphics g(img);
        c->Event_Paint(g);
    });
    // The same sectors round the same centre: the plot square of the paint.
    double total = 0;
    // For 360 slices this is 51 full rounds of 28 plus 1 + 2 + 3, so 1434.
    for (int i = 0; i < kSlices; ++i)
        total += double(1 + i % 7);
    // The side is 700 - 40 = 660, which puts the box at (170, 20) and its centre at (500, 350).
    const int side = std::min(kWidth, kHeight) - 40;
    const QRectF box((kWidth - side) / 2.0, (kHeight - side) / 2.0, side, side);
    const QPointF centre = box.center();
    painterSeconds = bench::BestOfThree([&] {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        double start = 0;
        for (int i = 0; i < kSlices; ++i) {
            // Angles are in radians and grow clockwise on the screen, because y points down;
            // drawPie counts the other way and therefore gets them negated. A slice of value 1 is
            // 360 / 1434 = 0.251 degrees, which rounds to 4 sixteenths.
            const double sweep = double(1 + i % 7) / total * 2 * kPi;
            p.setPen(Qt::NoPen);
            // 37 and 360 share no factor, so the 360 slices get 360 different hues and neighbours
            // differ clearly.
            p.setBrush(QColor::fromHsv((i * 37) % 360, 160, 220));
            // Qt counts sixteenths of a degree, counter-clockwise.
            p.drawPie(box, int(std::lround(-start * 180 / kPi * 16)),
                      int(std::lround(-sweep * 180 / kPi * 16)));
            p.setPen(QPen(Qt::white, 1));
            p.drawLine(centre, QPointF(centre.x() + std::cos(start) * side / 2,
                                       centre.y() + std::sin(start) * side / 2));
            start += sweep;
        }
    });
}

// A small fixed data set of each type, painted by the control.
bool writePictures(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return false;
    // A picture that cannot be written clears ok but does not stop the loop, so the remaining
    // types are still painted.
    bool ok = true;
    for (int64_t type : {800, 801, 810, 900, 901, 600, 1000}) {
        auto c = openedChart(type);
        c->Title = "Typ " + std::to_string(type);
        const double values[3][6] = {
            {12, 30, 18, 25, 9, 20}, {22, 14, 28, 10, 26, 16}, {8, 20, 12, 32, 18, 6}};
        const char *titles[] = {"Miete", "Lohn", "Reisen"};
        for (int s = 0; s < 3; ++s) {
            auto serie = std::make_shared<ChartSerie>();
            serie->Title = titles[s];
            for (double v : values[s])
                serie->Values.emplace_back(v);
            if (type == 901)
                serie->Transparency = 50;
            c->AddSerie(serie);
        }
        // Integer division picks out type 600, whose labels are the numbers 2, 6, 10 up to 22 and
        // serve as x values; the other types get the texts Q1 to Q6.
        for (int i = 0; i < 6; ++i)
            c->Axes[0]->Label.emplace_back(type / 100 == 6 ? V(double(4 * i + 2))
                                                           : V("Q" + std::to_string(i + 1)));
        if (type / 100 == 9) {
            c->Axes[0]->MajorGridLine = std::make_shared<ChartLine>(0xC0C0C0, 1, 1);
            c->Axes[0]->MajorGridLine->Visible = true;
            c->Axes[1]->MajorGridLine = std::make_shared<ChartLine>(0xD8D8D8, 1, 1);
            c->Axes[1]->MajorGridLine->Visible = true;
        }
        if (type == 1000)
            c->setDataLabel("System", 12, 0xFFFFFF, false, 0, "Title", false, 0);
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        c->SetControlSize(img.width(), img.height());
        {
            // The inner block ends the drawing object before the image is converted and saved, so
            // nothing is still painting on it.
            QtGraphics g(img);
            c->Event_Paint(g);
        }
        const QString file = dir + "/" + QString::number(type) + ".png";
        if (!img.convertToFormat(QImage::Format_RGB32).save(file, "PNG")) {
            std::fprintf(stderr, "radial_plots_bench: cannot write %s\n", qPrintable(file));
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable while the application object is constructed, so it must be set before
    // that. A value already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QString pngDir;
    for (int i = 1; i < argc; ++i) {
        // A --png without a folder after it fails the second test and ends in the usage message
        // with exit code 2.
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            pngDir = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: radial_plots_bench [--png DIR]\n");
            return 2;
        }
    }
    if (!pngDir.isEmpty() && !writePictures(pngDir))
        return 1;
    double scatterPlot = 0, scatterPainter = 0, piePlot = 0, piePainter = 0;
    scatterBench(scatterPlot, scatterPainter);
    pieBench(piePlot, piePainter);
    std::printf("scatter %d points: plot %.1f ms, QPainter %.1f ms\n", kPoints, scatterPlot * 1000,
                scatterPainter * 1000);
    std::printf("pie %d slices: paint %.1f ms, QPainter %.1f ms\n", kSlices, piePlot * 1000,
                piePainter * 1000);
    // Above 1 the chart is slower than bare QPainter: 50 ms against 25 ms prints 2.00.
    std::printf("ratio scatter=%.2f pie=%.2f\n", scatterPlot / scatterPainter,
                piePlot / piePainter);
    return 0;
}
