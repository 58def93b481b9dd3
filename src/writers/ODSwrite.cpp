/*
 * Writes a table to one xlsx workbook, or to several numbered ones when it has at least as many
 * whole rows as a part may hold. XLSXcreate works out the parts from the cell count, then has
 * eachRow push the rows one at a time into the open workbook, saving it and opening the next when
 * a part is full. Tables held in memory and lazy ones take the same path from there on. A stop
 * request is looked at before each row and ends the work with JobCancelled.
 */
#include "writers/ODSwrite.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "platform/xlsx.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "writers/SpreadsheetMessages.h"
#include "writers/XLSXParts.h"

namespace {

using platform::XlsxFormat;
using platform::XlsxWorkbook;

// One workbook of the result: its formats and its one sheet.
struct ResultBook
{
    std::unique_ptr<XlsxWorkbook> book;
    int base = 0, header = 0, date = 0, amount = 0, count = 0;
    int sheet = 0;
};

// Format and sheet numbers come from the workbook they were added to, so every part gets its own
// set here.
ResultBook openBook(const std::filesystem::path &file, int64_t columns)
{
    ResultBook b;
    try {
        b.book = std::make_unique<XlsxWorkbook>(file);
    } catch (const platform::IOException &e) {
        // A folder that cannot take the temporary file fails here, not at save.
        throw platform::IOException(SpreadsheetMessages::NotSaved(e.what()), e.ErrorNumber());
    }
    b.base = b.book->AddFormat({XlsxFormat::Align::Left, 0, {}, false});
    b.header = b.book->AddFormat({XlsxFormat::Align::Left, 0, {}, true});
    b.date = b.book->AddFormat({XlsxFormat::Align::Left, 0, "yyyy-mm-dd", false});
    b.amount = b.book->AddFormat({XlsxFormat::Align::Right, 4, {}, false});
    b.count = b.book->AddFormat({XlsxFormat::Align::Right, 3, {}, false});
    b.sheet = b.book->AddSheet("Mutaties");
    b.book->ShowGridlines(b.sheet, true);
    // Columns 1 to C, the one after the last data column too, within the sheet.
    if (columns >= 1)
        b.book->SetColumnWidth(b.sheet, 1,
                               int(std::min<int64_t>(columns, XLSXParts::kMaxColumns - 1)), 14.0);
    return b;
}

// The error number is kept and only the text replaced; exceptions of other types pass through
// unchanged.
void save(ResultBook &b)
{
    try {
        b.book->Save();
    } catch (const platform::IOException &e) {
        throw platform::IOException(SpreadsheetMessages::NotSaved(e.what()), e.ErrorNumber());
    }
}

} // namespace

void ODSwrite::checkStop() const
{
    if (StopRequested())
        throw CAMTMT940::JobCancelled();
}

// A lazy table is counted from its row and column numbers, a held one from the cells it really
// has, which need not fill the last row.
int64_t ODSwrite::cellCount() const
{
    const Dataset &ds = *datasetIN;
    if (ds.colcount <= 0)
        return 0;
    return ds.Lazy() ? ds.rowcount * ds.colcount : int64_t(ds.sData.size());
}

// Calls fn with a pointer to a row's first cell and its number of cells. In a held table the last
// row may be short: 10 cells in 4 columns give rows of 4, 4 and 2. A lazy table's rows are always
// passed as full.
void ODSwrite::eachRow(const RowSink &fn) const
{
    const Dataset &ds = *datasetIN;
    const int64_t C = ds.colcount;
    if (C <= 0)
        return;
    if (!ds.Lazy()) {
        const int64_t cells = int64_t(ds.sData.size());
        for (int64_t pos = 0; pos < cells; pos += C) {
            checkStop();
            fn(&ds.sData[size_t(pos)], std::min(C, cells - pos));
        }
        return;
    }
    // A lazy table's pass stops at its rowcount, so that the parts planned
    // from it are the parts written.
    const bool whole = ds.VisitAllRows(
        [&](int64_t row, const std::string *cells) {
            if (row >= ds.rowcount)
                return false;
            checkStop();
            fn(cells, C);
            return true;
        },
        [this] { return StopRequested(); });
    // A pass cut off at rowcount is a regular end, so an incomplete one throws only when a stop
    // was requested.
    if (!whole)
        checkStop();
}

