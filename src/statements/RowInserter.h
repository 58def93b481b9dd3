#pragma once
// One prepared INSERT for a table of the statement database, reused for every
// row of a file. The table's own columns (PRAGMA table_info) are matched to
// the columns of StatementSchema once, ignoring case, so both column orders of
// Transactions and the tables of earlier versions work:
//
//   RowInserter out(CAMTMT940::DBbf, "Transactions");
//   StatementRow row;
//   row.Set(Col::Amt, "12.50");   // text goes in by the column's affinity: 12.5
//   out.Insert(row);              // columns the row leaves unset go in as NULL
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"
#include "statements/StatementRow.h"
#include "statements/StatementSchema.h"

class RowInserter
{
  public:
    // Prepares the insert; throws platform::DatabaseException when the table
    // does not exist or the statement cannot be prepared.
    RowInserter(platform::Database &db, std::string_view table);

    // Whether the table has the column.
    bool Has(StatementSchema::Col c) const { return at_[size_t(c)] >= 0; }

    // Writes one row; its texts are bound as they stand, without a copy.
    // Throws platform::DatabaseException when the row sets a column the table
    // does not have, or the insert fails.
    void Insert(const StatementRow &row);

    const std::string &Table() const { return table_; }
    const std::vector<std::string> &Columns() const { return columns_; }

  private:
    using Col = StatementSchema::Col;
    std::string table_;
    std::vector<std::string> columns_;
    std::vector<Col> colOf_; // of each table column; Count for none
    std::array<int, StatementSchema::kColumnCount>
        at_;                   // table position of each column, -1 for none
    std::vector<Col> missing_; // columns the table lacks
    std::vector<char> bound_;  // holds a value, not NULL, since the last Insert
    platform::Statement stmt_;
};
