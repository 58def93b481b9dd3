#pragma once
// What a writer takes in order, read ahead of it on a thread of its own, at
// most a given number of items waiting, so what is held does not grow with
// the data set. The taker's waits give a cancel its turn.
//
//   LookAhead<Item> ahead(256);
//   ahead.Start([&] { while (...) ahead.Give(item); });   // the owner's read
//   while (Item *next = ahead.Peek()) { use(*next); ahead.Pop(); }   // the writer
//   ~Owner() { ahead.Stop(); }                            // before the owner's members go
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "statements/CAMTMT940.h"

namespace writers {

template <class T> class LookAhead
{
  public:
    explicit LookAhead(size_t most) : most_(most) {}
    ~LookAhead() { Stop(); }
    LookAhead(const LookAhead &) = delete;
    LookAhead &operator=(const LookAhead &) = delete;

    // Runs read on the thread; what it throws is rethrown to the taker.
    void Start(std::function<void()> read)
    {
        thread_ = std::thread([this, read = std::move(read)] {
            try {
                read();
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex_);
                failure_ = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                done_ = true;
            }
            changed_.notify_all();
        });
    }
    // Stops the reading and waits for its thread.
    void Stop()
    {
        {
            // Under the lock: a reader between its test and its wait would miss it.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    // For the reader's progress handler.
    bool Stopping() const { return stopping_.load(); }

    // The reader's: waits for room; throws JobCancelled once stopped. A full
    // look-ahead waits until the taker has taken half of it, so the two
    // threads wake each other once per half, not once per item.
    void Give(T item)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ready_.size() >= most_) {
            giverWaits_ = true;
            changed_.wait(lock, [this] { return stopping_ || ready_.size() <= most_ / 2; });
            giverWaits_ = false;
        }
        if (stopping_)
            throw CAMTMT940::JobCancelled();
        ready_.push_back(std::move(item));
        if (takerWaits_)
            changed_.notify_all();
    }
    // The reader's: changes what the taker waits for, under the lock.
    void Tell(const std::function<void()> &change)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            change();
        }
        changed_.notify_all();
    }

    // The taker's: waits until ready (asked under the lock) or the reading
    // ended; rethrows what ended it; throws JobCancelled on a cancel.
    void Await(const std::function<bool()> &ready)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (ready())
                return;
            if (failure_)
                std::rethrow_exception(failure_);
            if (done_)
                return;
            takerWaits_ = true;
            changed_.wait_for(lock, std::chrono::milliseconds(50));
            takerWaits_ = false;
            lock.unlock();
            CAMTMT940::Checkpoint();
            lock.lock();
        }
    }
    // The taker's: the next item, held until Pop (a reference to the front
    // stays valid while the reader appends); nullptr after the last.
    T *Peek()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!ready_.empty())
                return &ready_.front();
        }
        Await([this] { return !ready_.empty(); });
        std::lock_guard<std::mutex> lock(mutex_);
        return ready_.empty() ? nullptr : &ready_.front();
    }
    void Pop()
    {
        bool wake;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_.pop_front();
            wake = giverWaits_ && ready_.size() <= most_ / 2;
        }
        if (wake)
            changed_.notify_all();
    }

  private:
    size_t most_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> ready_;
    bool done_ = false;
    // Who waits on changed_ now, so the other side wakes it only then.
    bool giverWaits_ = false, takerWaits_ = false;
    std::atomic<bool> stopping_{false};
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace writers
