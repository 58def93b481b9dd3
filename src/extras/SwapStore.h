#pragma once
// Named copies of the statement database ("swap copies"): files "<code>.swap"
// in the data folder, listed in table Swap (Code, IBAN, LastDT, Datum) of the
// settings database. A code is four characters of the name and a number; a
// code that could not be one plain file name inside the folder (a path
// separator, a control character, "." or "..") is never used as a name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "statements/DatabaseTransfer.h"

namespace platform {
class Database;
}

namespace SwapStore {

struct Row
{
    std::string Code, IBAN, LastDT, Datum;
};

// text repeated count times; empty for a count below 1.
std::string Repeat(const std::string &text, int64_t count);
// The first four characters of name, in upper case, padded with "0": without
// " &.'-_" and without what a file name cannot hold ("/", "\\", control characters).
std::string CodeStem(const std::string &name);
// The longest code in bytes whose file name ("<code>.swap") the file system takes.
inline constexpr size_t kLongestCode = 250;
// A code that is one plain file name: not empty, not "." or "..", no path
// separator or control character, at most kLongestCode bytes.
bool IsSafeCode(const std::string &code);
// A code for name that no row of Swap has yet; "NIL" without a database.
std::string sUniekID(platform::Database *db, const std::string &name);
// The file of a code in folder.
std::filesystem::path CopyFile(const std::filesystem::path &folder, const std::string &code);
// Today's local date, yyyy-mm-dd.
std::string Today();

// All rows of Swap in stored order; empty without a database.
std::vector<Row> List(platform::Database *db);

struct SaveResult
{
    enum Status { Saved, NoSettings, NoDatabase, CopyFailed, UnsafeCode };
    Status status = Saved;
    std::string code;
    std::string error;
};
// Copies dataFile to a new code's file, and only then lists it under name.
SaveResult Save(platform::Database *db, const std::filesystem::path &dataFile,
                const std::filesystem::path &folder, const std::string &name,
                const std::string &period, const std::string &today);

struct ChooseResult
{
    enum Status { Chosen, NoSettings, Missing, Failed, UnsafeCode, Cancelled };
    Status status = Chosen;
    std::string error;
};
// Makes the copy of code the statement database; a copy whose file is gone is
// dropped from the list instead, a code that is no plain file name is refused
// (its row stays), and so is a file that is not a statement database.
// dataFile is kept on every failure and after a cancel.
// replace puts the copy in place (DatabaseTransfer::ReplaceWith when empty):
// the window runs it under a status window with Cancel.
using Replace = std::function<DatabaseTransfer::Result(const std::filesystem::path &copy,
                                                       const std::filesystem::path &dataFile)>;
ChooseResult Choose(platform::Database *db, const std::filesystem::path &folder,
                    const std::string &code, const std::filesystem::path &dataFile,
                    const Replace &replace = {});

// Removes the copy's file (when its code is safe) and its rows.
bool Delete(platform::Database *db, const std::filesystem::path &folder, const std::string &code);

} // namespace SwapStore
