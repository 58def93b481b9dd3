// Value following on an area chart of 10,000 points at 1100 x 500,
// offscreen: a full repaint of the control against the repaint that a move
// to a new category makes (the cached chart plus the followed point). One
// process, medians; the last line is "ratio follow=R" (follow / full).
//   chart_follow_bench [--runs N] [--png FILE]
#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ChartBenchData.h"
#include "chart_ui/ChartView.h"
#include "platform_ui/PngFile.h"

namespace {

// Takes a copy, so the caller's order stays, and needs at least one value. For an even count it
// returns the upper of the two middle ones.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The using declaration gives LastDataPoint public access, so that main can see which point a move
// reached.
class BenchView : public ChartView
{
  public:
    using ChartView::LastDataPoint;
};

} // namespace

int main(int argc, char **argv)
{
    int runs = 21;
    std::string png;
    for (int i = 1; i < argc; ++i) {
        // At least one run, because both medians index into their vectors.
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else {
            std::fprintf(stderr, "usage: chart_follow_bench [--runs N] [--png FILE]\n");
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    constexpr int kW = 1100, kH = 500, kPoints = 10000;
    BenchView view;
    view.SetLocale(std::make_shared<platform::Locale>("en_US"));
    view.Open();
    view.SetType(300);
    ChartBenchWalk walk = RandomWalkSerie(kPoints);
    auto &serie = walk.serie;
    auto &labels = walk.labels;
    view.AddSerie(serie);
    view.Axes[0]->Label = labels;
    view.Axes[0]->SetLabelInterval(1000);
    view.Axes[0]->SetMajorUnit(1000);
    view.FollowValues = true;
    view.resize(kW, kH);
    // The layout values read below come from painting, so the view is shown, its events are
    // handled and it is painted once before they are used.
    view.show();
    QApplication::processEvents();
    view.repaint();

    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point t0) {
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    const double unit = view.Axes[0]->UnitWidth;
    // Written as a negated test so that NaN is refused as well as zero and negative widths.
    if (!(unit > 0)) {
        std::fprintf(stderr, "chart_follow_bench: the chart was not laid out\n");
        return 1;
    }
    const int left = int(view.Plot->Left), top = int(view.Plot->Top);
    // Also stands for no followed point, so a first move that finds none is not counted as a
    // change.
    int64_t lastIndex = -1;
    int moves = 0, changed = 0;
    // sendEvent returns once the view has handled the move, so the time covers what is painted
    // inside the handler; an update merely queued there would fall outside it.
    auto moveTo = [&](int x) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, top + 40),
                      view.mapToGlobal(QPointF(x, top + 40)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        const auto t0 = Clock::now();
        QApplication::sendEvent(&view, &e);
        const double s = seconds(t0);
        ++moves;
        const int64_t index = view.LastDataPoint ? view.LastDataPoint->Index : -1;
        changed += index != lastIndex;
        lastIndex = index;
        return s;
    };
    std::vector<double> full, follow;
    int x = left + 10;
    // Its time is dropped, so the timed moves start after a first one. It still counts in moves:
    // 21 runs print 22.
    moveTo(x);
    for (int r = 0; r < runs; ++r) {
        // Called before the clock starts, so the timed repaint has to draw the chart anew rather
        // than reuse the cached one.
        view.Redisplay();
        auto t0 = Clock::now();
        view.repaint();
        full.push_back(seconds(t0));
        QApplication::processEvents(); // the update Redisplay asked for
        // Whole categories apart, so each move reaches a new one.
        x += std::max(1, int(std::ceil(unit)) + 1);
        // A unit of 0.1 pixel gives a step of 1 + 1 = 2 pixels. x is never wrapped back, so a
        // large --runs value leads the pointer out of the plot; the printed count of new
        // categories then falls behind the moves.
        follow.push_back(moveTo(x));
    }
    std::printf("points=%d size=%dx%d runs=%d\n", kPoints, kW, kH, runs);
    std::printf("moves=%d to a new category=%d\n", moves, changed);
    std::printf("full repaint ms=%.3f\n", median(full) * 1000);
    std::printf("follow repaint ms=%.3f\n", median(follow) * 1000);
    // Exported after all the timing, so it cannot disturb the medians. A failed save returns 1
    // before the ratio line is printed.
    if (!png.empty()) {
        std::string error;
        if (!platform::SavePicturePng(*view.ExportAsPicture(), png, error)) {
            std::fprintf(stderr, "chart_follow_bench: %s\n", error.c_str());
            return 1;
        }
        std::printf("png=%s\n", png.c_str());
    }
    std::printf("ratio follow=%.3f\n", median(follow) / median(full));
    return 0;
}
