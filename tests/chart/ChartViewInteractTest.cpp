// The chart control in a window, offscreen, driven by synthetic Qt events
// and timers that only tick when the test fires them: value following and
// its repaint, events kept from the owner, Redisplay, the cached render of
// overlay repaints and the help-tag bubble on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <set>

#include "chart_ui/ChartView.h"

namespace {

// Drives a real chart widget through Qt events and compares its paint counts, plot calls and
// backing picture before and after each step. The tests fill a LiveView, show it with settle and
// then send it mouse moves; the chart answers a move with a repaint of its overlays or, after a
// change, of the whole plot. LiveView makes both visible: paints counts paint events and renders
// counts plot routine calls, so a repaint that leaves renders alone came from the cached chart. A
// picture taken after Redisplay and repaint serves as the reference. Timers stand still until Fire
// is called, so each timed step is taken by hand.
class LiveView : public ChartView
{
  public:
    using ChartView::AnimationInProgress;
    using ChartView::AnimationPercent;
    using ChartView::FullRefresh;
    using ChartView::HelpTag2;
    using ChartView::HelpTagTimer;
    using ChartView::HelpTagVisible;
    using ChartView::LastDataPoint;
    int paints = 0;
    int renders = 0; // full renders: plot routine calls
    // FullRefresh as it was on entry to each paint, in the order of the paints.
    std::vector<bool> fullAtStart;

    // Open is called in the constructor body, where virtual calls already reach LiveView's
    // overrides, so a timer made during Open comes from the MakeTimer below.
    LiveView()
    {
        SetLocale(std::make_shared<platform::Locale>("en_US"));
        Open();
    }
    // Type 300 (or another) over ten categories, one or two series.
    void Fill(int64_t type, int series = 1)
    {
        SetType(type);
        std::vector<platform::ChartValue> labels;
        for (int i = 0; i < 10; ++i)
            labels.emplace_back("C" + std::to_string(i));
        Axes[0]->Label = labels;
        for (int k = 0; k < series; ++k) {
            auto s = std::make_shared<ChartSerie>();
            s->Title = "S" + std::to_string(k);
            // Serie k starts at 10 + 30k and rises by 7 per category: the first runs from 10 to
            // 73, the second from 40 to 103.
            for (int i = 0; i < 10; ++i)
                s->Values.emplace_back(double(10 + 7 * i + 30 * k));
            AddSerie(s);
        }
    }
    // The stored points are relative to the plot area, so its Left and Top are added to get widget
    // coordinates. mPts must already be filled, so call this after the chart has been painted.
    QPoint PointOf(int serie, int index) const
    {
        const ChartXY p = Series[size_t(serie)]->mPts[size_t(index)];
        return {int(Plot->Left + p.X), int(Plot->Top + p.Y)};
    }

  protected:
    // The flag is recorded before the base class paints, because a full paint clears FullRefresh.
    void paintEvent(QPaintEvent *e) override
    {
        ++paints;
        fullAtStart.push_back(FullRefresh);
        ChartView::paintEvent(e);
    }
    // Timers that run only when the test fires them.
    std::shared_ptr<ChartTimer> MakeTimer() override { return std::make_shared<ChartTimer>(); }
    void PlotArea(platform::Graphics &g, int64_t s, bool strip) override
    {
        ++renders;
        ChartView::PlotArea(g, s, strip);
    }
    void PlotLine(platform::Graphics &g, int64_t s, bool stored) override
    {
        // Counted for types 200 to 299 alone, so a line drawn as part of another chart type does
        // not add to renders.
        if (Type() / 100 == 2)
            ++renders;
        ChartView::PlotLine(g, s, stored);
    }
};

// Shows the widget and lets pending events run, so that the first paint and its layout are done
// before a test reads Plot, UnitWidth or mPts. It returns void because the ASSERT macros need
// that.
void settle(QWidget &w)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
}

