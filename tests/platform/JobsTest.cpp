/*
 * Runs real threads to check that a worker ends on request or by an exception, and that concurrent
 * appends to a shared text stay intact.
 */
#include "platform/jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using namespace platform;

TEST(Jobs, WorkerStopsAtACheckpointAndSetsFinishedLast)
{
    WorkerThread w;
    std::atomic<int> passes{0};
    w.Start([&] {
        while (!w.StopRequested()) {
            ++passes;
            std::this_thread::yield();
        }
    });
    // Ten passes prove the body is running, and only RequestStop can end its loop, so Finished
    // must still be false below.
    while (passes.load() < 10)
        std::this_thread::yield();
    EXPECT_FALSE(w.Finished());
    w.RequestStop();
    w.Join();
    EXPECT_TRUE(w.Finished());
    EXPECT_TRUE(w.FailureText().empty());
}

TEST(Jobs, AWorkerThatThrowsStillFinishesWithItsMessage)
{
    WorkerThread w;
    w.Start([] { throw std::runtime_error("reader broke"); });
    w.Join();
    EXPECT_TRUE(w.Finished());
    EXPECT_EQ(w.FailureText(), "reader broke");
}

TEST(Jobs, SharedTextAppendsWhole)
{
    SharedText t;
    std::thread a([&] {
        for (int i = 0; i < 1000; ++i)
            t.Append("ab");
    });
    for (int i = 0; i < 1000; ++i)
        t.Append("ab");
    a.join();
    std::string s = t.Get();
    EXPECT_EQ(s.size(), 4000u);
    // Two threads times 1000 appends of two bytes give 4000; a split "ab" could put two a's
    // together.
    EXPECT_EQ(s.find("aa"), std::string::npos);
}
