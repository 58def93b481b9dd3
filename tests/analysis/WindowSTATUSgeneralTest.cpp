/*
 * Drives the progress window from the test's own thread while a task body counts on a worker
 * thread, and checks what the window shows and leaves behind. A test puts a body under a task
 * number with SetTask, selects the number in iTaskprogressBar and asks for the window with
 * Instance, or hands number, body and waiting time to Run. The body reports through BeginCount and
 * CountOne, a tick brings the figures to the label and the bar, and the window closes once the
 * body has ended, by itself, by a throw or after Cancel.
 */
#include "analysis/WindowSTATUSgeneral.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <thread>

#include "analysis/ModalDriver.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "support/TestEnv.h"
#include "support/Wait.h"
#include "writers/ODSwrite.h"

namespace {

using Clock = std::chrono::steady_clock;

class WindowSTATUSgeneralTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DECLenFUNCT::ResetToInitialValues();
        // Filled after the reset, so that the reset cannot take the texts away. With 301 entries
        // the indexes 0 to 300 are valid; entry 30 becomes the window title, entry 207 the text of
        // the button, and the others stay empty.
        DECLenFUNCT::sTeksten.assign(301, "");
        DECLenFUNCT::sTeksten[30] = "Status";
        DECLenFUNCT::sTeksten[207] = "Annuleren";
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion can leave its window open. It is cancelled and
        // given up to 10 seconds to go, and only then are the body, the tick and the shared fields
        // put back, since an open window can still depend on them.
        if (WindowSTATUSgeneral *w = WindowSTATUSgeneral::Existing())
            w->PushButton1_Action();
        testsupport::WaitUntil([] { return !WindowSTATUSgeneral::Existing(); }, 10000);
        WindowSTATUSgeneral::SetTask(1, {});
        WindowSTATUSgeneral::SetTickMs(500);
        DECLenFUNCT::ResetToInitialValues();
    }
    static bool closed() { return WindowSTATUSgeneral::Existing() == nullptr; }
    // Collects the messages that are shown, so a test can count and read them. As a member it
    // lives on until after TearDown, and so also covers a message that comes while a left-over
    // window closes.
    testsupport::ScriptedDialogsGuard dialogs;
};

TEST_F(WindowSTATUSgeneralTest, CountsUpAndClosesByTheTickAfterTheEnd)
{
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    auto result = std::make_shared<Dataset>();
    WindowSTATUSgeneral::SetTask(1, [&](WindowSTATUSgeneral &w) {
        w.BeginCount(2000);
        for (int i = 0; i < 800; ++i)
            w.CountOne();
        // Holds the count at 800 until the test has read it; without this pause the worker could
        // reach 2000 before a tick showed anything in between. StopRequested is the second way
        // out, for a window cancelled before release is set.
        while (!release && !w.StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (int i = 800; i < 2000; ++i)
            w.CountOne();
        w.Publish(result);
        w.Finish();
        ended = true;
    });
    DECLenFUNCT::iTaskprogressBar = 1;
    WindowSTATUSgeneral *w = WindowSTATUSgeneral::Instance();
    EXPECT_EQ(w->windowTitle(), "Status");
    EXPECT_EQ(w->PushButton1()->text(), "Annuleren");
    EXPECT_EQ(w->LBtaskDESC()->text(), "Bezig met ophalen data uit database");
    EXPECT_EQ(w->size(), QSize(600, 252));
    // The ticks of the window's own timer that came after the end (the
    // window's handler runs before this one).
    int ticksAfterEnd = 0;
    QTimer *timer = w->findChild<QTimer *>("TimerUitvoer");
    ASSERT_TRUE(timer);
    QObject::connect(timer, &QTimer::timeout, [&] { ticksAfterEnd += ended ? 1 : 0; });
    w->show();
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return w->LBstatus()->text() == "800 / 2000"; }, 10000))
        << w->LBstatus()->text().toStdString();
    // 800 of 2000 is 800 * 100 / 2000 = 40, so the bar runs in percent and not in rows.
    EXPECT_EQ(w->ProgressBaruitv()->value(), 40);
    EXPECT_TRUE(w->isVisible());
    release = true;
    ASSERT_TRUE(testsupport::WaitUntil(closed, 10000));
    // Closed by the first tick after the end, not a later one.
    EXPECT_LE(ticksAfterEnd, 1);
    EXPECT_EQ(DECLenFUNCT::Dshare, result);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(WindowSTATUSgeneralTest, ACountWhoseTotalComesAtItsEndShowsTheCountAndABusyBar)
{
    WindowSTATUSgeneral::SetTickMs(20);
    std::atomic<bool> release{false};
    WindowSTATUSgeneral::SetTask(3, [&](WindowSTATUSgeneral &w) {
        // Without a total the label shows the count alone, and the bar gets 0 as its maximum,
        // which Qt draws as a busy bar.
        w.BeginCount(WindowSTATUSgeneral::kUnknownTotal);
        for (int i = 0; i < 1234; ++i)
            w.CountOne();
        while (!release && !w.StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        w.Finish();
    });
    DECLenFUNCT::iTaskprogressBar = 3;
    WindowSTATUSgeneral *w = WindowSTATUSgeneral::Instance();
    EXPECT_EQ(w->LBtaskDESC()->text(), "Bezig met ophalen data uit database");
    w->show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->LBstatus()->text() == "1234"; }, 10000))
        << w->LBstatus()->text().toStdString();
    EXPECT_EQ(w->ProgressBaruitv()->maximum(), 0); // busy
    release = true;
    ASSERT_TRUE(testsupport::WaitUntil(closed, 10000));
    WindowSTATUSgeneral::SetTask(3, {});

    // Run shows no window for a task that ends before it would, and returns
    // as soon as a longer one ends.
    bool ran = false;
    // The arguments are the task number, the body and the milliseconds to wait before a window
    // appears. The test reads the plain bool right after the call, so Run may not return before
    // the body has ended.
    WindowSTATUSgeneral::Run(
        3,
        [&ran](WindowSTATUSgeneral &t) {
            ran = true;
            t.Finish();
        },
        2000);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(closed() || !WindowSTATUSgeneral::Existing()->isVisible());
    bool shown = false;
    // Run blocks this thread until the task is over, so the look at the window comes from a timer
    // that fires inside the event loop. The body takes 150 ms and the wait is 20 ms, which leaves
    // about 130 ms, or some 26 looks of 5 ms, to find the modal window.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&shown] {
        if (qobject_cast<WindowSTATUSgeneral *>(QApplication::activeModalWidget()))
            shown = true;
    });
    look.start(5);
    WindowSTATUSgeneral::SetTickMs(100000); // the end is not the timer's to see
    WindowSTATUSgeneral::Run(
        3,
        [](WindowSTATUSgeneral &t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            t.Finish();
        },
        20);
    EXPECT_TRUE(shown);
}

