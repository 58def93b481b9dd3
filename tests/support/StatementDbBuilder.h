#pragma once
// Builds a statement database (data.sqlite) for tests from tables of rows:
// the project's own schema, then the given rows, so analyses, filters,
// writers and charts read what an import would have written.
//
//   StatementDbBuilder db(dir / "data.sqlite");
//   db.Transactions({"StmtIBAN", "BookgDt", "Amt", "CdtDbtInd"},
//                   {{"NL01BANK0123456789", "2024-01-02", "10.00", "CRDT"},
//                    {"NL01BANK0123456789", "2024-01-03", "4.50", "DBIT"}});
//   db.Balances({"StmtIBAN", "Tp", "Amt", "CdtDbtInd", "Dt"}, {...});
//   db.Summarize(); // the Generiek facts of an import of these rows
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/db.h"

namespace testsupport {

// A cell of a row: a value, or NULL (std::nullopt).
using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

class StatementDbBuilder
{
  public:
    // Creates the file with the three tables; an existing file is replaced.
    // Its pages are of pageSize bytes, or SQLite's default of 4,096 (the size
    // of every file written before the program chose its own) for 0.
    explicit StatementDbBuilder(std::filesystem::path file, int pageSize = 0);

    // Appends rows to Transactions; columns not named stay NULL. Throws when a
    // row has another number of cells than there are columns.
    StatementDbBuilder &Transactions(const std::vector<std::string> &columns, const Rows &rows);
    StatementDbBuilder &Balances(const std::vector<std::string> &columns, const Rows &rows);
    // Sets one Generiek key (replacing an earlier value).
    StatementDbBuilder &Fact(const std::string &key, const std::string &value);
    // Writes the summary keys the import writes (IBAN, transactions, counts,
    // totals, StartDate, EndDate, FileCount, Type), computed from the rows.
    StatementDbBuilder &Summarize();

    const std::filesystem::path &File() const { return file_; }
    // A connection of the caller's thread, for checks.
    platform::Database &Db() { return db_; }

  private:
    void insert(const std::string &table, const std::vector<std::string> &columns,
                const Rows &rows);
    std::filesystem::path file_;
    platform::Database db_;
};

} // namespace testsupport
