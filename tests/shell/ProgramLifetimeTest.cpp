// When the program ends: after its last window closes, and through the quit item.
#include "MainWindowFixture.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

using ProgramLifetime = MainWindowFixture;

// Runs the event loop until the program quits; a guard ends it after a while
// with exit code 99 so a program that never quits fails instead of hanging.
int runEventLoop()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(99); });
    guard.start(10000);
    return QApplication::exec();
}

} // namespace

TEST_F(ProgramLifetime, AnOpenWindowKeepsTheProgramRunningUntilItClosesToo)
{
    Hoofdscherm *w = start();
    w->show();
    QWidget other; // a non-modal window such as the update window
    other.setWindowTitle("Nieuwe versie");
    other.show();

    bool runningAfterMainClosed = false;
    QTimer::singleShot(0, [&] {
        w->close();
        QTimer::singleShot(200, [&] {
            runningAfterMainClosed = true;
            other.close();
        });
    });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_TRUE(runningAfterMainClosed);
}

TEST_F(ProgramLifetime, TheQuitItemClosesEveryWindowAndEndsWithCodeZero)
{
    Hoofdscherm *w = start();
    w->show();
    QWidget other;
    other.show();
    QTimer::singleShot(0, [w] { w->FileQuit()->trigger(); });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(other.isVisible());
}
