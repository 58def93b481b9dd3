#pragma once
// Worker threads with a cooperative stop request, and shared job state:
// atomic scalars plus texts replaced whole under a mutex.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// A text shared between a worker and the main thread.
class SharedText
{
  public:
    std::string Get() const
    {
        std::lock_guard<std::mutex> g(m_);
        return s_;
    }
    void Set(std::string v)
    {
        std::lock_guard<std::mutex> g(m_);
        s_ = std::move(v);
    }
    void Append(const std::string &v)
    {
        std::lock_guard<std::mutex> g(m_);
        s_ += v;
    }
    void Clear() { Set({}); }
    bool Empty() const
    {
        std::lock_guard<std::mutex> g(m_);
        return s_.empty();
    }

  private:
    mutable std::mutex m_;
    std::string s_;
};

// One worker thread. The body checks StopRequested() at its checkpoints; no
// thread is ever killed. Finished() is set (release) as the very last act of
// the thread, after the body returned or threw.
class WorkerThread
{
  public:
    WorkerThread() = default;
    ~WorkerThread()
    {
        RequestStop();
        Join();
    }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Starts the body; an exception escaping it is kept as FailureText().
    void Start(std::function<void()> body)
    {
        Join();
        stop_.store(false, std::memory_order_release);
        finished_.store(false, std::memory_order_release);
        failure_.Clear();
        running_ = true;
        thread_ = std::thread([this, body = std::move(body)]() {
            try {
                body();
            } catch (const std::exception &e) {
                failure_.Set(e.what());
            } catch (...) {
                failure_.Set("unknown error");
            }
            finished_.store(true, std::memory_order_release);
        });
    }
    void RequestStop() { stop_.store(true, std::memory_order_release); }
    bool StopRequested() const { return stop_.load(std::memory_order_acquire); }
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    bool Running() const { return running_ && !Finished(); }
    void Join()
    {
        if (thread_.joinable())
            thread_.join();
        running_ = false;
    }
    std::string FailureText() const { return failure_.Get(); }
    const std::atomic<bool> &StopFlag() const { return stop_; }

  private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    bool running_ = false;
    SharedText failure_;
};

} // namespace platform
