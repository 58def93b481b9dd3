#pragma once
// Named copies of the statement database ("swap copies"): files "<code>.swap"
// in the data folder, listed in table Swap (Code, IBAN, LastDT, Datum) of the
// settings database. Codes are four ASCII letters or digits from the name and
// a number, so a code is always one plain file name inside the folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
// The first four ASCII letters and digits of name, in upper case, padded with "0".
std::string CodeStem(const std::string &name);
// A code that is safe as a file name: 1 to 32 ASCII letters and digits.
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
    enum Status { Saved, NoSettings, NoDatabase, CopyFailed };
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
    enum Status { Chosen, NoSettings, Missing, Failed };
    Status status = Chosen;
    std::string error;
};
// Makes the copy of code the statement database; a copy whose file is gone
// (or whose code is unsafe) is dropped from the list instead, and a file that
// is not a statement database is refused. dataFile is kept on every failure.
ChooseResult Choose(platform::Database *db, const std::filesystem::path &folder,
                    const std::string &code, const std::filesystem::path &dataFile);

// Removes the copy's file (when its code is safe) and its rows.
bool Delete(platform::Database *db, const std::filesystem::path &folder, const std::string &code);

} // namespace SwapStore
