#pragma once
#include <filesystem>

namespace testsupport {
// The temporary home folder of this test run (HOME and XDG_DATA_HOME point into it).
const std::filesystem::path &home();
// Makes the temporary home and points the environment at it; false when it
// cannot be made. RemoveHome deletes it at the end of the run.
bool MakeHome();
void RemoveHome();
} // namespace testsupport
