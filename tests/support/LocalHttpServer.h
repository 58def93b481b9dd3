#pragma once
// A tiny HTTP server on 127.0.0.1 (a free port) for tests: every request gets
// the scripted raw reply, optionally after a delay; it records the requests.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LocalHttpServer
{
  public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    // The raw bytes sent back (status line, headers and body), and a wait first.
    void SetReply(std::string raw, int delayMs = 0);
    // A reply with the given status and body and a Content-Length header.
    static std::string Reply(int status, const std::string &body,
                             const std::string &contentType = "text/plain");

    int Port() const { return port_; }
    std::string Url(const std::string &path) const;
    std::vector<std::string> Requests() const;

  private:
    void serve();
    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::string reply_;
    int delayMs_ = 0;
    std::vector<std::string> requests_;
};

// A 127.0.0.1 port on which nothing listens (bound, then released).
int UnusedLocalPort();

} // namespace testsupport