// sendEvent delivers the move at once, so its effect can be checked on the next line without
// running the event loop. No button is held, so the chart sees a hover and not a drag.
void move(QWidget &w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

TEST(ChartViewInteract, FollowedValueIsPaintedBeforeTheOwnerHears)
{
    LiveView view;
    view.resize(500, 300);
    view.Fill(300);
    view.FollowValues = true;
    settle(view);
    ASSERT_GT(view.Axes[0]->UnitWidth, 0);
    std::vector<int> paintsAtEvent;
    std::vector<int64_t> indexes;
    QObject::connect(&view, &ChartView::ClosestDataPointChanged,
                     [&](std::shared_ptr<ChartDataPoint> p) {
                         // The paint count is taken inside the signal handler: a count already one
                         // higher shows that the repaint ran before the signal was raised.
                         paintsAtEvent.push_back(view.paints);
                         // A null point means that the pointer left the values; it is noted as -1.
                         indexes.push_back(p ? p->Index : -1);
                     });
    const int before = view.paints;
    const int x3 = int(view.Plot->Left + 3 * view.Axes[0]->UnitWidth);
    QTest::mouseMove(&view, QPoint(x3, view.Plot->Top + 5));
    QTest::mouseMove(&view, QPoint(x3 + 2, view.Plot->Top + 50)); // same category
    // Three pixels past the right edge of the plot, where there is no category to follow.
    QTest::mouseMove(&view, QPoint(int(view.Plot->Left + view.Plot->Width + 3), 40));
    // Three moves give two signals: category 3 once, nothing for the second move within it, and -1
    // on leaving.
    ASSERT_EQ(indexes, (std::vector<int64_t>{3, -1}));
    EXPECT_EQ(paintsAtEvent[0], before + 1);
    EXPECT_EQ(paintsAtEvent[1], before + 2);
}

TEST(ChartViewInteract, ParentNeverSeesTheChartsOwnEvents)
{
    struct Recorder : QObject
    {
        std::multiset<QEvent::Type> seen;
        bool eventFilter(QObject *, QEvent *e) override
        {
            seen.insert(e->type());
            // Returning false lets each event carry on, so the filter records without changing the
            // delivery.
            return false;
        }
    } recorder;
    QWidget parent;
    parent.resize(400, 300);
    // The parent accepts drops, so it could be offered the drag events if the chart let them
    // through.
    parent.setAcceptDrops(true);
    auto *view = new LiveView;
    view->setParent(&parent);
    view->setGeometry(0, 0, 400, 300);
    view->Fill(300);
    settle(parent);
    // Installed after the window has settled, so the events of showing it are not recorded.
    parent.installEventFilter(&recorder);

    const QPoint at(100, 100);
    QTest::mouseMove(view, at);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(view, at + QPoint(10, 5)); // a drag
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at + QPoint(10, 5));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
    // An angle delta of 120 is one notch of an ordinary mouse wheel.
    QWheelEvent wheel(QPointF(at), view->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(view, &down);
    QApplication::sendEvent(view, &up);
    QMimeData mime;
    mime.setText("dragged");
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDragMoveEvent over(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &over);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction); // nothing was dropped
    QApplication::processEvents();

    // Qt passes an ignored mouse, wheel or key event on to the parent widget, so a count above 0
    // here would mean that the chart let one go.
    for (QEvent::Type t :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
          QEvent::MouseMove, QEvent::Wheel, QEvent::KeyPress, QEvent::KeyRelease, QEvent::DragEnter,
          QEvent::DragMove, QEvent::Drop})
        EXPECT_EQ(recorder.seen.count(t), 0u) << t;
    // The chart's own answers: not handled.
    EXPECT_FALSE(view->Event_MouseWheel(1, 2, 0, 120));
    EXPECT_FALSE(view->Event_KeyDown("a"));
    EXPECT_FALSE(view->Event_DragEnter(1));
    EXPECT_FALSE(view->Event_DragOver(1, 2, 1));
    EXPECT_FALSE(view->Event_MouseDown(100, 100)); // no pie: no press taken
}