TEST_F(WindowSTATUSgeneralTest, ATaskDoneBeforeTheFirstTickShowsNothingAndClosesAtIt)
{
    WindowSTATUSgeneral::SetTask(1, [](WindowSTATUSgeneral &w) {
        w.BeginCount(5);
        w.Finish();
    });
    DECLenFUNCT::iTaskprogressBar = 1;
    WindowSTATUSgeneral *w = WindowSTATUSgeneral::Instance();
    w->show();
    // The tick is 500 ms here, so after 200 ms none has come: the task is over, yet the window is
    // still open with its initial texts. The total of 5 never appears, as the first tick closes
    // the window.
    testsupport::PumpEvents(200);
    EXPECT_FALSE(closed());
    EXPECT_EQ(w->LBstatus()->text(), " /");
    EXPECT_EQ(w->ProgressBaruitv()->value(), 0);
    EXPECT_TRUE(testsupport::WaitUntil(closed, 10000));
}

TEST_F(WindowSTATUSgeneralTest, CancelStopsTheWorkerWaitsAndPublishesNothing)
{
    WindowSTATUSgeneral::SetTickMs(20);
    auto before = std::make_shared<Dataset>();
    // A marker: if the late Publish of the cancelled worker got through, Dshare would no longer
    // point to this object.
    DECLenFUNCT::Dshare = before;
    std::atomic<bool> sawStop{false};
    WindowSTATUSgeneral::SetTask(1, [&](WindowSTATUSgeneral &w) {
        w.BeginCount(1000000);
        while (!w.StopRequested()) {
            w.CountOne();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        sawStop = true;
        w.Publish(std::make_shared<Dataset>()); // too late: cancelled
        w.Finish();
    });
    DECLenFUNCT::iTaskprogressBar = 1;
    WindowSTATUSgeneral *w = WindowSTATUSgeneral::Instance();
    w->show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->LBstatus()->text() != " /"; }));
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) { // they press nothing
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    testsupport::PumpEvents(50);
    ASSERT_FALSE(closed());
    w->PushButton1()->click();
    EXPECT_TRUE(sawStop); // Cancel returned only after the worker stopped
    EXPECT_TRUE(testsupport::WaitUntil(closed, 10000));
    EXPECT_EQ(DECLenFUNCT::Dshare, before);
    EXPECT_TRUE(dialogs->messages.empty());

    // The next request starts from fresh fields.
    WindowSTATUSgeneral::SetTask(1, [](WindowSTATUSgeneral &) {});
    WindowSTATUSgeneral *next = WindowSTATUSgeneral::Instance();
    EXPECT_EQ(next->iUITVcount.load(), 0);
    EXPECT_EQ(next->iUITVtotaal.load(), 0);
    EXPECT_EQ(next->ods->iRowCount.load(), 0);
    next->show();
    EXPECT_TRUE(testsupport::WaitUntil(closed, 10000));
}

