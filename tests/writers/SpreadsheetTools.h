#pragma once
// The outside readers the spreadsheet tests check their files with: openpyxl,
// python3-odf, LibreOffice headless, unzip.
#include <filesystem>
#include <string>
#include <vector>

namespace sheettest {

// Runs a program (no shell) and returns its standard output; rc gets its exit code.
std::string Run(const std::vector<std::string> &argv, int *rc = nullptr);
bool HaveProgram(const std::string &name);
bool HavePythonModule(const std::string &module);

// One line per cell of every sheet, in sheet order then row order:
// "sheet|A1|value|kind|number format|bold" (kind n number, s text, d date).
std::vector<std::string> XlsxCells(const std::filesystem::path &file);
// Sheet names in order.
std::vector<std::string> XlsxSheets(const std::filesystem::path &file);
// One line per non-empty cell of the ODS tables: "table|row|col|value-type|value|text".
std::vector<std::string> OdsCells(const std::filesystem::path &file);
// The member names of a zip archive, in order.
std::vector<std::string> ZipMembers(const std::filesystem::path &file);
// The bytes of one member.
std::string ZipMember(const std::filesystem::path &file, const std::string &name);
// The first sheet of each file as CSV through one LibreOffice headless run
// (raw values, not as shown); "" for a file it could not convert.
std::vector<std::string> LibreOfficeCsv(const std::vector<std::filesystem::path> &files,
                                        const std::filesystem::path &outDir);

// Does the list hold a line beginning with prefix? Returns the line or "".
std::string Find(const std::vector<std::string> &lines, const std::string &prefix);

} // namespace sheettest
