/*
 * Stores a pivot table sparsely and serves it as a dataset. A Builder fills one PivotCells in
 * strict order, a row and then its cells, and Finish moves that storage into the table. Filtering
 * and reordering make new tables that share the storage and differ only in their list of stored
 * row numbers, so no cell text is copied. Reads translate a shown row to its stored row, then find
 * the cell or fall back to the shared empty text.
 */
#include "filters/PivotDataset.h"

#include <algorithm>
#include <stdexcept>

#include "platform/errors.h"

// One text buffer for every row value and cell; a row's cells are the range
// first[r] .. first[r + 1] of the cell arrays, in ascending column order.
struct PivotCells
{
    int64_t columns = 0;
    std::string empty;
    std::string text;
    std::vector<uint64_t> nameAt;
    std::vector<uint32_t> nameLen;
    // Starts with one 0 so that it holds one entry more than there are rows. Row A with cells in
    // columns 1 and 3, then row B without cells, gives first {0, 2, 2} and column {1, 3}.
    std::vector<uint64_t> first{0};
    std::vector<uint16_t> column;
    std::vector<uint64_t> at;
    std::vector<uint32_t> len;

    uint32_t rows() const { return uint32_t(nameAt.size()); }
    std::string_view name(uint32_t r) const { return {text.data() + nameAt[r], nameLen[r]}; }
    std::string_view cell(uint64_t i) const { return {text.data() + at[i], len[i]}; }
    // The position of row r's cell in column c, or -1 when it has none.
    int64_t find(uint32_t r, int64_t c) const
    {
        const auto b = column.begin() + int64_t(first[r]),
                   e = column.begin() + int64_t(first[r + 1]);
        // Binary search, which is why AddCell insists on ascending columns within a row.
        const auto it = std::lower_bound(b, e, uint16_t(c));
        return it != e && *it == c ? int64_t(it - column.begin()) : -1;
    }
    void add(std::string_view s, std::vector<uint64_t> &where, std::vector<uint32_t> &size)
    {
        if (s.size() > UINT32_MAX)
            throw std::length_error("pivot cell too long");
        where.push_back(text.size());
        size.push_back(uint32_t(s.size()));
        text.append(s);
    }
};

PivotDataset::Builder::Builder(int64_t columns, std::string emptyCell)
    : cells_(std::make_shared<PivotCells>())
{
    if (columns < 0 || columns > UINT16_MAX)
        throw std::length_error("pivot columns");
    cells_->columns = columns;
    cells_->empty = std::move(emptyCell);
}

void PivotDataset::Builder::AddRow(std::string_view name)
{
    if (cells_->rows() == UINT32_MAX)
        throw std::length_error("pivot rows");
    cells_->add(name, cells_->nameAt, cells_->nameLen);
    cells_->first.push_back(cells_->column.size());
}

void PivotDataset::Builder::AddCell(int64_t column, std::string_view text)
{
    PivotCells &c = *cells_;
    // The row count is tested first because without a row first has a single entry and size() - 2
    // would wrap. The last test applies only when the current row already has a cell, so a new row
    // may start again at a lower column.
    if (c.rows() == 0 || column < 1 || column > c.columns ||
        (c.first.back() > c.first[c.first.size() - 2] && c.column.back() >= column))
        throw std::logic_error("pivot cell out of order");
    c.column.push_back(uint16_t(column));
    c.add(text, c.at, c.len);
    ++c.first.back();
}

int64_t PivotDataset::Builder::Rows() const
{
    return cells_->rows();
}

std::shared_ptr<PivotDataset> PivotDataset::Builder::Finish(std::vector<std::string> heads,
                                                            std::vector<int64_t> types)
{
    if (int64_t(heads.size()) != cells_->columns + 1 || types.size() != heads.size())
        throw std::logic_error("pivot heads");
    cells_->text.shrink_to_fit();
    // The storage moves out, so the builder cannot be used after this.
    std::shared_ptr<PivotDataset> ds(new PivotDataset(std::move(cells_), {}, true));
    ds->sHead = std::move(heads);
    ds->stype = std::move(types);
    ds->colcount = int64_t(ds->sHead.size());
    return ds;
}

