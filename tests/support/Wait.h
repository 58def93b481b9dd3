#pragma once
// Runs the event loop until a condition holds or the time is up.
#include <functional>

namespace testsupport {
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
// Runs the event loop for about ms milliseconds.
void PumpEvents(int ms);
} // namespace testsupport
