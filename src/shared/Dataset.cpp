/*
 * Keeps a table as one flat list of texts, row after row, and finds a cell by arithmetic on the
 * column count. Heads are added first, since they set that count, and cells follow, each updating
 * the row count. Two ways of reading exist side by side: the Get methods count from 1 and throw
 * outside the table, while Cell and the visitors count from 0 and supply empty texts. Filtering
 * and reordering build new tables on the latter.
 */
#include "shared/Dataset.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/text.h"

void Dataset::clear()
{
    sData.clear();
    sHead.clear();
    stype.clear();
    colcount = 0;
    rowcount = 0;
}

// Must precede the cells: a column added later changes the position computed for cells already
// stored, and rowcount is not recomputed here.
void Dataset::AddHead(const std::string &name, int64_t type)
{
    sHead.push_back(name);
    stype.push_back(type);
    ++colcount;
}

int64_t Dataset::position(int64_t row, int64_t col) const
{
    // With 3 columns, row 2, column 1 is position (2 - 1) * 3 + 1 - 1 = 3.
    return (row - 1) * colcount + col - 1;
}

// Rows are cells / columns rounded to the nearest whole number, halves up.
void Dataset::recount()
{
    // With 3 columns, 4 cells give 11 / 6 = 1 row and 5 cells give 13 / 6 = 2. colcount must be
    // above 0, which AddCell checks before calling.
    rowcount = (int64_t(sData.size()) * 2 + colcount) / (2 * colcount);
}

void Dataset::AddCell(const std::string &value, int64_t row, int64_t col)
{
    AddCell(std::string(value), row, col);
}

void Dataset::AddCell(std::string &&value, int64_t row, int64_t col)
{
    if (colcount <= 0)
        throw platform::OutOfBoundsException("Dataset has no columns");
    const int64_t p = position(row, col);
    if (p < 0)
        throw platform::OutOfBoundsException("Dataset cell position below 0");
    // Filling in order only appends. A position further on first pads the gap with empty texts: in
    // an empty table of 3 columns, row 2, column 2 is position 4, so the list grows to 5 cells.
    if (p == int64_t(sData.size()))
        sData.push_back(std::move(value));
    else {
        if (p > int64_t(sData.size()))
            sData.resize(size_t(p) + 1);
        sData[size_t(p)] = std::move(value);
    }
    recount();
}

const std::string &Dataset::GetCell(int64_t row, int64_t col) const
{
    const int64_t p = position(row, col);
    if (p < 0 || p >= int64_t(sData.size()))
        throw platform::OutOfBoundsException("Dataset cell out of range");
    return sData[size_t(p)];
}

int64_t Dataset::GetType(int64_t col) const
{
    if (col < 1 || col > int64_t(stype.size()))
        throw platform::OutOfBoundsException("Dataset column out of range");
    return stype[size_t(col - 1)];
}

const std::string &Dataset::GetHead(int64_t col) const
{
    if (col < 1 || col > int64_t(sHead.size()))
        throw platform::OutOfBoundsException("Dataset column out of range");
    return sHead[size_t(col - 1)];
}

int64_t Dataset::SearchRow(const std::string &value, int64_t col) const
{
    for (int64_t row = 1; row <= rowcount; ++row)
        if (platform::EqualsCI(GetCell(row, col), value))
            return row;
    return -1;
}

int64_t Dataset::SearchCol(const std::string &name) const
{
    // The result counts from 0, so add 1 before passing it to GetCell, GetHead or GetType.
    for (size_t i = 0; i < sHead.size(); ++i)
        if (platform::EqualsCI(sHead[i], name))
            return int64_t(i);
    return -1;
}

const std::string &Dataset::Cell(int64_t row, int64_t col) const
{
    static const std::string empty;
    // The column is checked by itself, because a column past the last would otherwise land in the
    // next row.
    if (row < 0 || col < 0 || col >= colcount)
        return empty;
    const int64_t p = row * colcount + col;
    return p < int64_t(sData.size()) ? sData[size_t(p)] : empty;
}

void Dataset::VisitRows(int64_t first, int64_t count, const RowVisitor &fn) const
{
    if (colcount <= 0)
        return;
    const size_t cols = size_t(colcount);
    // The end is computed from first as given, before a negative start is raised to 0: first -2
    // with count 5 visits rows 0 to 2.
    const int64_t end = std::min(first + count, rowcount);
    std::vector<std::string> padded;
    for (int64_t r = std::max<int64_t>(first, 0); r < end; ++r) {
        const size_t p = size_t(r) * cols;
        // A complete row is passed as a pointer into sData without copying, so fn must not change
        // the table.
        if (p + cols <= sData.size()) {
            if (!fn(r, &sData[p]))
                return;
            continue;
        }
        // The last row of a table filled short.
        padded.assign(cols, std::string());
        // With 3 columns and 5 cells, row 1 starts at position 3 and gets cells 3 and 4 plus one
        // empty text.
        for (size_t c = 0; p + c < sData.size(); ++c)
            padded[c] = sData[p + c];
        if (!fn(r, padded.data()))
            return;
    }
}

bool Dataset::VisitAllRows(const RowVisitor &fn, const std::function<bool()> &stop) const
{
    bool whole = true;
    VisitRows(0, rowcount, [&](int64_t row, const std::string *cells) {
        // stop is asked at row 0 and then every 256 rows, before fn sees that row, so a pass
        // already cancelled visits nothing.
        whole = !(stop && row % 256 == 0 && stop()) && fn(row, cells);
        return whole;
    });
    return whole;
}

DatasetRef Dataset::sameHeads() const
{
    auto out = std::make_shared<Dataset>();
    out->sHead = sHead;
    out->stype = stype;
    out->colcount = colcount;
    return out;
}

DatasetRef Dataset::Filtered(const RowTest &keep) const
{
    DatasetRef out = sameHeads();
    const size_t cols = size_t(std::max<int64_t>(colcount, 0));
    VisitRows(0, rowcount, [&](int64_t, const std::string *cells) {
        if (keep(cells))
            out->sData.insert(out->sData.end(), cells, cells + cols);
        return true;
    });
    // Visited rows are full width, so the division is exact; without columns it is avoided.
    out->rowcount = cols ? int64_t(out->sData.size() / cols) : 0;
    return out;
}

DatasetRef Dataset::Reordered(const std::vector<size_t> &order) const
{
    DatasetRef out = sameHeads();
    const size_t cols = size_t(std::max<int64_t>(colcount, 0));
    out->sData.reserve(order.size() * cols);
    // A row number given twice is copied twice, and one past the end becomes a row of empty texts.
    for (size_t r : order)
        for (size_t c = 0; c < cols; ++c)
            out->sData.push_back(Cell(int64_t(r), int64_t(c)));
    out->rowcount = int64_t(order.size());
    return out;
}

DatasetRef Dataset::ReadAll(const std::function<bool()> &stop) const
{
    // Asked once only, before the copy, which then runs to its end.
    if (stop && stop())
        return nullptr;
    return std::make_shared<Dataset>(*this);
}

DatasetRef HeldCells(const DatasetRef &ds, const std::function<bool()> &stop)
{
    // A table that holds its cells comes back as the same object, not a copy, and a null ds comes
    // back null.
    if (!ds || !ds->Lazy())
        return ds;
    return ds->ReadAll(stop);
}
