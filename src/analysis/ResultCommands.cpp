/*
 * Computes what a result list shows and derives new Datasets from the one it shows, without
 * touching a window. QuickFilter, Search and SumColumns go through the rows with a Pass, which
 * leaves them by throwing Stopped when progress asks for it. Sorted reports a stop with nullptr
 * instead, and leaves the ordering of a LazyDataset to that class. Type codes steer the work: 2
 * and 5 are compared and summed as numbers, 3 is ordered as plain text. The source Dataset is
 * taken as const throughout.
 */
#include "analysis/ResultCommands.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/text.h"
#include "shared/LazyDataset.h"

namespace ResultCommands {

namespace {

// The result is a view into s, so it may be used only while the text behind s lives. A text of
// nothing but white space gives an empty view.
std::string_view trimWhite(std::string_view s)
{
    const size_t b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1);
}

// Counts a pass's rows and asks progress every 256 of them.
class Pass
{
  public:
    explicit Pass(const Progress &progress) : progress_(progress) {}
    void Row()
    {
        // The low eight bits are zero at rows 256, 512 and so on, so progress is not called for
        // each row. The exception leaves through the Dataset's row loop, which has no other way
        // here to be told to end.
        if (progress_ && (++rows_ & 255) == 0 && progress_(rows_))
            throw Stopped{};
    }

