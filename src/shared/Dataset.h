#pragma once
// The result table every analysis, query and result export passes around:
// column heads, a type code per column and all cells as text in one row-major
// list. Rows and columns count from 1.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Dataset;
using DatasetRef = std::shared_ptr<Dataset>;

class Dataset
{
  public:
    Dataset() = default;
    virtual ~Dataset() = default;

    int64_t colcount = 0;
    int64_t rowcount = 0;
    std::vector<std::string> sData;
    std::vector<std::string> sHead;
    std::vector<int64_t> stype;

    virtual void clear();
    virtual void AddHead(const std::string &name, int64_t type);
    // Stores value at (row, col); raises OutOfBoundsException for a position
    // below 0 and for a table without columns.
    virtual void AddCell(const std::string &value, int64_t row, int64_t col);
    virtual void AddCell(std::string &&value, int64_t row, int64_t col);
    virtual const std::string &GetCell(int64_t row, int64_t col) const;
    virtual int64_t GetType(int64_t col) const;
    virtual const std::string &GetHead(int64_t col) const;
    // First row (1-based) whose cell in col equals value ignoring case; -1 when none.
    virtual int64_t SearchRow(const std::string &value, int64_t col) const;
    // 0-based position of the first head equal to name ignoring case; -1 when none.
    virtual int64_t SearchCol(const std::string &name) const;

    // --- Reading a table whatever holds its cells ---
    // Some tables read their cells from the statement database when asked
    // (LazyDataset): their sData stays empty and rowcount counts their rows.
    // What follows reads both kinds; row and column count from 0 here.

    // True when the cells are read when asked for instead of held in sData.
    virtual bool Lazy() const { return false; }
    // The cell, or an empty text past the cells held. A lazy table's text is
    // valid until its next read.
    virtual const std::string &Cell(int64_t row, int64_t col) const;
    // The rows first .. first + count - 1 in order, colcount cells each
    // (cells past the last one held read as empty texts); fn answers false
    // to stop. Callable from any thread on a table no thread changes.
    using RowVisitor = std::function<bool(int64_t row, const std::string *cells)>;
    virtual void VisitRows(int64_t first, int64_t count, const RowVisitor &fn) const;
    // Every row, 0 .. rowcount - 1, as VisitRows gives them, for a pass that
    // may be stopped: stop (when given) is asked as the rows go and, for a
    // lazy table, while its query runs; answering true ends the pass. False
    // when it ended so or fn stopped it. Callable from any thread, as VisitRows.
    virtual bool VisitAllRows(const RowVisitor &fn, const std::function<bool()> &stop) const;
    // A table of the same heads with the rows for which keep answers true, in
    // order; a lazy table gives a lazy one, holding nothing of the rows.
    using RowTest = std::function<bool(const std::string *cells)>;
    virtual DatasetRef Filtered(const RowTest &keep) const;
    // A table of the same heads with the rows (from 0) of order, in that
    // order; a table that makes its cells when read gives one of its kind.
    virtual DatasetRef Reordered(const std::vector<size_t> &order) const;
    // Every cell read into a new table that holds them in sData (a lazy
    // table's form for readers of sData); stop answers true to give up, and
    // then the result is nullptr. This table holds its cells: a copy.
    virtual DatasetRef ReadAll(const std::function<bool()> &stop = {}) const;

  protected:
    // A new table with the same heads and types and no rows.
    DatasetRef sameHeads() const;

  private:
    int64_t position(int64_t row, int64_t col) const;
    void recount();
};

// ds when it holds its cells in sData; otherwise every cell read into a new
// table (on the calling thread, with its own connection). nullptr when stop
// answered true.
DatasetRef HeldCells(const DatasetRef &ds, const std::function<bool()> &stop = {});
