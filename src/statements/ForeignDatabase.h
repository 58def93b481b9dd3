#pragma once
// A statement database that comes from outside (database import, swap
// restore) is never adopted as it is: its schema and pages are checked on a
// guarded read-only connection, and only its rows are taken, into a fresh
// database made from the program's own schema.
#include <filesystem>
#include <functional>
#include <string>

namespace ForeignDatabase {

// True when file is an unencrypted SQLite database whose schema holds exactly
// the plain tables Generiek, Transactions and Balansen (each with columns of
// the program's own, at least those every version wrote) and plain indexes on
// them, and nothing else, and which passes integrity_check. Otherwise reason
// says why. stop, asked now and then while the file is read, answers true to
// end the check early (false, the reason saying so).
bool Check(const std::filesystem::path &file, std::string *reason = nullptr,
           const std::function<bool()> &stop = {});

// Makes target (an empty or absent file) a statement database of the
// program's schema and copies the rows of the three tables from source, which
// passed Check. On failure target may hold a partial database: the caller
// discards it. stop as for Check.
bool CopyRows(const std::filesystem::path &source, const std::filesystem::path &target,
              std::string *reason = nullptr, const std::function<bool()> &stop = {});

} // namespace ForeignDatabase
