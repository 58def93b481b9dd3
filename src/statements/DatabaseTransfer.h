#pragma once
// The statement database as one file: a byte copy out (database export, swap
// save), a checked replacement in (database import, swap restore) and its
// removal. None of these ever leaves a half-written file behind: copies go to
// a temporary file beside the target and are renamed over it when complete.
#include <filesystem>
#include <functional>
#include <string>

namespace DatabaseTransfer {

struct Result
{
    enum Status { Done, NoDatabase, NotAStatementDatabase, CopyFailed, Cancelled };
    Status status = Done;
    std::string error; // what went wrong, for the message
    bool Ok() const { return status == Done; }
};

// Copies dataFile to target byte for byte. NoDatabase when dataFile is
// missing; CopyFailed (target untouched) when the copy cannot be made.
Result CopyOut(const std::filesystem::path &dataFile, const std::filesystem::path &target);

// Told the step a replacement is at (1 the copy, 2 the check, 3 the rows, of
// kSteps) now and then while it runs; answers true to stop it.
using Steps = std::function<bool(int step)>;
inline constexpr int kSteps = 3;

// Makes the rows of source the statement database: copies the file beside
// dataFile, checks the copy (ForeignDatabase::Check), takes its rows into a
// fresh database of the program's schema and only then renames that over
// dataFile, after removing dataFile's side files. The file itself is never
// adopted. On any failure, and when steps stops it (Cancelled), dataFile
// stays as it was and nothing of the work is left beside it.
Result ReplaceWith(const std::filesystem::path &source, const std::filesystem::path &dataFile,
                   const Steps &steps = {});

// Removes dataFile and its -journal, -wal and -shm files; true when none is left.
bool Remove(const std::filesystem::path &dataFile);

} // namespace DatabaseTransfer
