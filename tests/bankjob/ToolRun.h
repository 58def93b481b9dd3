#pragma once
// Runs a consumer program of the exports, without a shell and under a time-out.
#include <cstdint>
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

// xmllint's verdict on a camt.053 file against the schema of its layout
// (001.04 for bank 4): "" when it passes, else its messages; log takes its
// output. "no xmllint or no schema at ..." when either is missing.
std::string CamtSchemaErrors(const std::filesystem::path &file, int64_t bank,
                             const std::filesystem::path &log);

} // namespace writertest
