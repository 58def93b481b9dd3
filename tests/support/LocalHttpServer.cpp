/*
 * Answers HTTP requests one connection at a time on a background thread, which the constructor
 * starts and the destructor stops and joins. Whatever a request asks for, it is stored as raw text
 * and gets the reply last set. The mutex guards the reply, the delay and the stored requests,
 * which the test's thread and the server thread share.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {
// Port 0 lets the kernel pick a free port; getsockname then tells which one, and port receives it
// in host byte order. The caller owns the returned descriptor, bound but not yet listening.
int bindLoopback(int &port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}
} // namespace

LocalHttpServer::LocalHttpServer()
{
    listenFd_ = bindLoopback(port_);
    if (::listen(listenFd_, 8) != 0)
        throw std::runtime_error("listen");
    // Set before the thread starts, so a request arriving at once finds an empty 200 reply.
    reply_ = Reply(200, "");
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    stop_ = true;
    cv_.notify_all();
    thread_.join();
    ::close(listenFd_);
}

void LocalHttpServer::SetReply(std::string raw, int delayMs)
{
    std::lock_guard<std::mutex> g(m_);
    reply_ = std::move(raw);
    delayMs_ = delayMs;
}

std::string LocalHttpServer::Reply(int status, const std::string &body,
                                   const std::string &contentType)
{
    return "HTTP/1.0 " + std::to_string(status) + " Scripted\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string LocalHttpServer::Url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::Requests() const
{
    std::lock_guard<std::mutex> g(m_);
    return requests_;
}

void LocalHttpServer::serve()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms time-out brings the loop back to stop_; without it the destructor's join could
        // wait for a connection that never comes.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::string request;
        char buf[4096];
        // Reading ends at the blank line after the headers, so a body is recorded only as far as
        // the same reads brought it. Two silent seconds or a closed connection also end it, and
        // what came is still recorded and answered.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 2000) <= 0)
                break;
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            request.append(buf, size_t(n));
        }
        std::string reply;
        {
            std::unique_lock<std::mutex> g(m_);
            requests_.push_back(request);
            // Copied before the wait, which releases the mutex: a SetReply during the delay
            // affects later requests only.
            reply = reply_;
            if (delayMs_ > 0)
                cv_.wait_for(g, std::chrono::milliseconds(delayMs_),
                             [this] { return stop_.load(); });
        }
        size_t off = 0;
        while (off < reply.size()) {
            // send may take only part of the reply. MSG_NOSIGNAL makes a vanished client an error
            // return instead of a SIGPIPE.
            ssize_t n = ::send(fd, reply.data() + off, reply.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += size_t(n);
        }
        ::close(fd);
    }
}

int UnusedLocalPort()
{
    int port = 0;
    int fd = bindLoopback(port);
    ::close(fd);
    return port;
}

} // namespace testsupport
