/*
 * Picks the one-minute load and the count of runnable threads out of the kernel's load line.
 * CurrentProcessorLoad fetches the text and ProcessorLoadIn parses it, setting each figure on its
 * own, so a bad one leaves the other usable.
 */
#include "platform/processors.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// The field'th of the text's fields parted by single blanks, "" past the last.
std::string_view fieldOf(std::string_view text, int field)
{
    size_t at = 0;
    for (int i = 0; i < field; ++i) {
        at = text.find(' ', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    // With no blank or newline left the count becomes huge, and substr stops at the end of the
    // text.
    return text.substr(at, text.find_first_of(" \n", at) - at);
}

} // namespace

ProcessorLoad ProcessorLoadIn(std::string_view text)
{
    ProcessorLoad load;
    const std::string_view average = fieldOf(text, 0);
    double minute = 0;
    // The whole field has to be a number, so "0.52x" stays unknown. from_chars also reads "inf"
    // and "nan", which isfinite turns away.
    if (const auto [end, error] =
            std::from_chars(average.data(), average.data() + average.size(), minute);
        !average.empty() && error == std::errc() && end == average.data() + average.size() &&
        std::isfinite(minute) && minute >= 0)
        load.lastMinute = minute;
    const std::string_view tasks = fieldOf(text, 3);
    const size_t slash = tasks.find('/');
    int running = 0;
    // The part before the slash is the count: "3/272" gives 3.
    if (slash != std::string_view::npos && slash > 0) {
        const auto [end, error] = std::from_chars(tasks.data(), tasks.data() + slash, running);
        if (error == std::errc() && end == tasks.data() + slash && running >= 0)
            load.runnable = running;
    }
    return load;
}

ProcessorLoad CurrentProcessorLoad()
{
    std::FILE *f = std::fopen("/proc/loadavg", "re");
    if (!f)
        return {};
    // No terminating zero is needed, as the view carries the length; an empty read leaves both
    // figures unknown.
    char buffer[128];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    return ProcessorLoadIn(std::string_view(buffer, n));
}

} // namespace platform
