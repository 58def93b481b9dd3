#pragma once
// The system log of the zip code: lines go to standard error unless a test
// installs its own sink.
#include <functional>
#include <string>
#include <string_view>

namespace zip::SystemLog {

void Write(std::string_view line);
// Replaces the sink; an empty function restores standard error.
void SetSink(std::function<void(const std::string &)> sink);

} // namespace zip::SystemLog
