#include "writers/ODSwrite.h"

#include <algorithm>
#include <memory>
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

void ODSwrite::XLSXcreate()
{
    iRowCount.store(0, std::memory_order_release);
    if (!datasetIN)
        throw platform::NilObjectException();
    if (fODSfileOUT.IsNil())
        throw platform::NilObjectException();
    const Dataset &ds = *datasetIN;
    const int64_t C = ds.colcount;
    if (C > XLSXParts::kMaxColumns)
        throw platform::RuntimeException(std::string(SpreadsheetMessages::kTooManyColumns));
    const int64_t L = DECLenFUNCT::ISplitSET > 0 ? DECLenFUNCT::ISplitSET : 500000;
    const std::filesystem::path target = fODSfileOUT.Path();

    // Cells without columns make no rows. A short last row still counts as a
    // row; only whole rows fill a part.
    const int64_t cells = C > 0 ? int64_t(ds.sData.size()) : 0;
    const int64_t wholeRows = C > 0 ? cells / C : 0;
    const int64_t fullParts = wholeRows / L;
    auto fileOf = [&](int64_t part) {
        return fullParts == 0 ? target : XLSXParts::PartPath(target, part);
    };

    std::vector<int64_t> types(size_t(std::max<int64_t>(C, 0)));
    int64_t part = 1;
    ResultBook b = openBook(fileOf(part), C);
    int64_t r = 0;
    for (int64_t i = 0; i < cells; ++i) {
        const int64_t k = i % C;
        if (k == 0) {
            checkStop();
            if (r == 0) {
                for (int64_t j = 1; j <= C; ++j) {
                    b.book->WriteString(b.sheet, 0, int(j - 1), ds.GetHead(j), b.header);
                    types[size_t(j - 1)] = ds.GetType(j);
                }
            }
            ++r;
            iRowCount.fetch_add(1, std::memory_order_acq_rel);
        }
        const std::string &v = ds.sData[size_t(i)];
        if (!v.empty()) {
            const int col = int(k);
            switch (types[size_t(k)]) {
            case 1:
            case 4:
                b.book->WriteString(b.sheet, r, col, v, b.base);
                break;
            case 2:
                b.book->WriteNumber(b.sheet, r, col, XLSXParts::Number(v), b.amount);
                break;
            case 5:
                b.book->WriteNumber(b.sheet, r, col, XLSXParts::Number(v), b.count);
                break;
            case 3: {
                const platform::Date d = XLSXParts::Day(v).value_or(platform::Date(1900, 1, 1));
                b.book->WriteDate(b.sheet, r, col, int(d.Year()), int(d.Month()), int(d.Day()),
                                  b.date);
                break;
            }
            default:
                break;
            }
        }
        if (k == C - 1 && r == L) {
            save(b);
            ++part;
            b = openBook(fileOf(part), C);
            r = 0;
        }
    }
    save(b);
}
