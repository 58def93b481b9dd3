/*
 * Sends each line to the installed sink or to standard error. One mutex covers both the choice and
 * the call, so a sink must not call Write or SetSink itself.
 */
#include "zip/SystemLog.h"

#include <cstdio>
#include <mutex>

namespace zip::SystemLog {

namespace {
std::mutex gMutex;
std::function<void(const std::string &)> gSink;
} // namespace

void Write(std::string_view line)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gSink)
        gSink(std::string(line));
    else
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void SetSink(std::function<void(const std::string &)> sink)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gSink = std::move(sink);
}

} // namespace zip::SystemLog