TEST(ChartViewInteract, RedisplayIsOneFullRepaintAndNoneWhileFrozen)
{
    LiveView view;
    view.resize(300, 200);
    view.Fill(300);
    settle(view);
    // The counters are cleared after the first show, so that what follows counts the paints of
    // Redisplay alone.
    view.paints = 0;
    view.fullAtStart.clear();
    view.Redisplay();
    QApplication::processEvents();
    EXPECT_EQ(view.paints, 1);
    ASSERT_EQ(view.fullAtStart.size(), 1u);
    EXPECT_TRUE(view.fullAtStart[0]);
    // The paint has used up the flag, so a later repaint is free to use the cached chart.
    EXPECT_FALSE(view.FullRefresh);

    view.Freeze = true;
    // While frozen, Redisplay still marks the chart for a full paint but asks for none. Lifting
    // Freeze does not ask for one either, so the count stays at 1.
    view.Redisplay();
    QApplication::processEvents();
    view.Freeze = false;
    QApplication::processEvents();
    EXPECT_EQ(view.paints, 1);
    EXPECT_TRUE(view.FullRefresh); // marked, painted with the next real repaint
}

TEST(ChartViewInteract, FollowRepaintsReuseTheRenderAndMatchAFullOne)
{
    LiveView view;
    view.resize(500, 300);
    view.Fill(300, 2);
    view.FollowValues = true;
    settle(view);
    auto category = [&](int k) {
        return QPoint(int(view.Plot->Left + k * view.Axes[0]->UnitWidth), view.Plot->Top + 20);
    };
    // A full render for reference: the same state, painted through the
    // whole pipeline.
    auto full = [&] {
        view.Redisplay();
        view.repaint();
        // A deep copy, so that later paints into the backing image cannot alter the picture kept
        // for comparison.
        return view.BackingImage().copy();
    };
    // The first move puts the overlay on category 2. The counters are read after it, so the move
    // to category 5 is measured by itself.
    move(view, category(2));
    const int renders = view.renders;
    const int paints = view.paints;
    move(view, category(5));
    EXPECT_EQ(view.paints, paints + 1);
    EXPECT_EQ(view.renders, renders); // only the overlay was drawn
    const QImage cached = view.BackingImage().copy();
    // The cached chart with its new overlay must match, pixel for pixel, a chart drawn from
    // scratch in the same state.
    EXPECT_EQ(cached, full());

    struct Change
    {
        const char *name;
        std::function<void()> apply;
    } changes[] = {
        {"data", [&] { view.Series[1]->Values[6] = platform::ChartValue(3.0); }},
        {"serie colour", [&] { view.Series[0]->FillColor = 0x00AA00; }},
        {"background",
         [&] {
             view.BackgroundType = 1;
             view.BackgroundColor = {0xFFEEDD};
         }},
        {"border", [&] { view.BorderColor = 0xFF0000; }},
        {"resize",
         [&] {
             view.resize(460, 280);
             QApplication::processEvents();
         }},
    };
    int k = 1;
    // The changes pile up on the one view, so each comparison also covers those before it.
    for (const auto &c : changes) {
        c.apply();
        // The category is worked out after the change, so a resize is aimed at with the new
        // layout.
        move(view, category(k));
        // The pointer stands on category 5 beforehand and then goes to 1, 6, 1, 6 and 1. Each move
        // thus enters another category, which it must do to cause a repaint at all.
        k = k == 1 ? 6 : 1;
        const QImage afterMove = view.BackingImage().copy();
        EXPECT_EQ(afterMove, full()) << c.name;
    }
}

