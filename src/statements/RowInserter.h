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
#include <bit>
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
    // give(column, state, text, number) for each and answers the columns,
    // a bit each, that repeat the row before (a row packed in a batch, read
    // where it lies), says so with kGivesCells and goes in without a look at
    // the columns it leaves unset. A column that repeats keeps the binding
    // of the row before: that row's text must still lie where it was.
    template <class Row> void InsertRow(const Row &row);

    // The rows given next come from a new batch: a column may repeat the
    // row before only within its batch, so one that repeats before any
    // row of the new batch gave that column is refused.
    void NewBatch() { lastGiven_ = 0; }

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
    using ColumnSet = StatementSchema::ColumnSet;
    ColumnSet held_ = 0;      // bound to a value, not NULL, since the last insert
    ColumnSet lastGiven_ = 0; // given by the row before, in this batch
    platform::Statement stmt_;
    [[noreturn]] void noColumn(Col c) const;
    template <class Row> void insertGiven(const Row &row);
};

template <class Row> void RowInserter::insertGiven(const Row &row)
{
    ColumnSet given = 0, repeats = 0;
    try {
        repeats = row.ForEach(
            [this, &given](Col c, StatementRow::State state, std::string_view text, double number) {
                const int at = at_[size_t(c)];
                if (at < 0)
                    noColumn(c);
                // Marked before the bind: whatever a refused row bound gets its
                // NULL with the next.
                given |= StatementSchema::ColumnBit(c);
                held_ |= StatementSchema::ColumnBit(c);
                if (state == StatementRow::State::Text)
                    stmt_.BindStatic(at + 1, text);
                else
                    stmt_.Bind(at + 1, number);
            });
    } catch (...) {
        // Refused halfway: its bindings are partly its own, so a row after
        // it may repeat none.
        lastGiven_ = 0;
        throw;
    }
    // A column that repeats the row before keeps that row's binding: its text
    // lies in the same batch, which outlives the insert.
    if (const ColumnSet lost = repeats & ~lastGiven_) {
        lastGiven_ = 0;
        throw platform::DatabaseException(
            "A row repeats a value of column " +
            std::string(StatementSchema::Name(Col(std::countr_zero(lost)))) +
            " that the row before did not give");
    }
    given |= repeats;
    // Only a column that held a value can need a NULL: a row leaves most unset.
    for (ColumnSet stale = held_ & ~given; stale; stale &= stale - 1)
        stmt_.BindNull(at_[size_t(std::countr_zero(stale))] + 1);
    held_ = given;
    lastGiven_ = given;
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
            if (c == Col::Count)
                continue; // a column of its own, never bound: NULL
            const auto state = row.StateOf(c);
            if (state == StatementRow::State::Text) {
                held_ |= StatementSchema::ColumnBit(c);
                stmt_.BindStatic(int(i) + 1, std::string_view(row.Text(c)));
            } else if (state == StatementRow::State::Number) {
                held_ |= StatementSchema::ColumnBit(c);
                stmt_.Bind(int(i) + 1, row.Number(c));
            } else if (held_ & StatementSchema::ColumnBit(c)) {
                stmt_.BindNull(int(i) + 1);
                held_ &= ~StatementSchema::ColumnBit(c);
            }
        }
        if (!stmt_.Execute())
            throw platform::DatabaseException(stmt_.ErrorMessage(), stmt_.ErrorCode());
    }
}
