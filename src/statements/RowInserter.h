#pragma once
// One prepared INSERT for a table of the statement database, reused for every
// row of a file. A reader sets columns by name (ignoring case) and calls
// Insert(); columns never set since the last Clear() go in as NULL. After an
// insert the values stay, so a reader may change a few columns and insert the
// same row again, or read a value back with Get().
//
//   RowInserter row(CAMTMT940::DBbf, "Transactions");
//   row.Set("StmtIBAN", iban);
//   row.Set("Amt", "12.50");   // text goes in by the column's affinity: 12.5
//   row.Insert();
//   row.Clear();               // start the next entry from NULLs
//
// The column list is the table's own (PRAGMA table_info), so both column
// orders of Transactions work.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"

class RowInserter
{
  public:
    // Prepares the insert; throws platform::DatabaseException when the table
    // does not exist or the statement cannot be prepared.
    RowInserter(platform::Database &db, std::string_view table);

    // Setting a column the table does not have throws platform::DatabaseException.
    void Set(std::string_view column, std::string_view value);
    void Set(std::string_view column, const char *value) { Set(column, std::string_view(value)); }
    void Set(std::string_view column, const std::string &value)
    {
        Set(column, std::string_view(value));
    }
    void Set(std::string_view column, double value);
    void Set(std::string_view column, int64_t value);
    void Set(std::string_view column, int value) { Set(column, int64_t(value)); }
    void SetNull(std::string_view column);

    bool HasColumn(std::string_view column) const { return indexOf(column) >= 0; }
    bool IsSet(std::string_view column) const;
    // The value as text; empty text when not set.
    std::string Get(std::string_view column) const;

    // Writes one row; throws platform::DatabaseException on failure.
    void Insert();
    // Unsets every column.
    void Clear();

    const std::string &Table() const { return table_; }
    const std::vector<std::string> &Columns() const { return columns_; }

  private:
    int indexOf(std::string_view column) const;
    int require(std::string_view column) const;
    std::string table_;
    std::vector<std::string> columns_;
    std::vector<platform::SqlValue> values_;
    std::map<std::string, int, std::less<>> exact_;
    platform::Statement stmt_;
};