// Each change below is made straight to a member, without Redisplay, on a
// chart whose overlays alone repaint as the mouse follows the values: the
// move after it shows the change (the picture equals a full paint of the
// changed chart, and differs from the unchanged one).
TEST(ChartViewInteract, EveryChangeMadeWithoutRedisplayShowsAfterAMouseMove)
{
    struct Change
    {
        const char *name;
        int64_t type;
        std::function<void(LiveView &)> apply;
    };
    const Change changes[] = {
        {"value axis title", 300, [](LiveView &v) { v.Axes[1]->Title = "Bedrag"; }},
        {"category axis title", 300, [](LiveView &v) { v.Axes[0]->Title = "Maand"; }},
        {"major grid line", 300,
         [](LiveView &v) {
             // This case puts in a new line object, while the next one alters a field of the
             // existing line; both have to be noticed.
             v.Axes[1]->MajorGridLine = std::make_shared<ChartLine>();
             v.Axes[1]->MajorGridLine->FillColor = 0x2080FF;
         }},
        {"grid line colour", 300,
         [](LiveView &v) { v.Axes[1]->MajorGridLine->FillColor = 0xFF00FF; }},
        {"mark line's value", 300, [](LiveView &v) { v.Marks[0]->Value = 60; }},
        {"mark line's label", 300, [](LiveView &v) { v.Marks[0]->Label = "grens"; }},
        {"category label text", 300,
         [](LiveView &v) { v.Axes[0]->Label[4] = platform::ChartValue("lang label"); }},
        {"axis colour", 300, [](LiveView &v) { v.Axes[1]->ForeColor = 0xFF0000; }},
        {"axis label bold", 300, [](LiveView &v) { v.Axes[0]->LabelStyle->Bold = true; }},
        {"value labels on", 300,
         [](LiveView &v) {
             v.setDataLabel("", 10, 0x0000FF, false, 0, "#", false, 0xFFFFFF);
             v.Redisplay(); // as the owner does; the change below is the test's
             v.repaint();
             // The labels were switched on and painted above, so the colour is the sole change
             // that the following move has to pick up.
             v.DataLabel->TextColor = 0x00AA00;
         }},
        {"serie title in the legend", 300, [](LiveView &v) { v.Series[0]->Title = "Inkomsten"; }},
        {"serie line weight", 200, [](LiveView &v) { v.Series[0]->LineWeight = 4; }},
        {"legend text colour", 300, [](LiveView &v) { v.Legend->TextColor = 0xFF0000; }},
        {"plot fill", 300,
         [](LiveView &v) {
             v.Plot->FillType = 1;
             v.Plot->FillColor = 0xEEEEFF;
         }},
        {"axis line colour", 300, [](LiveView &v) { v.Axes[1]->AxeLine->FillColor = 0xFF0000; }},
        {"fixed maximum", 300, [](LiveView &v) { v.Axes[1]->SetMaximumScale(400); }},
        {"logarithmic scale", 300, [](LiveView &v) { v.Axes[1]->LogarithmicScale = true; }},
        {"highlighted maximum", 300, [](LiveView &v) { v.HighlightMaxValue(0x0000FF, 0); }},
        {"trend line", 300, [](LiveView &v) { v.TrendLine(0, false); }},
        {"marker picture", 200,
         [](LiveView &v) {
             v.Series[0]->MarkerType = 5;
             v.Series[0]->MarkerPicture = std::make_shared<platform::Picture>(7, 7);
             // The picture is painted once before its pixels are filled. The serie then still
             // holds the same Picture object with new content, so comparing the pointer alone
             // would miss the change.
             v.Redisplay();
             v.repaint();
             for (int y = 0; y < 7; ++y)
                 for (int x = 0; x < 7; ++x)
                     v.Series[0]->MarkerPicture->SetPixel(x, y, 0xFF00A000);
         }},
    };
    auto build = [](LiveView &v, int64_t type) {
        v.resize(520, 320);
        v.Fill(type, 2);
        v.LegendPosition = ChartCore::PositionTop;
        // The grid line and the mark line are made here because some cases reach straight into
        // MajorGridLine and Marks[0]. Both views are built alike, so any difference between them
        // comes from the case's change.
        v.Axes[1]->MajorGridLine = std::make_shared<ChartLine>();
        v.AddMarkLine(30, "mark", 0x808080, 1, 1);
        v.FollowValues = true;
        settle(v);
    };
    auto category = [](LiveView &v, int k) {
        return QPoint(int(v.Plot->Left + k * v.Axes[0]->UnitWidth), v.Plot->Top + 20);
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        // New views for each case, so that no change carries over into the next one.
        LiveView unchanged, view;
        build(unchanged, c.type);
        build(view, c.type);
        move(unchanged, category(unchanged, 2));
        move(view, category(view, 2));
        c.apply(view);
        // Read after apply, because some cases repaint the chart themselves and those plot calls
        // must not count for the move.
        const int renders = view.renders;
        move(unchanged, category(unchanged, 5));
        move(view, category(view, 5));
        // Copied before Redisplay, whose full paint gives the picture to compare with.
        const QImage afterMove = view.BackingImage().copy();
        view.Redisplay();
        view.repaint();
        EXPECT_EQ(afterMove, view.BackingImage()) << "the move showed a stale picture";
        // The untouched view made the same moves and so has the same overlay. Without this check,
        // a change that has no visible effect would pass the comparison above.
        EXPECT_NE(afterMove, unchanged.BackingImage()) << "the change does not show";
        if (c.type / 100 == 3) {
            EXPECT_GT(view.renders, renders) << "the move drew the plot anew";
        }
    }
}

