// The look-ahead between a reading thread and the writer: every item in
// order, whatever the room and the pace of either side; a stop that ends a
// reader waiting for room; a failure of the reader seen by the taker.
#include "writers/LookAhead.h"
#include "statements/CAMTMT940.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

using writers::LookAhead;

namespace {

// One run of the order test: the room given to the LookAhead, the number of items, and which side
// is slow. A slow side yields once in 50 items, so the buffer tends to run full or empty.
struct Pace
{
    size_t most;
    int items;
    bool slowReader, slowTaker;
};

TEST(LookAhead, EveryItemInOrderWhateverTheRoomAndThePace)
{
    const Pace paces[] = {
        {1, 0, false, false},     {1, 1, false, false},      {1, 500, false, false},
        {2, 500, false, true},    {3, 500, true, false},     {8, 2000, false, false},
        {8, 300, false, true},    {256, 5000, false, false}, {256, 1000, false, true},
        {256, 1000, true, false}, {7, 7, false, false},      {7, 8, false, true},
    };
    for (const Pace &p : paces) {
        LookAhead<int> ahead(p.most);
        ahead.Start([&] {
            for (int k = 0; k < p.items; ++k) {
                if (p.slowReader && k % 50 == 0)
                    std::this_thread::yield();
                ahead.Give(k);
            }
        });
        std::vector<int> taken;
        // Peek gives null once the reader has ended and everything is taken. The item is copied
        // before Pop, which gives up its place.
        while (int *next = ahead.Peek()) {
            taken.push_back(*next);
            if (p.slowTaker && taken.size() % 50 == 0)
                std::this_thread::yield();
            ahead.Pop();
        }
        ASSERT_EQ(int(taken.size()), p.items) << "room " << p.most;
        for (int k = 0; k < p.items; ++k)
            ASSERT_EQ(taken[size_t(k)], k) << "room " << p.most;
    }
}

TEST(LookAhead, StopEndsAReaderWaitingForRoom)
{
    // The rounds vary the room from 1 to 4 and the items taken from 0 to 6: round 5 has room 2 and
    // takes 5.
    for (int round = 0; round < 200; ++round) {
        // Declared outside the inner block, so it outlives the LookAhead and is read only after
        // its destructor has run.
        std::atomic<bool> cancelled{false};
        {
            LookAhead<int64_t> ahead(size_t(1 + round % 4));
            ahead.Start([&] {
                try {
                    for (int64_t k = 0;; ++k)
                        ahead.Give(k);
                } catch (const CAMTMT940::JobCancelled &) {
                    cancelled = true;
                    // Swallowing the cancel here would let the reader return as if it had finished
                    // normally.
                    throw;
                }
            });
            for (int k = 0; k < round % 7; ++k) {
                ASSERT_NE(ahead.Peek(), nullptr);
                ahead.Pop();
            }
            ahead.Stop();
        }
        EXPECT_TRUE(cancelled) << "round " << round;
    }
}

TEST(LookAhead, TheReadersFailureReachesTheTakerAfterItsItems)
{
    for (size_t most : {size_t(1), size_t(4), size_t(256)}) {
        LookAhead<int> ahead(most);
        ahead.Start([&] {
            for (int k = 0; k < 100; ++k)
                ahead.Give(k);
            // With room 256 all 100 items can be waiting when this is thrown, so Peek has to hand
            // them out before it raises the failure.
            throw std::runtime_error("read failed");
        });
        int taken = 0;
        EXPECT_THROW(
            {
                while (int *next = ahead.Peek()) {
                    EXPECT_EQ(*next, taken);
                    ++taken;
                    ahead.Pop();
                }
            },
            std::runtime_error);
        EXPECT_EQ(taken, 100) << "room " << most;
    }
}

} // namespace