void ODSwrite::XLSXcreate()
{
    iRowCount.store(0, std::memory_order_release);
    if (!datasetIN)
        throw platform::NilObjectException();
    if (fODSfileOUT.IsNil())
        throw platform::NilObjectException();
    const Dataset &ds = *datasetIN;
    const int64_t C = ds.colcount;
    // Tested before a workbook is opened, so a table that is too wide creates no file.
    if (C > XLSXParts::kMaxColumns)
        throw platform::RuntimeException(
            SpreadsheetMessages::Text(SpreadsheetMessages::kTooManyColumns));
    // The rows per part; a setting of zero or less falls back to 500000.
    const int64_t L = DECLenFUNCT::ISplitSET > 0 ? DECLenFUNCT::ISplitSET : 500000;
    const std::filesystem::path target = fODSfileOUT.Path();

    // Cells without columns make no rows. A short last row still counts as a
    // row; only whole rows fill a part.
    const int64_t cells = cellCount();
    const int64_t wholeRows = C > 0 ? cells / C : 0;
    // With 1,200,000 whole rows and 500,000 to a part this is 2, and the rows left over go to a
    // third file. With 499,999 it is 0, and the one workbook takes the target's own name.
    const int64_t fullParts = wholeRows / L;
    auto fileOf = [&](int64_t part) {
        return fullParts == 0 ? target : XLSXParts::PartPath(target, part);
    };

    std::vector<int64_t> types(size_t(std::max<int64_t>(C, 0)));
    int64_t part = 1;
    ResultBook b = openBook(fileOf(part), C);
    int64_t r = 0;
    eachRow([&](const std::string *row, int64_t n) {
        // Runs again for each part, so every part that gets a row repeats the headings. They take
        // sheet row 0 and the data starts at 1; a table without rows gets no headings.
        if (r == 0) {
            for (int64_t j = 1; j <= C; ++j) {
                b.book->WriteString(b.sheet, 0, int(j - 1), ds.GetHead(j), b.header);
                types[size_t(j - 1)] = ds.GetType(j);
            }
        }
        ++r;
        // Counts over all parts, whereas r starts again with each workbook.
        iRowCount.fetch_add(1, std::memory_order_acq_rel);
        for (int64_t k = 0; k < n; ++k) {
            const std::string &v = row[k];
            // An empty value leaves its cell unwritten, whatever the column's type.
            if (v.empty())
                continue;
            const int col = int(k);
            switch (types[size_t(k)]) {
            case 1:
            case 4:
                b.book->WriteString(b.sheet, r, col, v, b.base);
                break;
            case 2:
            case 5:
                // A cell that is not a number keeps its text, never a number it is not.
                if (const std::optional<double> number = XLSXParts::WholeNumber(v))
                    b.book->WriteNumber(b.sheet, r, col, *number,
                                        types[size_t(k)] == 2 ? b.amount : b.count);
                else
                    b.book->WriteString(b.sheet, r, col, v, b.base);
                break;
            case 3: {
                // Either a day comes back, written as a real date, or the text to show in its
                // place.
                const XLSXParts::DateCell d = XLSXParts::XlsxDate(v);
                if (d.day)
                    b.book->WriteDate(b.sheet, r, col, int(d.day->Year()), int(d.day->Month()),
                                      int(d.day->Day()), b.date);
                else
                    b.book->WriteString(b.sheet, r, col, d.text, b.base);
                break;
            }
            // A column of any other type keeps its heading, but its values are not written.
            default:
                break;
            }
        }
        // A short last row never closes a part, in line with fullParts counting whole rows only.
        // With 3 columns, 8 cells and 3 rows to a part, fullParts is 0; closing at the third row
        // would open a second workbook on the target just saved.
        if (n == C && r == L) {
            save(b);
            ++part;
            b = openBook(fileOf(part), C);
            r = 0;
        }
    });
    // Saves the last part, or the only one, which has not been saved inside the loop.
    save(b);
}
