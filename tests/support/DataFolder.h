#pragma once
// A fresh data folder for a test (with an encrypted main.sqlite), and small
// statement databases written straight from their key/value facts.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Points DECLenFUNCT's folders and settings at a new folder under the test
// home and creates its settings database; returns the folder.
std::filesystem::path UseFreshDataFolder(const std::string &name);

using Facts = std::vector<std::pair<std::string, std::string>>;
// Writes a statement database with its three tables, the given Generiek rows
// and rows entries in Transactions for account, in pages of pageSize bytes
// (0: SQLite's default, as in every file of an earlier version).
void MakeStatementDatabase(const std::filesystem::path &file, const Facts &facts, int rows = 0,
                           const std::string &account = "NL01TEST0123456789", int pageSize = 0);

// The Generiek value of key in file ("" when absent).
std::string FactOf(const std::filesystem::path &file, const std::string &key);

} // namespace testsupport
