// The grow-in animation on a hand-set clock: the frame plan, which entry a
// paint shows by elapsed time, the finish, restarts and the clock going
// back, how the data grows per chart family, and a pixel probe of an eased
// column.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "ChartProbe.h"
#include "chart/ChartAnimate.h"
#include "platform_ui/QtGraphics.h"

namespace {

struct ManualClock : ChartClock
{
    double us = 0;
    double Microseconds() override { return us; }
};

class AnimProbe : public ChartProbe
{
  public:
    using ChartCore::AnimMaxFrame;
    using ChartCore::AnimPercent;
    using ChartCore::AnimTimes;

    struct Frame
    {
        int64_t percent;
        bool inProgress;
        double value;
    };
    std::vector<Frame> columns, pies;
    int treeMaps = 0, finished = 0, labels = 0;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RecordingGraphics g;

    static std::unique_ptr<AnimProbe> Make(int64_t type,
                                           std::initializer_list<double> values = {100})
    {
        auto p = std::make_unique<AnimProbe>();
        p->SetLocale(std::make_shared<platform::Locale>("en_US"));
        p->Open();
        p->SetClock(p->clock);
        p->SetType(type);
        p->SetControlSize(400, 300);
        std::vector<platform::ChartValue> labels;
        for (size_t i = 0; i < values.size(); ++i)
            labels.emplace_back("C" + std::to_string(i));
        p->Axes[0]->Label = labels;
        p->AddSerie(SerieOf(values, "S"));
        return p;
    }
    void PaintAt(double ms)
    {
        clock->us = ms * 1000;
        Event_Paint(g);
    }

