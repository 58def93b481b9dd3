#pragma once
// Items from several producers to one consumer, in the order of the
// producers' sequence numbers: producer n's items are taken after every item
// of producers 0..n-1. The items waiting are bounded by their bytes; the
// producer of the sequence being taken waits only while items of its own are
// there to be taken, so the queue cannot lock up however the others run ahead.
//
//   OrderedQueue<std::string> q(32 << 20);
//   worker n:  q.Push(n, std::move(batch), batch.size()); ... q.Finish(n);
//   consumer:  for (size_t n = 0;; ++n) while (q.Pop(n, item, timeout) == Got::Item) use(item);
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace platform {

template <class T> class OrderedQueue
{
  public:
    explicit OrderedQueue(size_t maxBytes) : maxBytes_(maxBytes) {}

    // Waits while the queue is full, unless sequence is the one being taken
    // and none of its items waits; false when the queue was stopped (the
    // item is dropped).
    bool Push(size_t sequence, T item, size_t bytes)
    {
        std::unique_lock<std::mutex> lock(m_);
        room_.wait(lock, [&] {
            if (stopped_ || bytes_ + bytes <= maxBytes_ || bytes_ == 0)
                return true;
            if (sequence != taking_)
                return false;
            const auto it = slots_.find(sequence);
            return it == slots_.end() || it->second.items.empty();
        });
        if (stopped_)
            return false;
        Slot &slot = slots_[sequence];
        slot.items.emplace_back(std::move(item), bytes);
        bytes_ += bytes;
        ready_.notify_all();
        return true;
    }
    // The producer of sequence has pushed its last item.
    void Finish(size_t sequence)
    {
        std::lock_guard<std::mutex> lock(m_);
        slots_[sequence].finished = true;
        ready_.notify_all();
    }

    enum class Got { Item, Finished, TimedOut, Stopped };
    // The next item of sequence (the consumer takes the sequences in order);
    // Finished when its producer is done and nothing of it is left.
    Got Pop(size_t sequence, T &item, std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(m_);
        if (taking_ != sequence) {
            taking_ = sequence;
            room_.notify_all();
        }
        Slot *slot = nullptr;
        const bool any = ready_.wait_for(lock, wait, [&] {
            if (stopped_)
                return true;
            auto it = slots_.find(sequence);
            slot = it == slots_.end() ? nullptr : &it->second;
            return slot && (slot->finished || !slot->items.empty());
        });
        if (stopped_)
            return Got::Stopped;
        if (!any)
            return Got::TimedOut;
        if (slot->items.empty()) {
            slots_.erase(sequence);
            return Got::Finished;
        }
        item = std::move(slot->items.front().first);
        bytes_ -= slot->items.front().second;
        slot->items.pop_front();
        room_.notify_all();
        return Got::Item;
    }

    // Wakes everyone; every later Push fails and Pop answers Stopped.
    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_);
        stopped_ = true;
        ready_.notify_all();
        room_.notify_all();
    }

    // Bytes of the items waiting.
    size_t Bytes() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return bytes_;
    }

  private:
    struct Slot
    {
        std::deque<std::pair<T, size_t>> items;
        bool finished = false;
    };
    mutable std::mutex m_;
    std::condition_variable ready_, room_;
    std::map<size_t, Slot> slots_;
    size_t maxBytes_;
    size_t bytes_ = 0;
    size_t taking_ = 0;
    bool stopped_ = false;
};

} // namespace platform
