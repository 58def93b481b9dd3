#pragma once
// The process's resident memory from /proc, for the benchmarks' memory lines.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

// Kilobytes of a /proc/self/status field ("VmRSS:", "VmHWM:").
inline long StatusKB(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// Starts a fresh peak; returns the resident size now.
inline long ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKB("VmRSS:");
}

// Megabytes of the peak since ResetPeak above its base.
inline double PeakMBAbove(long base)
{
    return double(StatusKB("VmHWM:") - base) / 1024.0;
}

} // namespace bench
