#pragma once
#include <filesystem>

namespace testsupport {
// The temporary home folder of this test run (HOME and XDG_DATA_HOME point into it).
const std::filesystem::path &home();
} // namespace testsupport