// Where no key can tell a change (the owner's own fill pictures), every
// move paints the whole chart.
TEST(ChartViewInteract, AnOwnersFillPictureIsNeverTakenFromTheCache)
{
    LiveView view;
    view.resize(400, 260);
    view.Fill(100);
    view.Series[0]->FillType = 3;
    view.FollowValues = true;
    // The handler below captures this by reference, so assigning to it later changes the pictures
    // it supplies without touching any member of the chart.
    ChartColor fill = 0x3366CC;
    QObject::connect(&view, &ChartView::GetFillPicture,
                     [&](std::shared_ptr<platform::Picture> *picture, std::shared_ptr<ChartSerie>,
                         qint64, QString, qint64 w, qint64 h) {
                         auto p = std::make_shared<platform::Picture>(w, h);
                         // Every pixel gets full alpha, so the picture covers its area with the
                         // current fill colour.
                         for (int64_t y = 0; y < h; ++y)
                             for (int64_t x = 0; x < w; ++x)
                                 p->SetPixel(x, y, 0xFF000000u | fill);
                         *picture = p;
                     });
    settle(view);
    auto category = [&](int k) {
        return QPoint(int(view.Plot->Left + k * view.Axes[0]->UnitWidth + 3), view.Plot->Top + 20);
    };
    move(view, category(2));
    fill = 0xCC6633; // the owner's picture changes
    // If this move reused the earlier render, the old colour would still be there and the
    // comparison with the full paint would fail.
    move(view, category(6));
    const QImage afterMove = view.BackingImage().copy();
    view.Redisplay();
    view.repaint();
    EXPECT_EQ(afterMove, view.BackingImage());
}