TEST_F(WindowSTATUSgeneralTest, AWriterErrorClosesTheWindowAndIsShown)
{
    WindowSTATUSgeneral::SetTickMs(20);
    const std::filesystem::path target =
        testsupport::home() / "status-export" / "ExportDetails.xlsx";
    // A folder where the workbook should go: the save cannot replace it.
    std::filesystem::create_directories(target / "inhoud");
    auto ds = std::make_shared<Dataset>();
    ds->AddHead("A", 1);
    ds->AddCell("x", 1200, 1);
    // Task 2 keeps its own body here, which takes its input from shared fields: the data set from
    // Dshare and the target from Fshare. Both have to be set before the window is made.
    DECLenFUNCT::Dshare = ds;
    DECLenFUNCT::Fshare = platform::FolderItem(target);
    DECLenFUNCT::iTaskprogressBar = 2;
    WindowSTATUSgeneral *w = WindowSTATUSgeneral::Instance();
    EXPECT_EQ(w->LBtaskDESC()->text(), "Bezig met exporteren naar ODS/Excel");
    w->show();
    ASSERT_TRUE(testsupport::WaitUntil(closed, 10000));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_NE(dialogs->messages[0].text.find(target.string()), std::string::npos)
        << dialogs->messages[0].text;
    EXPECT_TRUE(std::filesystem::is_directory(target / "inhoud"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left

    // Any task's failure ends the window the same way.
    WindowSTATUSgeneral::SetTask(1, [](WindowSTATUSgeneral &w) {
        w.BeginCount(3);
        throw std::runtime_error("kapot");
    });
    DECLenFUNCT::iTaskprogressBar = 1;
    WindowSTATUSgeneral::Instance()->show();
    ASSERT_TRUE(testsupport::WaitUntil(closed, 10000));
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[1].text, "kapot");
}

TEST_F(WindowSTATUSgeneralTest, RunSetsUpTheWindowOnlyForATaskThatOutlastsTheWait)
{
    // A short task: its window never gets its controls, nor shows.
    bool hadControls = true;
    // hadControls starts as true, so false afterwards proves both that the body ran and that the
    // button did not exist at that moment.
    WindowSTATUSgeneral::Run(
        3, [&hadControls](WindowSTATUSgeneral &t) { hadControls = t.PushButton1() != nullptr; },
        2000);
    EXPECT_FALSE(hadControls);
    EXPECT_TRUE(closed() || !WindowSTATUSgeneral::Existing()->isVisible());

    // A body that throws wakes the wait as one that returns, and its failure is shown.
    const auto before = Clock::now();
    WindowSTATUSgeneral::Run(
        3, [](WindowSTATUSgeneral &) { throw std::runtime_error("kapot"); }, 60000);
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(30));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "kapot");
    testsupport::PumpEvents(20);

    // A long one shows its window, texts and Cancel, and Cancel stops it.
    WindowSTATUSgeneral::SetTickMs(20);
    DECLenFUNCT::sTeksten[207] = "Cancel";
    std::string title, task, cancel, count;
    // Has to be registered before Run, which does not return while the window is open. The texts
    // are copied out as strings because the window may be gone afterwards, and the click is what
    // ends the loop of the body.
    analysistest::WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *w) {
        title = w->windowTitle().toStdString();
        task = w->LBtaskDESC()->text().toStdString();
        cancel = w->PushButton1()->text().toStdString();
        testsupport::WaitUntil([w] { return w->LBstatus()->text() != " /"; }, 10000);
        count = w->LBstatus()->text().toStdString();
        w->PushButton1()->click();
    });
    std::atomic<bool> sawStop{false};
    WindowSTATUSgeneral::Run(
        3,
        [&sawStop](WindowSTATUSgeneral &t) {
            t.BeginCount(WindowSTATUSgeneral::kUnknownTotal);
            t.CountOne();
            while (!t.StopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            sawStop = true;
            t.Finish();
        },
        20);
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(title, "Status");
    EXPECT_EQ(task, "Bezig met ophalen data uit database");
    EXPECT_EQ(cancel, "Cancel");
    EXPECT_EQ(count, "1");
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

} // namespace
