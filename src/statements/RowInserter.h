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
// orders of Transactions work. A reader that writes many rows resolves its
// columns once and sets them by position:
//
//   const int amt = row.Column("Amt");
//   row.SetAt(amt, "12.50");
//
// A cleared text column keeps its memory, so refilling it allocates nothing.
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

    // The position of a column for SetAt; throws platform::DatabaseException
    // when the table does not have it.
    int Column(std::string_view column) const { return require(column); }
    // By position from Column(); out of range throws std::out_of_range.
    void SetAt(int column, std::string_view value);
    void SetAt(int column, const char *value) { SetAt(column, std::string_view(value)); }
    void SetAt(int column, const std::string &value) { SetAt(column, std::string_view(value)); }
    void SetAt(int column, double value);
    void SetAt(int column, int64_t value);
    // Sets a text without copying it: the caller keeps it unchanged until the
    // Insert() that writes it has returned.
    void SetViewAt(int column, std::string_view value);
    // Appends to a text column (an unset column starts empty).
    void AppendAt(int column, std::string_view value);
    void SetNullAt(int column);
    bool IsSetAt(int column) const { return set_.at(size_t(column)) != 0; }
    // The text of a column set as text, empty otherwise; no copy.
    std::string_view TextAt(int column) const;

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
    platform::SqlValue &slot(int column);
    std::vector<platform::SqlValue> values_;
    std::vector<char> set_;
    std::vector<char> bound_; // holds a value, not NULL, since the last Insert
    std::vector<std::string_view> views_;
    static constexpr char kView = 2; // set_ of a column set by SetViewAt
    std::map<std::string, int, std::less<>> exact_;
    platform::Statement stmt_;
};