  protected:
    void PlotColumn(platform::Graphics &gc, int64_t s, int64_t more) override
    {
        columns.push_back({AnimationPercent, AnimationInProgress, GetValue(0, 0, false)});
        ChartProbe::PlotColumn(gc, s, more);
    }
    void PlotPie(platform::Graphics &) override
    {
        pies.push_back({AnimationPercent, AnimationInProgress, 0});
    }
    void PlotTreeMap(platform::Graphics &, int64_t) override { ++treeMaps; }
    void RaiseAnimationFinished() override { ++finished; }
    void DrawDataLabel(platform::Graphics &gr, const ChartSerie &serie, double value, int64_t x,
                       int64_t y, int64_t w, int64_t h, bool black, int64_t align) override
    {
        ++labels;
        ChartProbe::DrawDataLabel(gr, serie, value, x, y, w, h, black, align);
    }
};

TEST(ChartAnimationPlan, EntriesEvery25MsUpTo100Percent)
{
    struct Case
    {
        int64_t time;
        std::vector<int64_t> percents; // empty: only the count is checked
        int64_t last;
    } cases[] = {
        {800,
         {0,  3,  6,  9,  12, 15, 18, 21, 25, 28, 31, 34, 37, 40, 43, 46, 50,
          53, 56, 59, 62, 65, 68, 71, 75, 78, 81, 84, 87, 90, 93, 96, 100},
         32},
        {725, {}, 28},
        {100, {0, 25, 50, 75, 100}, 4},
        {24, {0}, 0},
        {0, {0}, 0},
        {-5, {0}, 0},
    };
    for (const auto &c : cases) {
        auto a = AnimProbe::Make(100);
        a->AnimationTime = c.time;
        a->StartAnimation(true, 0);
        a->PaintAt(0);
        EXPECT_EQ(a->AnimMaxFrame, c.last) << c.time;
        ASSERT_EQ(a->AnimTimes.size(), size_t(c.last + 1)) << c.time;
        for (size_t i = 0; i < a->AnimTimes.size(); ++i)
            EXPECT_EQ(a->AnimTimes[i], 25.0 * double(i + 1));
        if (!c.percents.empty()) {
            EXPECT_EQ(a->AnimPercent, c.percents) << c.time;
        }
        EXPECT_EQ(a->AnimPercent.back(), c.last > 0 ? 100 : 0);
        // A plan of one entry is drawn once and finishes at once.
        EXPECT_EQ(a->AnimationInProgress, c.last > 0) << c.time;
    }
}

TEST(ChartAnimationFrames, EntryByElapsedTimeThenOneFinish)
{
    auto a = AnimProbe::Make(100);
    a->setDataLabel("System", 10, 0, false, 0, "#", false, 0);
    a->StartAnimation(true, 0);
    a->PaintAt(1000); // the clock starts with the first frame
    EXPECT_EQ(a->AnimIdx, 0);
    struct Step
    {
        double ms;
        int64_t entry, percent;
    } steps[] = {{25, 0, 0},    {25.01, 1, 3}, {30, 1, 3},
                 {500, 19, 59}, {800, 31, 96}, {801, 32, 100}};
    for (const auto &s : steps) {
        a->PaintAt(1000 + s.ms);
        EXPECT_EQ(a->AnimIdx, s.entry) << s.ms;
        EXPECT_EQ(a->AnimationPercent, s.percent) << s.ms;
        EXPECT_EQ(a->columns.back().percent, s.percent) << s.ms;
    }
    EXPECT_EQ(a->labels, 0); // no value labels in frames
    EXPECT_EQ(a->finished, 1);
    EXPECT_FALSE(a->AnimationInProgress);
    EXPECT_TRUE(a->FullRefresh);
    // The frame timer fires once more to ask for the final repaint.
    const int refreshes = a->refreshes;
    a->mAnimationTimer->Fire();
    EXPECT_EQ(a->refreshes, refreshes + 1);
    EXPECT_FALSE(a->mAnimationTimer->Running());
    const size_t frames = a->columns.size();
    a->PaintAt(1900); // the final, normal paint
    ASSERT_EQ(a->columns.size(), frames + 1);
    EXPECT_FALSE(a->columns.back().inProgress);
    EXPECT_EQ(a->columns.back().value, 100);
    EXPECT_GT(a->labels, 0);
    a->PaintAt(2000);
    EXPECT_EQ(a->finished, 1);
}

TEST(ChartAnimationFrames, LateFirstFrameClockBackAndRestart)
{
    auto a = AnimProbe::Make(100);
    a->clock->us = 0;
    a->StartAnimation(true, 0);
    EXPECT_EQ(a->mAnimationTimer->GetMode(), ChartTimer::Mode::Single);
    EXPECT_EQ(a->mAnimationTimer->Period(), 1);
    a->mAnimationTimer->Fire(); // period 0 and a repaint request
    EXPECT_EQ(a->mAnimationTimer->Period(), 0);
    EXPECT_EQ(a->refreshes, 1);
    a->PaintAt(500); // late: still entry 0
    EXPECT_EQ(a->AnimIdx, 0);
    EXPECT_EQ(a->mAnimationTimer->GetMode(), ChartTimer::Mode::Single); // re-armed
    a->PaintAt(560);
    EXPECT_EQ(a->AnimIdx, 2);
    const size_t drawn = a->columns.size();
    a->PaintAt(540); // the clock went back
    EXPECT_EQ(a->AnimIdx, 1);
    EXPECT_EQ(a->columns.size(), drawn); // nothing drawn
    EXPECT_EQ(a->mAnimationTimer->GetMode(), ChartTimer::Mode::Single);
    a->PaintAt(700);
    EXPECT_EQ(a->AnimIdx, 7);

    // Starting again while running: a new plan and clock from the next paint.
    a->AnimationTime = 100;
    a->StartAnimation(false, -1);
    EXPECT_EQ(a->AnimIdx, 0);
    EXPECT_FALSE(a->AnimInit);
    a->PaintAt(5000);
    EXPECT_EQ(a->AnimMaxFrame, 4);
    EXPECT_EQ(a->AnimationPercent, 0);
    a->PaintAt(5060);
    EXPECT_EQ(a->AnimationPercent, 50);

    // A repeating frame timer refuses a start.
    a->mAnimationTimer->SetMode(ChartTimer::Mode::Multiple);
    a->AnimIdx = 3;
    a->StartAnimation(true, 5);
    EXPECT_EQ(a->AnimIdx, 3);
}

TEST(ChartAnimationFrames, EasingKindAndHowTheDataGrows)
{
    {
        auto a = AnimProbe::Make(100);
        a->AnimationType = 7;
        a->StartAnimation(true, -1);
        EXPECT_EQ(a->AnimationType, 7);
        a->StartAnimation(true, 29);
        EXPECT_EQ(a->AnimationType, 29);
    }
    // Linear, 50 %: from the old value 40 to 100 is 70; reset grows from 0.
    struct Case
    {
        const char *name;
        bool reset, horizontal;
        double value;
    } cases[] = {{"from old values", false, false, 70},
                 {"reset", true, false, 50},
                 {"horizontal", false, true, 100}};
    for (const auto &c : cases) {
        auto a = AnimProbe::Make(100);
        a->oldSeries = {SerieOf({40}, "old")};
        a->AnimationHorizontal = c.horizontal;
        a->StartAnimation(c.reset, 0);
        a->PaintAt(0);
        a->PaintAt(410); // entry 16: 50 %
        ASSERT_EQ(a->AnimationPercent, 50) << c.name;
        EXPECT_DOUBLE_EQ(a->columns.back().value, c.value) << c.name;
    }
    // A pie still grows with AnimationHorizontal, with the eased kind.
    auto pie = AnimProbe::Make(800);
    pie->AnimationHorizontal = true;
    pie->StartAnimation(true, 29);
    pie->PaintAt(0);
    pie->PaintAt(410);
    ASSERT_FALSE(pie->pies.empty());
    EXPECT_EQ(pie->pies.back().percent, 50);
    EXPECT_TRUE(pie->pies.back().inProgress);
    EXPECT_DOUBLE_EQ(ChartAnimate::getEaseValue(29, 50, 0, 100, 100), 76.5625);

    // Tree maps are left out of the frames and drawn by the final paint.
    auto tree = AnimProbe::Make(1000, {3, 2, 1});
    tree->StartAnimation(true, 0);
    for (double ms : {0.0, 300.0, 900.0})
        tree->PaintAt(ms);
    EXPECT_EQ(tree->treeMaps, 0);
    EXPECT_EQ(tree->finished, 1);
    tree->PaintAt(1000);
    EXPECT_EQ(tree->treeMaps, 1);
}

// Rows of the image in which the colour shows inside the plot.
int rowsOf(const QImage &image, const ChartPlot &plot, QRgb colour)
{
    int rows = 0;
    for (int y = int(plot.Top); y < int(plot.Top + plot.Height); ++y)
        for (int x = int(plot.Left); x < int(plot.Left + plot.Width); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                ++rows;
                break;
            }
    return rows;
}

TEST(ChartAnimationFrames, BounceOutAtHalfTimeDrawsAColumnAt76Point5625Percent)
{
    auto a = AnimProbe::Make(100);
    a->realFonts = true;
    a->Axes[1]->SetMinimumScale(0);
    a->Axes[1]->SetMaximumScale(100);
    const ChartColor fill = a->Series[0]->FillColor;
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    a->StartAnimation(true, 29);
    {
        QtGraphics g(image);
        a->clock->us = 0;
        a->Event_Paint(g);
        a->clock->us = 410000;
        a->Event_Paint(g);
    }
    ASSERT_EQ(a->AnimationPercent, 50);
    const int grown = rowsOf(image, *a->Plot, fill);
    a->clock->us = 2000000;
    {
        QtGraphics g(image);
        a->Event_Paint(g); // the last entry
        a->Event_Paint(g); // the final paint
    }
    ASSERT_FALSE(a->AnimationInProgress);
    const int full = rowsOf(image, *a->Plot, fill);
    ASSERT_GT(full, 100);
    EXPECT_NEAR(double(grown), 0.765625 * full, 1.0);
}

} // namespace

