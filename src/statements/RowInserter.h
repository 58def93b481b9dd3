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
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"
#include "platform/errors.h"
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
    void Insert(const StatementRow &row) { InsertRow(row); }
    // The same for any row that answers StateOf(c), Text(c) and Number(c) as
    // StatementRow does (a row read from a packed batch, without a copy).
    // A row that hands over its set cells once, as ForEach(give) calls
    // give(column, state, text, number, repeat) for each (a row packed in a
    // batch, read where it lies), says so with kGivesCells and goes in
    // without a look at the columns it leaves unset. A cell that repeats
    // keeps the binding of the row before: that row's text must still lie
    // where it was.
    template <class Row> void InsertRow(const Row &row);

    // The rows given next come from a new batch: a cell may repeat the
    // row before only within its batch, so one that repeats before any
    // row of the new batch gave that column is refused.
    void NewBatch()
    {
        if (++row_ == 0) {
            given_.assign(given_.size(), 0);
            row_ = 1;
        }
    }

    const std::string &Table() const { return table_; }
    const std::vector<std::string> &Columns() const { return columns_; }

  private:
    using Col = StatementSchema::Col;
    std::string table_;
    std::vector<std::string> columns_;
    std::vector<Col> colOf_; // of each table column; Count for none
    std::array<int, StatementSchema::kColumnCount>
        at_;                      // table position of each column, -1 for none
    std::vector<Col> missing_;    // columns the table lacks
    std::vector<char> bound_;     // holds a value, not NULL, since the last Insert
    std::vector<uint32_t> given_; // of each table column: the row that gave it last
    uint32_t row_ = 0;            // the rows handed over by ForEach so far
    platform::Statement stmt_;
    [[noreturn]] void noColumn(Col c) const;
    template <class Row> void insertGiven(const Row &row);
};

template <class Row> void RowInserter::insertGiven(const Row &row)
{
    NewBatch(); // each row a stamp of its own
    row.ForEach([this](Col c, StatementRow::State state, std::string_view text, double number,
                       bool repeat) {
        const int at = at_[size_t(c)];
        if (at < 0)
            noColumn(c);
        const size_t i = size_t(at);
        // A cell that repeats the row before keeps that row's binding: its
        // text lies in the same batch, which outlives the insert.
        if (repeat) {
            if (!bound_[i] || given_[i] != row_ - 1)
                throw platform::DatabaseException("A row repeats a value of column " +
                                                  std::string(StatementSchema::Name(c)) +
                                                  " that the row before did not give");
        } else if (state == StatementRow::State::Text) {
            stmt_.BindStatic(at + 1, text);
        } else {
            stmt_.Bind(at + 1, number);
        }
        bound_[i] = 1;
        given_[i] = row_;
    });
    for (size_t i = 0; i < bound_.size(); ++i)
        if (bound_[i] && given_[i] != row_) {
            stmt_.BindNull(int(i) + 1);
            bound_[i] = 0;
        }
    if (!stmt_.Execute())
        throw platform::DatabaseException(stmt_.ErrorMessage(), stmt_.ErrorCode());
}

template <class Row> void RowInserter::InsertRow(const Row &row)
{
    if constexpr (requires { Row::kGivesCells; }) {
        insertGiven(row);
        return;
    } else {
        // Bound from elsewhere than a batch: no cell after it may repeat it.
        NewBatch();
        for (Col c : missing_)
            if (row.IsSet(c))
                noColumn(c);
        // The row stays untouched until the step is done, and every set column
        // is bound again before the next one: the texts need no copy. A binding
        // outlives the step, so an unset column needs a NULL only when it held a
        // value the last time.
        for (size_t i = 0; i < colOf_.size(); ++i) {
            const Col c = colOf_[i];
            const auto state = c == Col::Count ? StatementRow::State::Unset : row.StateOf(c);
            if (state == StatementRow::State::Text) {
                stmt_.BindStatic(int(i) + 1, std::string_view(row.Text(c)));
                bound_[i] = 1;
            } else if (state == StatementRow::State::Number) {
                stmt_.Bind(int(i) + 1, row.Number(c));
                bound_[i] = 1;
            } else if (bound_[i]) {
                stmt_.BindNull(int(i) + 1);
                bound_[i] = 0;
            }
        }
        if (!stmt_.Execute())
            throw platform::DatabaseException(stmt_.ErrorMessage(), stmt_.ErrorCode());
    }
}
