// The chart control in a window, offscreen: it opens once when shown, raises
// Opened after its set-up, runs its timers and goes away with a timer running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "chart_ui/ChartView.h"
#include "support/Wait.h"

namespace {

// Tests the control's life in a window: opening, real timers, destruction, the fill picture signal
// and the painted result. ViewProbe opens protected members to the tests and replaces painting
// with a counter, so its tests never depend on drawing. The timers here run in the event loop,
// which is why the tests wait with WaitUntil or PumpEvents for a state to be reached. The last
// test uses ChartView itself, as it needs the real paint.
class ViewProbe : public ChartView
{
  public:
    using ChartView::ChartView;
    using ChartView::HelpTag2;
    using ChartView::HelpTagTimer;
    using ChartView::HelpTagVisible;
    using ChartView::RaiseGetFillPicture;
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST(ChartViewTest, OpensOnceWhenShownAndRaisesOpenedAfterItsSetUp)
{
    QWidget window;
    window.resize(300, 200);
    auto *view = new ViewProbe(&window);
    view->SetLocale(std::make_shared<platform::Locale>("en_US"));
    // Set before the control opens; the handler later finds 250, so the set-up in opening keeps a
    // type that was chosen earlier.
    view->SetType(250);
    int opened = 0;
    int64_t typeAtOpen = 0;
    size_t axesAtOpen = 0, coloursAtOpen = 0;
    // The state is copied inside the handler, because checks made after the wait could not tell
    // whether the set-up came before or after the signal.
    QObject::connect(view, &ChartView::Opened, [&] {
        ++opened;
        typeAtOpen = view->Type();
        axesAtOpen = view->Axes.size();
        coloursAtOpen = view->DefaultColors.size();
    });
    EXPECT_FALSE(view->IsOpened());
    window.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return opened > 0; }, 5000));
    EXPECT_EQ(typeAtOpen, 250);
    EXPECT_EQ(axesAtOpen, 2u);
    EXPECT_EQ(coloursAtOpen, 14u);
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
    window.hide();
    window.show();
    // Neither a second show nor an explicit Open raises the signal again.
    view->Open();
    testsupport::PumpEvents(20);
    EXPECT_EQ(opened, 1);

    // An explicit Open before the first show counts as the opening.
    ViewProbe early;
    early.SetLocale(std::make_shared<platform::Locale>("en_US"));
    int earlyOpened = 0;
    QObject::connect(&early, &ChartView::Opened, [&] { ++earlyOpened; });
    early.Open();
    EXPECT_EQ(earlyOpened, 1);
    // With no type set beforehand, the opened chart has type 100.
    EXPECT_EQ(early.Type(), 100);
    early.show();
    testsupport::PumpEvents(20);
    EXPECT_EQ(earlyOpened, 1);
}

TEST(ChartViewTest, HelpTagTimerRunsItsTwoPeriods)
{
    ViewProbe view;
    view.SetLocale(std::make_shared<platform::Locale>("en_US"));
    view.SetTimerScale(0.02); // 500 ms -> 10 ms, 5000 ms -> 100 ms
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view.IsOpened(); }));
    ASSERT_TRUE(view.HelpTagTimer);
    // What the mouse handling does when the pointer rests on a point.
    view.HelpTagVisible = true;
    // Both steps are needed: HelpTagVisible says that a tag is wanted, and the timer brings it up
    // after its first period.
    view.HelpTagTimer->SetEnabled(true);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view.HelpTag2->Visible; }, 5000));
    // Period keeps the unscaled value, so it reads 5000 although the scale of 0.02 makes the wait
    // about 100 ms. The same timer first waits to show the tag and then to hide it.
    EXPECT_EQ(view.HelpTagTimer->Period(), 5000);
    EXPECT_TRUE(view.HelpTagTimer->Enabled());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !view.HelpTag2->Visible; }, 5000));
    EXPECT_FALSE(view.HelpTagVisible);
    EXPECT_FALSE(view.HelpTagTimer->Enabled());
    // Hiding puts the short period back, so the next tag again appears after the first delay.
    EXPECT_EQ(view.HelpTagTimer->Period(), 500);
    EXPECT_GT(view.paints, 0);
}

TEST(ChartViewTest, AnimationFrameTickAndDestructionWithTheTimerRunning)
{
    ViewProbe view;
    view.SetLocale(std::make_shared<platform::Locale>("en_US"));
    view.Open();
    view.StartAnimation(false, 0);
    ASSERT_TRUE(view.mAnimationTimer);
    // The wait runs the event loop until the period has become 0; by then the timer must also have
    // stopped.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view.mAnimationTimer->Period() == 0; }, 5000));
    EXPECT_FALSE(view.mAnimationTimer->Running());

    auto *doomed = new ViewProbe();
    doomed->SetLocale(std::make_shared<platform::Locale>("en_US"));
    doomed->Open();
    doomed->StartAnimation(true, 2);
    // This second reference keeps the timer alive after the control is deleted, so that its state
    // can still be checked.
    std::shared_ptr<ChartTimer> timer = doomed->mAnimationTimer;
    ASSERT_TRUE(timer->Running());
    delete doomed;
    EXPECT_FALSE(timer->Running());
    // Stopping alone is not enough: the callback is cleared as well, so the surviving timer holds
    // nothing that could call into the control.
    EXPECT_FALSE(timer->Action);
    testsupport::PumpEvents(30); // a stray tick would reach a dead control
}

TEST(ChartViewTest, GetFillPictureLetsTheOwnerSetThePicture)
{
    ViewProbe view;
    QObject::connect(&view, &ChartView::GetFillPicture,
                     [](std::shared_ptr<platform::Picture> *picture,
                        std::shared_ptr<ChartSerie> serie, qint64 index, QString text, qint64 w,
                        qint64 h) {
                         // The picture is set only if serie, index and text all arrive as sent, so
                         // a result that is not null proves that they were passed on correctly.
                         if (serie && serie->Title == "A" && index == 3 && text == "Jan")
                             *picture = std::make_shared<platform::Picture>(w, h);
                     });
    auto serie = std::make_shared<ChartSerie>();
    serie->Title = "A";
    std::shared_ptr<platform::Picture> picture;
    view.RaiseGetFillPicture(picture, serie, 3, "Jan", 8, 6);
    ASSERT_TRUE(picture);
    // Width and height differ, so swapping the two on the way would be noticed.
    EXPECT_EQ(picture->Width(), 8);
    EXPECT_EQ(picture->Height(), 6);
}

} // namespace

namespace {

TEST(ChartViewPaint, PaintsThroughThePipelineIntoItsOwnSize)
{
    ChartView view;
    view.SetLocale(std::make_shared<platform::Locale>("en_US"));
    view.resize(400, 300);
    view.Open();
    view.BackgroundType = 1;
    view.BackgroundColor = {0xF0F0F0};
    // The serie has no values, so nothing is plotted over the middle of the chart, where the
    // background is checked.
    view.AddSerie(std::make_shared<ChartSerie>());
    // grab paints the widget into a pixmap without showing it, which is why Open is called by hand
    // above.
    const QImage shot = view.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(400, 300));
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0x82, 0x87, 0x90));     // border
    EXPECT_EQ(shot.pixel(200, 150), qRgb(0xF0, 0xF0, 0xF0)); // background
    EXPECT_EQ(view.ControlWidth(), 400);
    view.resize(200, 100);
    // The last pixel of the smaller size has the border colour, so the frame was drawn anew at 200
    // by 100 and not cut from the earlier picture.
    EXPECT_EQ(view.grab().toImage().pixel(199, 99), qRgb(0x82, 0x87, 0x90));
}

} // namespace