namespace {

// Columns of the image in which the colour shows on the given row.
int widthOf(const QImage &image, int row, QRgb colour)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, row) & 0xFFFFFF) == (colour & 0xFFFFFF))
            ++n;
    return n;
}

TEST(ChartAnimationFrames, BounceOutAtHalfTimeDrawsAPieOfRadius200At153)
{
    auto a = std::make_unique<ChartProbe>();
    a->SetLocale(std::make_shared<platform::Locale>("en_US"));
    a->Open();
    auto clock = std::make_shared<ManualClock>();
    a->SetClock(clock);
    a->SetType(800);
    a->realFonts = true;
    const int w = 640, h = 506; // a plot that takes a pie 400 across
    a->SetControlSize(w, h);
    a->Axes[0]->Label = {platform::ChartValue("A")};
    a->AddSerie(SerieOf({100}, "S"));
    const ChartColor fill = a->Series[0]->FillColor;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&](double ms) {
        clock->us = ms * 1000;
        QtGraphics g(image);
        a->Event_Paint(g);
    };
    image.fill(Qt::white);
    a->StartAnimation(true, 29);
    paint(0);
    paint(410);
    ASSERT_EQ(a->AnimationPercent, 50);
    ASSERT_TRUE(a->AnimationInProgress);
    const int64_t grownD = a->Plot->Radius;
    std::vector<int> grown;
    for (int y = 0; y < h; ++y)
        grown.push_back(widthOf(image, y, fill));
    image.fill(Qt::white);
    paint(2000); // the last entry
    paint(2000); // the final paint
    ASSERT_FALSE(a->AnimationInProgress);
    ASSERT_EQ(a->Plot->Radius, 400); // the diameter
    EXPECT_EQ(grownD, 306);
    // The widest row of the slice: the full pie 400 across, the grown one 306.
    int full = 0;
    for (int y = 0; y < h; ++y)
        full = std::max(full, widthOf(image, y, fill));
    EXPECT_NEAR(full, 400, 2);
    EXPECT_NEAR(*std::max_element(grown.begin(), grown.end()), 306, 2);
}

} // namespace
