#pragma once
// How busy the machine's processors are, for work that may spread over
// several cores.
#include <optional>
#include <string_view>

namespace platform {

struct ProcessorLoad
{
    // Threads of the whole machine running or ready to run now, the caller
    // among them.
    std::optional<int> runnable;
    // The load average of the last minute (it counts the caller's own work
    // of that minute too).
    std::optional<double> lastMinute;
};

// The kernel's figures (/proc/loadavg); both unknown where they cannot be read.
ProcessorLoad CurrentProcessorLoad();
// The figures in a text of the form of /proc/loadavg ("0.52 0.58 0.59 3/272
// 12345"); each one that does not read is unknown.
ProcessorLoad ProcessorLoadIn(std::string_view loadavg);

} // namespace platform
