#pragma once
// Runs a Python 3 snippet with a time limit, feeding it text on stdin.
#include <string>

namespace charttest {
// True when python3 ran the script to a zero exit; its stdout in out.
bool RunPython(const std::string &script, const std::string &input, std::string &out,
               int timeoutMs = 120000);
} // namespace charttest
