#pragma once
// One program instance per data folder: two instances on one folder would
// delete each other's statement database and mix their data sets. The first
// instance holds a lock on the folder itself, and on a lock file in it as
// earlier versions do, for its whole life; a later one says the data set is in
// use and opens nothing, also when the lock file was deleted by hand.
#include <filesystem>

namespace DataFolderGuard {

// The lock file inside the data folder.
inline constexpr const char *kLockFileName = "saldivo.lock";

// Takes the lock of the data folder (created when missing) for the rest of
// the process, and then removes what writes killed half-way left there:
// temporary files and folders ("<name>.tmp-XXXXXX") and an unfinished import
// ("data.sqlite.new" and its side files). False, after telling the user, when another instance
// holds it; a folder where no lock file can be made is left to the start-up's own error handling.
bool Claim(const std::filesystem::path &dataFolder);
// Claim in two steps, for a start that takes the lock before it can show a
// message: TryClaim is false, telling nobody, when another instance holds it;
// TellInUse tells the user so.
bool TryClaim(const std::filesystem::path &dataFolder);
void TellInUse();
// Removes those leftovers in dataFolder, only while this process holds it.
void RemoveLeftovers(const std::filesystem::path &dataFolder);
// The data folder of this user.
std::filesystem::path DataFolder();
// Lets the lock go (tests).
void Release();

} // namespace DataFolderGuard
