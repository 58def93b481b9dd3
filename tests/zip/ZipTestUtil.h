#pragma once
// Helpers of the zip tests: temporary folders and running Python snippets.
#include <filesystem>
#include <string>

namespace ziptest {

// A fresh empty folder below the test home.
std::filesystem::path freshDir(const std::string &name);
// Runs python3 with the script; returns its exit code.
int runPython(const std::string &script);
// Runs a shell-free command line (argv joined by the caller); returns its exit code.
int runCommand(const std::string &command);
std::string readFile(const std::filesystem::path &p);
void writeFile(const std::filesystem::path &p, const std::string &bytes);

} // namespace ziptest
