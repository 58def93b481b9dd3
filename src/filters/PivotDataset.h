#pragma once
// The pivot table's result: the row values and only the cells that have
// groups behind them, so its memory follows the groups found (at most the
// entries), not rows times columns. Every other cell reads as the
// operation's empty cell ("0" for a sum or a count, "" otherwise). Cells are
// made when asked for, as a lazy table's are; nothing is held in sData.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Dataset.h"

struct PivotCells;

class PivotDataset : public Dataset
{
  public:
    // The cells as the query finds them, row by row: a row's cells in
    // ascending column order.
    class Builder
    {
      public:
        // Column 0 holds the row value; columns 1 .. columns the pivot's.
        Builder(int64_t columns, std::string emptyCell);
        void AddRow(std::string_view name);
        // A cell of the last row; column from 1, each above the one before.
        void AddCell(int64_t column, std::string_view text);
        int64_t Rows() const;
        // The table, with these heads (row value first) and types.
        std::shared_ptr<PivotDataset> Finish(std::vector<std::string> heads,
                                             std::vector<int64_t> types);

      private:
        std::shared_ptr<PivotCells> cells_;
    };

    bool Lazy() const override { return true; }
    // On one thread at a time; the text is valid until the next read.
    const std::string &Cell(int64_t row, int64_t col) const override;
    const std::string &GetCell(int64_t row, int64_t col) const override;
    void VisitRows(int64_t first, int64_t count, const RowVisitor &fn) const override;
    DatasetRef Filtered(const RowTest &keep) const override;
    DatasetRef Reordered(const std::vector<size_t> &order) const override;
    DatasetRef ReadAll(const std::function<bool()> &stop = {}) const override;

    // The cells held (the groups behind the table), for its memory's measure.
    int64_t HeldCells() const;

  private:
    PivotDataset(std::shared_ptr<const PivotCells> cells, std::vector<uint32_t> rows, bool whole);
    // The stored row behind row of this table.
    uint32_t stored(int64_t row) const;
    // Writes the cells of stored row r into out (colcount texts).
    void fill(uint32_t r, std::string *out) const;

    std::shared_ptr<const PivotCells> cells_;
    std::vector<uint32_t> rows_; // the stored rows shown, in order, unless whole_
    bool whole_;
    mutable std::string cell_;
};
