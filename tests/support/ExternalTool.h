#pragma once
// Runs an independent program for the cross-checks of the readers.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace readertest {

// The program's path on PATH; empty when it is not installed.
std::filesystem::path FindProgram(const std::string &name);
// Runs args[0] without a shell, its standard output into output, its errors
// discarded, killed after timeoutSeconds; gives its exit code, or -1 when it
// did not exit normally. The program sees the test's temporary home as its
// home, also where it takes the home from the password database (aqbanking
// does); exit code 125 when this system cannot arrange that.
int RunProgram(const std::vector<std::string> &args, const std::filesystem::path &output,
               int timeoutSeconds = 60);
// Whether RunProgram can give a program the test's home on this system.
bool HomeCanBeConfined();
// An amount text of the form 12.34 in whole cents.
int64_t Cents(const std::string &text);

} // namespace readertest