PivotDataset::PivotDataset(std::shared_ptr<const PivotCells> cells, std::vector<uint32_t> rows,
                           bool whole)
    : cells_(std::move(cells)), rows_(std::move(rows)), whole_(whole)
{
    rowcount = whole_ ? int64_t(cells_->rows()) : int64_t(rows_.size());
}

uint32_t PivotDataset::stored(int64_t row) const
{
    return whole_ ? uint32_t(row) : rows_[size_t(row)];
}

// Counts the shared storage, so a filtered table reports the same number as its source.
int64_t PivotDataset::HeldCells() const
{
    return int64_t(cells_->column.size());
}

// Counts from 0 and answers an empty text outside the table, where GetCell counts from 1 and
// throws. Row values and held cells go through the one buffer cell_, so two returned references
// can show the same text.
const std::string &PivotDataset::Cell(int64_t row, int64_t col) const
{
    static const std::string none;
    if (row < 0 || row >= rowcount || col < 0 || col >= colcount)
        return none;
    const uint32_t r = stored(row);
    if (col == 0) {
        cell_.assign(cells_->name(r));
        return cell_;
    }
    const int64_t i = cells_->find(r, col);
    if (i < 0)
        return cells_->empty;
    cell_.assign(cells_->cell(uint64_t(i)));
    return cell_;
}

const std::string &PivotDataset::GetCell(int64_t row, int64_t col) const
{
    if (row < 1 || row > rowcount || col < 1 || col > colcount)
        throw platform::OutOfBoundsException("Dataset cell out of range");
    return Cell(row - 1, col - 1);
}

void PivotDataset::fill(uint32_t r, std::string *out) const
{
    out[0].assign(cells_->name(r));
    // Every pivot column gets the empty cell first because out may still hold the previous row's
    // texts.
    for (int64_t c = 1; c < colcount; ++c)
        out[c].assign(cells_->empty);
    for (uint64_t i = cells_->first[r]; i < cells_->first[r + 1]; ++i)
        out[cells_->column[i]].assign(cells_->cell(i));
}

void PivotDataset::VisitRows(int64_t first, int64_t count, const RowVisitor &fn) const
{
    if (colcount <= 0)
        return;
    std::vector<std::string> row(static_cast<size_t>(colcount));
    const int64_t end = std::min(first + count, rowcount);
    for (int64_t r = std::max<int64_t>(first, 0); r < end; ++r) {
        fill(stored(r), row.data());
        if (!fn(r, row.data()))
            return;
    }
}

DatasetRef PivotDataset::Filtered(const RowTest &keep) const
{
    std::vector<uint32_t> kept;
    VisitRows(0, rowcount, [&](int64_t r, const std::string *cells) {
        if (keep(cells))
            kept.push_back(stored(r));
        return true;
    });
    std::shared_ptr<PivotDataset> out(new PivotDataset(cells_, std::move(kept), false));
    out->sHead = sHead;
    out->stype = stype;
    out->colcount = colcount;
    return out;
}

DatasetRef PivotDataset::Reordered(const std::vector<size_t> &order) const
{
    std::vector<uint32_t> rows;
    rows.reserve(order.size());
    for (size_t r : order)
        rows.push_back(stored(int64_t(r)));
    std::shared_ptr<PivotDataset> out(new PivotDataset(cells_, std::move(rows), false));
    out->sHead = sHead;
    out->stype = stype;
    out->colcount = colcount;
    return out;
}

DatasetRef PivotDataset::ReadAll(const std::function<bool()> &stop) const
{
    DatasetRef out = sameHeads();
    out->sData.reserve(size_t(rowcount) * size_t(std::max<int64_t>(colcount, 0)));
    bool stopped = false;
    VisitRows(0, rowcount, [&](int64_t r, const std::string *cells) {
        // Asks at rows 0, 1024, 2048 and so on, and once more after the loop, so a late stop also
        // gives null instead of a table.
        if (stop && r % 1024 == 0 && stop()) {
            stopped = true;
            return false;
        }
        out->sData.insert(out->sData.end(), cells, cells + colcount);
        return true;
    });
    if (stopped || (stop && stop()))
        return nullptr;
    out->rowcount = rowcount;
    return out;
}
