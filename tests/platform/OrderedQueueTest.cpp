// The queue between a camt import's parsing threads and its inserting one:
// items in the order of their sequences whatever order the producers run in,
// the waiting bytes bounded without ever holding back the sequence being
// taken, and a stop that frees everyone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/OrderedQueue.h"

using platform::OrderedQueue;
using Got = OrderedQueue<std::string>::Got;
using namespace std::chrono_literals;

TEST(OrderedQueue, ItemsComeInTheOrderOfTheirSequencesWhateverOrderTheyArePushedIn)
{
    for (size_t bound : {size_t(1), size_t(64), size_t(1) << 20}) {
        SCOPED_TRACE(bound);
        OrderedQueue<std::string> q(bound);
        constexpr size_t kProducers = 5, kItems = 200;
        std::vector<std::thread> producers;
        // The last sequences start first: they must wait for room, never for turn.
        for (size_t p = kProducers; p-- > 0;)
            producers.emplace_back([&q, p] {
                for (size_t i = 0; i < kItems; ++i) {
                    const std::string item = std::to_string(p) + ":" + std::to_string(i);
                    ASSERT_TRUE(q.Push(p, item, item.size()));
                }
                q.Finish(p);
            });
        std::vector<std::string> got;
        for (size_t p = 0; p < kProducers; ++p) {
            std::string item;
            for (Got g; (g = q.Pop(p, item, 1000ms)) != Got::Finished;) {
                ASSERT_NE(g, Got::Stopped);
                if (g == Got::Item)
                    got.push_back(item);
            }
        }
        for (std::thread &t : producers)
            t.join();
        ASSERT_EQ(got.size(), kProducers * kItems);
        for (size_t n = 0; n < got.size(); ++n)
            EXPECT_EQ(got[n], std::to_string(n / kItems) + ":" + std::to_string(n % kItems));
        EXPECT_EQ(q.Bytes(), 0u);
    }
}

TEST(OrderedQueue, EveryProducerWaitsForRoomTheOneBeingTakenOnlyForItsOwnItems)
{
    OrderedQueue<std::string> q(10);
    // A later sequence fills the queue and then waits for room.
    ASSERT_TRUE(q.Push(1, "abcd", 4));
    ASSERT_TRUE(q.Push(1, "efgh", 4));
    std::atomic<bool> laterPushed{false};
    std::thread later([&] {
        EXPECT_TRUE(q.Push(1, "ijkl", 4));
        laterPushed = true;
        q.Finish(1);
    });
    // The sequence being taken gets in although the queue is full: nothing
    // of it waits, so the consumer could not go on without it.
    // (a Push that waited would hang the test here)
    EXPECT_TRUE(q.Push(0, "wxyz", 4));
    // Now one of its own waits: the next item waits for room like any other.
    std::atomic<bool> secondPushed{false};
    std::thread second([&] {
        EXPECT_TRUE(q.Push(0, "0123", 4));
        secondPushed = true;
        q.Finish(0);
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(secondPushed.load()) << "the sequence being taken went past the bound";
    EXPECT_FALSE(laterPushed.load()) << "a later sequence went past the bound";
    std::string item;
    std::vector<std::string> got;
    for (size_t n = 0; n < 2; ++n)
        for (Got g; (g = q.Pop(n, item, 1000ms)) != Got::Finished;) {
            ASSERT_EQ(g, Got::Item);
            got.push_back(item);
        }
    second.join();
    later.join();
    EXPECT_EQ(got, (std::vector<std::string>{"wxyz", "0123", "abcd", "efgh", "ijkl"}));
    EXPECT_EQ(q.Bytes(), 0u);
}

TEST(OrderedQueue, StopFreesWaitingProducersAndTheConsumer)
{
    OrderedQueue<std::string> q(4);
    ASSERT_TRUE(q.Push(0, "abcd", 4));
    std::string item;
    EXPECT_EQ(q.Pop(1, item, 10ms), Got::TimedOut); // nothing of sequence 1 yet
    std::thread blocked([&] { EXPECT_FALSE(q.Push(2, "more", 4)); });
    std::thread waiting([&] { EXPECT_EQ(q.Pop(1, item, 60000ms), Got::Stopped); });
    std::this_thread::sleep_for(20ms);
    q.Stop();
    blocked.join();
    waiting.join();
    EXPECT_FALSE(q.Push(0, "late", 4));
}
