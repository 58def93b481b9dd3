#pragma once
// Runs a consumer program of the exports, without a shell and under a time-out.
#include <filesystem>
#include <string>
#include <vector>

namespace writertest {

// The program's path on PATH; empty when it is not installed.
std::filesystem::path FindTool(const std::string &name);
// Runs args[0] with its standard output and errors into output; its exit
// code, -1 when it did not exit normally, -2 when it was stopped after
// timeoutSeconds.
int RunTool(const std::vector<std::string> &args, const std::filesystem::path &output,
            int timeoutSeconds = 60);

} // namespace writertest
