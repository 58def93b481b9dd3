#pragma once
// Runs one reader the way the import job does (fresh statement database,
// job state reset, fFile and fDatabase set, done flag false) and reads the
// rows back for the assertions of the reader tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/db.h"
#include "platform/files.h"
#include "readers/Readers.h"

namespace readertest {

using Reader = void (*)(const platform::FolderItem &file, const platform::FolderItem &database);
using Cell = std::optional<std::string>; // nullopt: NULL

// A cell to check: row (0-based, in insert order), column, expected value.
struct Expect
{
    int row;
    const char *column;
    Cell value;
};

class Harness
{
  public:
    // A fresh folder with data.sqlite; the job state as at the start of an import.
    explicit Harness(const std::string &name);

    const std::filesystem::path &Folder() const { return folder_; }
    const std::filesystem::path &Database() const { return database_; }
    // Writes an input file into the folder.
    std::filesystem::path Write(const std::string &fileName, const std::string &bytes) const;
    // Path of a fixture under tests/fixtures/.
    static std::filesystem::path Fixture(const std::string &relative);

    // Calls the reader on file as the job's worker would; later calls go on
    // with the same import (counters and account list carry over).
    void Run(Reader reader, const std::filesystem::path &file);

    // Rows of a table in insert order, the cells of the named columns.
    std::vector<std::vector<Cell>> Rows(const std::string &table,
                                        const std::vector<std::string> &columns,
                                        const std::string &where = {}) const;
    int64_t Count(const std::string &table) const;
    // Checks a table of expected cells against Transactions (or another table).
    void Check(const std::vector<Expect> &cells, const std::string &table = "Transactions") const;

  private:
    std::filesystem::path folder_;
    std::filesystem::path database_;
};

} // namespace readertest
