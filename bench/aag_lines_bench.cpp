// The line plot's segments: 100,000 whole-pixel segments of a seeded random
// walk across 1100 x 510 drawn with AAG_DrawDottedLineA (dash 3, gap 1, pen
// 1, band 1) against QPainter's antialiased drawLine (pen 1) of the same
// segments into the same image. Runs interleaved, medians reported, with
// the heap allocations per segment of the antialiased routine.
//   aag_lines_bench [--runs N]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "platform_ui/QtGraphics.h"

namespace {
// Raised by the replaced operator new below, so it covers plain new in the whole process, Qt's
// included, but not memory taken straight from malloc. It is atomic because library threads may
// allocate too.
std::atomic<long long> allocations{0};
}

void *operator new(std::size_t n)
{
    ++allocations;
    // malloc(0) may return null, which would look like a failure here, so a request for zero bytes
    // asks for one.
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
// Both forms of delete have to be replaced along with new, because the memory comes from malloc
// and must go back through free.
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

int main(int argc, char **argv)
{
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        // atoi gives 0 for text that is no number; the floor of 1 keeps the medians from being
        // taken of an empty vector.
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: aag_lines_bench [--runs N]\n");
            return 2;
        }
    }
    // Must be set before the application object is built, since Qt picks its platform plugin
    // there. A value already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    constexpr int kW = 1100, kH = 510, kSegments = 100000;
    std::mt19937 rng(20261226);
    // One point more than there are segments, as segment i runs from walk[i] to walk[i + 1].
    std::vector<QPoint> walk(kSegments + 1);
    int x = kW / 2, y = kH / 2;
    for (auto &p : walk) {
        // The remainder is 0 to 20, so a step is -10 to 10. The clamp holds the walk inside the
        // image: from x = 1095 a step of 10 ends at 1099.
        x = std::clamp(x + int(rng() % 21) - 10, 0, kW - 1);
        y = std::clamp(y + int(rng() % 21) - 10, 0, kH - 1);
        p = QPoint(x, y);
    }
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    using Clock = std::chrono::steady_clock;
    std::vector<double> aag, qt;
    long long aagAllocations = 0;
    for (int r = 0; r < runs; ++r) {
        image.fill(Qt::white);
        {
            QtGraphics g(image);
            g.ForeColor = 0x3366CC;
            AntialiasedGraphics::AAG_DrawDottedLineA(g, 0, 0, 1, 1, 3, 1, 1,
                                                     1); // warm the buffers
            const long long before = allocations.load();
            const auto t0 = Clock::now();
            for (int i = 0; i < kSegments; ++i)
                AntialiasedGraphics::AAG_DrawDottedLineA(
                    g, walk[i].x(), walk[i].y(), walk[i + 1].x(), walk[i + 1].y(), 3, 1, 1, 1);
            aag.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            // Each run overwrites this, so the last run's count is printed. A growing aag vector
            // can add one allocation, 0.00001 per segment, which four decimals show as 0.0000.
            aagAllocations = allocations.load() - before;
        }
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            // The same colour as 0x3366CC above, split into its channels.
            p.setPen(QPen(QColor(0x33, 0x66, 0xCC), 1));
            const auto t0 = Clock::now();
            for (int i = 0; i < kSegments; ++i)
                p.drawLine(walk[i], walk[i + 1]);
            // Ended inside the timed span, so work the painter has put off until then counts as
            // well.
            p.end();
            qt.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
    }
    // Sorts its own copy. An even number of runs gives the upper middle value: of four, the third
    // smallest.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double a = median(aag), q = median(qt);
    std::printf("segments %d runs %d\n", kSegments, runs);
    std::printf("aag_seconds %.4f\nqpainter_seconds %.4f\n", a, q);
    std::printf("allocations_per_segment %.4f\n", double(aagAllocations) / kSegments);
    std::printf("ratio %.3f\n", q > 0 ? a / q : 0.0);
    return 0;
}