TEST(ChartViewInteract, HelpTagBubbleShowsAboveThePointAndGoesWithTheNextMove)
{
    LiveView view;
    view.resize(500, 320);
    view.Fill(200);
    view.ShowHelpTag = true;
    view.BackgroundColor = {0xFFFFCC};
    view.BorderColor = 0x2040A0;
    settle(view);
    const QPoint p = view.PointOf(0, 6);
    // The bubble must fit above the point, because the positions below assume that its tail points
    // down.
    ASSERT_GT(p.y() - 80, 0); // room above
    // The alpha byte is masked off, so pixels compare directly with 0xRRGGBB colours.
    auto rgb = [&](int x, int y) { return view.BackingImage().pixel(x, y) & 0xFFFFFFu; };
    const QImage before = view.BackingImage().copy();
    move(view, p);
    // The move just marks the tag as wanted and starts the timer; the bubble itself appears when
    // the timer fires.
    ASSERT_TRUE(view.HelpTagVisible);
    ASSERT_TRUE(view.HelpTagTimer->Enabled());
    EXPECT_EQ(view.BackingImage(), before); // nothing before the show step
    const int renders = view.renders;
    view.HelpTagTimer->Fire();
    EXPECT_EQ(view.renders, renders); // the bubble is drawn over the cached chart
    ASSERT_TRUE(view.HelpTag2->Visible);
    ASSERT_TRUE(view.HelpTag2->Buffer);
    EXPECT_EQ(view.HelpTag2->TailPosition, ChartHelpTag::TailBottom);
    const int w = int(view.HelpTag2->Buffer->Width());
    // The tip of the tail lies on the data point: the buffer ends at the point's y, and TailX is
    // the distance from the buffer's left edge to the tip.
    const int top = p.y() - int(view.HelpTag2->Buffer->Height());
    const int left = p.x() - int(view.HelpTag2->TailX);
    const int h = int(view.HelpTag2->Buffer->Height()) - 6; // the bubble without its tail
    EXPECT_EQ(rgb(left + 3, top + h / 2), 0xFFFFCCu);       // inside
    EXPECT_EQ(rgb(left + w / 2, top), 0x2040A0u);           // top frame
    EXPECT_EQ(rgb(left, top + h / 2), 0x2040A0u);           // left frame
    EXPECT_EQ(rgb(left + w - 1, top + h / 2), 0x2040A0u);   // right frame
    EXPECT_EQ(rgb(p.x(), p.y() - 6), 0xFFFFCCu); // inside the tail, above its faint light
    EXPECT_NE(view.BackingImage(), before);

    // The next move asks for the hide within one 10 ms tick.
    move(view, p + QPoint(1, 0));
    EXPECT_EQ(view.HelpTagTimer->Period(), 10);
    view.HelpTagTimer->Fire();
    EXPECT_FALSE(view.HelpTag2->Visible);
    EXPECT_FALSE(view.HelpTagTimer->Enabled());
    EXPECT_EQ(view.renders, renders);
    // The same pixel that showed the bubble's fill is back to its colour from before, so hiding
    // the tag has restored the chart below it.
    EXPECT_EQ(rgb(left + 3, top + h / 2), before.pixel(left + 3, top + h / 2) & 0xFFFFFFu);
}

// A clock that stands still until the test sets it, so an animation frame depends on the chosen
// time and not on the speed of the machine.
struct ManualClock : ChartClock
{
    double us = 0;
    double Microseconds() override { return us; }
};

TEST(ChartViewInteract, AnimationFramesFollowTheTimerThenOneFinishAndAFullPaint)
{
    LiveView view;
    view.resize(400, 260);
    view.Fill(100);
    auto clock = std::make_shared<ManualClock>();
    // Set before StartAnimation, so that the whole run is timed by this clock, starting from 0.
    view.SetClock(clock);
    settle(view);
    int finished = 0;
    QObject::connect(&view, &ChartView::AnimationFinished, [&] { ++finished; });
    view.StartAnimation(true, 29);
    const int paints = view.paints;
    std::vector<int64_t> percents;
    for (double ms : {0.0, 410.0, 900.0}) {
        // The list is in milliseconds and the clock counts microseconds, so 410 becomes 410000.
        clock->us = ms * 1000;
        ASSERT_TRUE(view.mAnimationTimer->Running()) << ms;
        view.mAnimationTimer->Fire(); // asks for the repaint that draws the frame
        percents.push_back(view.AnimationPercent);
    }
    EXPECT_EQ(view.paints, paints + 3);
    // The time, not the number of ticks, decides the progress, and the last frame stands at
    // exactly 100.
    EXPECT_EQ(percents, (std::vector<int64_t>{0, 50, 100}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(view.AnimationInProgress);
    // The finish was raised with the 100 percent frame, yet the timer has one more tick to give.
    // That tick draws the chart as a full paint and stops the timer, without raising the finish
    // again.
    view.mAnimationTimer->Fire(); // once more: the final, normal paint
    EXPECT_EQ(view.paints, paints + 4);
    EXPECT_TRUE(view.fullAtStart.back());
    EXPECT_FALSE(view.mAnimationTimer->Running());
    EXPECT_EQ(finished, 1);
}

} // namespace