  private:
    const Progress &progress_;
    int64_t rows_ = 0;
};

// ASCII letters folded to lower case, every other byte as it stands: the
// order SQLite's NOCASE gives.
int compareNoCase(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // As unsigned bytes, those above 127 sort after ASCII instead of turning negative. After
        // folding, "a" (97) comes before "B" (66, folded to 98).
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int ColumnWidth(int64_t type)
{
    switch (type) {
    case 2:
    case 5:
        return 100;
    case 3:
    case 4:
        return 90;
    default:
        return 250;
    }
}

bool RightAligned(int64_t type)
{
    return type == 2 || type == 5;
}

std::string DisplayText(const std::string &stored, int64_t type, std::string_view decimalPoint,
                        std::string_view groupSeparator)
{
    if (type != 2 && type != 5)
        return stored;
    // Format writes "," between groups and "." before the decimals; the loop below puts the wanted
    // separators in their place.
    const std::string neutral = platform::Format(
        platform::Val(stored), type == 2 ? "-###,###,###,##0.00" : "-###,###,###,##0");
    std::string out;
    // One pass over the characters keeps the two replacements apart: "1,234.50" becomes
    // "1.234,50". Replacing "," by "." first and then "." by "," would turn both into commas.
    out.reserve(neutral.size() + 4);
    for (char ch : neutral) {
        if (ch == ',')
            out += groupSeparator;
        else if (ch == '.')
            out += decimalPoint;
        else
            out += ch;
    }
    return out;
}

bool IsDrillDownColumn(const std::string &head, const std::string &firstHead)
{
    for (const char *h : {"PartyIBAN", "Getal", "amnt"})
        if (platform::EqualsCI(head, h))
            return true;
    // A date column drills down only in a table whose first head is Weekdag, where it goes with a
    // weekday; in a transaction list the same heads are plain dates.
    return (platform::EqualsCI(head, "BookgDt") || platform::EqualsCI(head, "ValDt")) &&
           platform::EqualsCI(firstHead, "Weekdag");
}

DatasetRef QuickFilter(const Dataset &ds, const std::string &value, int64_t column,
                       std::string_view decimalPoint, std::string_view groupSeparator,
                       const Progress &progress)
{
    if (ds.colcount <= 0 || column < 0 || column >= ds.colcount)
        return ds.Filtered([](const std::string *) { return false; });
    const std::string_view wanted = trimWhite(value);
    const int64_t type = ds.stype[size_t(column)];
    const bool number = type == 2 || type == 5;
    Pass pass(progress);
    return ds.Filtered([&](const std::string *cells) {
        pass.Row();
        const std::string &cell = cells[column];
        // The stored text is tried first, so a number is formatted only when that does not match.
        if (platform::EqualsCI(trimWhite(cell), wanted))
            return true;
        // A number typed as the list shows it: "-20,00" for the stored -20.0.
        return number &&
               platform::EqualsCI(trimWhite(DisplayText(cell, type, decimalPoint, groupSeparator)),
                                  wanted);
    });
}

DatasetRef Search(const Dataset &ds, const std::string &term, const Progress &progress)
{
    // An empty term would be found in every cell, so it is caught here and keeps no row.
    if (ds.colcount <= 0 || term.empty())
        return ds.Filtered([](const std::string *) { return false; });
    const std::string folded = platform::FoldCase(term);
    const size_t cols = size_t(ds.colcount);
    Pass pass(progress);
    return ds.Filtered([&](const std::string *cells) {
        pass.Row();
        for (size_t c = 0; c < cols; ++c)
            if (platform::FoldCase(cells[c]).find(folded) != std::string::npos)
                return true;
        return false;
    });
}

DatasetRef SumColumns(const Dataset &ds, const std::vector<int64_t> &types,
                      const Progress &progress)
{
    auto out = std::make_shared<Dataset>();
    out->AddHead("Veld", 1);
    out->AddHead("Som", 2);
    std::vector<size_t> summed;
    // The caller's types choose the columns, not ds.stype; the loop ends at the shorter of types
    // and the table's columns.
    for (size_t c = 0; c < types.size() && c < size_t(std::max<int64_t>(ds.colcount, 0)); ++c)
        if (types[c] == 2 || types[c] == 5)
            summed.push_back(c);
    std::vector<double> sums(summed.size(), 0.0);
    Pass pass(progress);
    if (!summed.empty())
        ds.VisitRows(0, ds.rowcount, [&](int64_t, const std::string *cells) {
            pass.Row();
            for (size_t k = 0; k < summed.size(); ++k)
                sums[k] += platform::Val(cells[summed[k]]);
            return true;
        });
    for (size_t k = 0; k < summed.size(); ++k) {
        // summed holds columns from 0, while GetHead and AddCell count from 1.
        out->AddCell(ds.GetHead(int64_t(summed[k]) + 1), int64_t(k) + 1, 1);
        out->AddCell(platform::NumberText(sums[k]), int64_t(k) + 1, 2);
    }
    return out;
}

DatasetRef Sorted(const Dataset &ds, int64_t column, bool descending, const Progress &progress)
{
    if (column < 0 || column >= ds.colcount)
        return nullptr;
    if (const LazyDataset *lazy = LazyDataset::Of(&ds)) {
        std::function<bool()> stop;
        // The query reports no row count here, so progress gets 0 and serves only to ask whether
        // to stop.
        if (progress)
            stop = [&progress] { return progress(0); };
        return lazy->Sorted(column, descending, stop);
    }
    const size_t cols = size_t(ds.colcount);
    // A last partial row is listed too: its missing cells are empty. A table
    // that makes its cells when read holds none: its rows are visited, as the
    // window may read its cells meanwhile, and the column's texts copied.
    const size_t rows =
        ds.Lazy() ? size_t(std::max<int64_t>(ds.rowcount, 0)) : (ds.sData.size() + cols - 1) / cols;
    // Given its full size at once: cells keeps pointers to these strings, which a growing vector
    // would make invalid.
    std::vector<std::string> copies(ds.Lazy() ? rows : 0);
    // The cells of the column once, asking progress along the way.
    std::vector<const std::string *> cells(rows);
    const auto stopped = [&progress](size_t r) {
        return progress && (r & 4095) == 4095 && progress(int64_t(r));
    };
    if (ds.Lazy()) {
        size_t r = 0;
        bool stop = false;
        ds.VisitRows(0, int64_t(rows), [&](int64_t, const std::string *row) {
            // Returning false only ends the visit, so stop remembers why, and the function can
            // return nullptr after it.
            if ((stop = stopped(r)))
                return false;
            cells[r] = &(copies[r] = row[column]);
            ++r;
            return true;
        });
        if (stop)
            return nullptr;
    } else {
        for (size_t r = 0; r < rows; ++r) {
            if (stopped(r))
                return nullptr;
            cells[r] = &ds.Cell(int64_t(r), column);
        }
    }
    // Row numbers are sorted, not rows; order[i] ends as the source row that comes at place i.
    std::vector<size_t> order(rows);
    std::iota(order.begin(), order.end(), size_t(0));
    const int64_t type = ds.stype[size_t(column)];
    if (type == 2 || type == 5) {
        // Each text is turned into a number once, not again at every comparison.
        std::vector<double> keys(rows);
        for (size_t r = 0; r < rows; ++r)
            keys[r] = platform::Val(*cells[r]);
        // Descending swaps the operands rather than reversing an ascending result, so equal rows
        // keep the table's order. For 5, 3, 5 it gives rows 0, 2, 1; reversing would give 2, 0, 1.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    } else if (type == 3) {
        // ISO dates sort correctly as text, since year, month and day have fixed widths:
        // "2024-02-01" is before "2024-10-01".
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return descending ? *cells[b] < *cells[a] : *cells[a] < *cells[b];
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return descending ? compareNoCase(*cells[b], *cells[a]) < 0
                              : compareNoCase(*cells[a], *cells[b]) < 0;
        });
    }
    // The sort itself cannot be interrupted, so a stop asked for meanwhile is honoured here,
    // before the new Dataset is built.
    if (progress && progress(int64_t(rows)))
        return nullptr;
    DatasetRef out = ds.Reordered(order);
    out->rowcount = ds.rowcount;
    return out;
}

std::string ClipboardField(std::string text)
{
    for (char &c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace ResultCommands
