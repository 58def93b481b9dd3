#pragma once
// One plain-HTTP GET of a small text with an overall time-out and a cap on
// the body, run synchronously on the calling thread (any thread).
#include <atomic>
#include <cstddef>
#include <string>

namespace platform {

struct HttpReply
{
    int status = 0;         // HTTP status code; 0 when no reply came
    std::string body;       // at most the cap; empty when no reply came
    bool truncated = false; // the body was longer than the cap
    std::string error;      // why no reply came (connect, time-out, malformed reply)
    bool Ok() const { return error.empty() && status == 200 && !truncated; }
};

// GETs an "http://host[:port]/path" address. The whole exchange (name lookup,
// connect, request, reply) must end within timeoutMs. Redirects are not
// followed; their status is returned as is. A raised cancel flag ends the
// wait early (checked every 100 ms once connected).
HttpReply HttpGet(const std::string &url, int timeoutMs, size_t maxBodyBytes,
                  const std::atomic<bool> *cancel = nullptr);

} // namespace platform
