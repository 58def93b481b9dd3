/*
 * Builds a workbook with libxlsxwriter in a private temporary folder and commits it to the target
 * when saved. AddSheet and AddFormat return indexes into sheets_ and formats_, which the cell
 * functions take; the pointers behind them belong to the book. Sheets, formats and cells have to
 * be added before Save, because closing the book frees them. A workbook destroyed without Save is
 * discarded, never committed.
 */
#include "platform/xlsx.h"

#include <xlsxwriter.h>

#include <clocale>
#include <locale.h>
#include <system_error>
#include <unistd.h>

#include "platform/PrivateTempFolder.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// libxlsxwriter prints numbers with printf: every call into it runs under
// the C numeric locale of this thread, and the thread's own comes back after.
class CNumericScope
{
  public:
    CNumericScope()
    {
        // Made once, on first use, and shared by all threads. uselocale switches the calling
        // thread alone, where setlocale would change the whole process.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        previous_ = uselocale(c);
    }
    // Runs on exceptions too, so a failed check in a write does not leave the thread in the C
    // locale.
    ~CNumericScope() { uselocale(previous_); }
    CNumericScope(const CNumericScope &) = delete;
    CNumericScope &operator=(const CNumericScope &) = delete;

  private:
    locale_t previous_;
};

constexpr const char *kTempName = "workbook.xlsx";

std::string failureText(const fs::path &target, const std::string &why)
{
    return target.string() + ": " + why;
}

} // namespace

XlsxWorkbook::XlsxWorkbook(fs::path target) : target_(std::move(target))
{
    // libxlsxwriter opens the file and its spill files by name: both lie in
    // a private folder that nobody else can put a link in.
    try {
        // Create returns an open descriptor, which is closed at once since the library opens the
        // file itself.
        folder_ = std::make_unique<PrivateTempFolder>(target_);
        ::close(folder_->Create(kTempName));
    } catch (const IOException &e) {
        folder_.reset();
        throw IOException(failureText(target_, e.what()), e.ErrorNumber());
    }
    temp_ = folder_->PathOf(kTempName);
    tempFolder_ = folder_->Path().string();
    CNumericScope c;
    lxw_workbook_options options{};
    // In this mode the library keeps just the current row in memory and spills earlier ones to
    // disk, so the cells of a sheet have to be written row by row, from top to bottom.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempFolder_.data();
    // Lifts the 4 GB limits of the plain zip format.
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(temp_.c_str(), &options);
    if (!book_) {
        // The destructor does not run for an object whose constructor throws, so the cleanup is
        // called here.
        discard();
        throw IOException(failureText(target_, "the workbook could not be made"));
    }
}

XlsxWorkbook::~XlsxWorkbook()
{
    discard();
}

void XlsxWorkbook::discard()
{
    // The book is freed before its folder goes, as the library may still hold files there. With
    // book_ null this step is skipped, so the destructor can call discard again after Save.
    if (book_) {
        CNumericScope c;
        lxw_workbook_free(book_);
        book_ = nullptr;
    }
    folder_.reset();
    temp_.clear();
}

void XlsxWorkbook::check(int error, const char *what) const
{
    if (error != LXW_NO_ERROR)
        throw IOException(failureText(target_, std::string(what) + ": " +
                                                   lxw_strerror(static_cast<lxw_error>(error))));
}

lxw_worksheet *XlsxWorkbook::sheet(int index) const
{
    if (index < 0 || size_t(index) >= sheets_.size())
        throw OutOfBoundsException();
    return sheets_[size_t(index)];
}

lxw_format *XlsxWorkbook::format(int index) const
{
    // Unlike a sheet index, a negative format index is allowed and means a cell without a format.
    if (index < 0)
        return nullptr;
    if (size_t(index) >= formats_.size())
        throw OutOfBoundsException();
    return formats_[size_t(index)];
}

int XlsxWorkbook::AddFormat(const XlsxFormat &spec)
{
    if (!book_)
        throw NilObjectException();
    CNumericScope c;
    lxw_format *f = workbook_add_format(book_);
    if (!f)
        throw IOException(failureText(target_, "a format could not be made"));
    if (spec.align == XlsxFormat::Align::Left)
        format_set_align(f, LXW_ALIGN_LEFT);
    else if (spec.align == XlsxFormat::Align::Right)
        format_set_align(f, LXW_ALIGN_RIGHT);
    // A custom format wins over a built-in one. Index 0 is the general format, which a new format
    // has anyway, so it is not set.
    if (!spec.customNumFormat.empty())
        format_set_num_format(f, spec.customNumFormat.c_str());
    else if (spec.builtinNumFormat > 0)
        format_set_num_format_index(f, uint8_t(spec.builtinNumFormat));
    if (spec.bold)
        format_set_bold(f);
    formats_.push_back(f);
    return int(formats_.size()) - 1;
}

int XlsxWorkbook::AddSheet(const std::string &name)
{
    if (!book_)
        throw NilObjectException();
    CNumericScope c;
    lxw_worksheet *ws = workbook_add_worksheet(book_, name.c_str());
    if (!ws)
        throw IOException(failureText(target_, "the sheet " + name + " could not be made"));
    sheets_.push_back(ws);
    return int(sheets_.size()) - 1;
}

void XlsxWorkbook::SetColumnWidth(int s, int firstCol, int lastCol, double width)
{
    CNumericScope c;
    // sheet() throws for a bad index before the library is called; errors the library returns
    // become an IOException in check.
    check(worksheet_set_column(sheet(s), lxw_col_t(firstCol), lxw_col_t(lastCol), width, nullptr),
          "column width");
}

void XlsxWorkbook::ShowGridlines(int s, bool show)
{
    CNumericScope c;
    worksheet_gridlines(sheet(s), show ? LXW_SHOW_SCREEN_GRIDLINES : LXW_HIDE_ALL_GRIDLINES);
}

void XlsxWorkbook::WriteString(int s, int64_t row, int col, std::string_view text, int f)
{
    // Held in a local so that the pointer from c_str() stays valid during the call.
    const std::string cell = CellText(text);
    CNumericScope c;
    check(worksheet_write_string(sheet(s), lxw_row_t(row), lxw_col_t(col), cell.c_str(), format(f)),
          "text cell");
}

void XlsxWorkbook::WriteNumber(int s, int64_t row, int col, double value, int f)
{
    CNumericScope c;
    check(worksheet_write_number(sheet(s), lxw_row_t(row), lxw_col_t(col), value, format(f)),
          "number cell");
}

void XlsxWorkbook::WriteDate(int s, int64_t row, int col, int year, int month, int day, int f)
{
    // Zeroed, so the time is midnight and the cell holds a whole day number. It shows as a date
    // only if format f has a date pattern.
    lxw_datetime d{};
    d.year = year;
    d.month = month;
    d.day = day;
    CNumericScope c;
    check(worksheet_write_datetime(sheet(s), lxw_row_t(row), lxw_col_t(col), &d, format(f)),
          "date cell");
}

void XlsxWorkbook::Save()
{
    if (!book_)
        throw NilObjectException();
    lxw_error error;
    {
        CNumericScope c;
        error = workbook_close(book_); // frees the book whatever the outcome
    }
    // Cleared before any discard, which would otherwise free the book a second time.
    book_ = nullptr;
    if (error != LXW_NO_ERROR) {
        discard();
        throw IOException(failureText(target_, lxw_strerror(error)));
    }
    // Reached only after the book has closed without error, so a half-written workbook is not
    // committed.
    try {
        folder_->Commit(kTempName);
    } catch (const IOException &e) {
        discard();
        throw IOException(failureText(target_, e.what()), e.ErrorNumber());
    }
    discard();
}

std::string XmlText(std::string_view text)
{
    // Has to come first: the test for EF BF reads two bytes ahead and relies on whole sequences.
    std::string s = RepairUTF8(text);
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto dropped = [&](size_t i) -> size_t {
        const unsigned char c = byte(i);
        // A NUL would also end the text the library sees; libxlsxwriter would
        // write the other controls as _xHHHH_, which only some readers undo.
        if (c < 0x20)
            return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
        // U+FFFE and U+FFFF; the text is valid UTF-8, so EF BF is followed by one more byte.
        return c == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE ? 3 : 0;
    };
    // Text with nothing to drop, the common case, is returned without moving a byte.
    size_t i = 0;
    while (i < s.size() && !dropped(i))
        ++i;
    if (i == s.size())
        return s;
    // From here the kept bytes move down over the dropped ones: in "a", 01, "b" the scan stops at
    // 1, the "b" moves from 2 to 1, and the size becomes 2.
    size_t write = i;
    while (i < s.size()) {
        if (const size_t n = dropped(i)) {
            i += n;
            continue;
        }
        s[write++] = s[i++];
    }
    s.resize(write);
    return s;
}

std::string XlsxWorkbook::CellText(std::string_view text)
{
    std::string s = XmlText(text);
    // Bytes are at least as many as characters, so a text within the limit in bytes needs no
    // count.
    if (int64_t(s.size()) <= kMaxCellChars)
        return s;
    // Cut after the last whole character that fits.
    int64_t chars = 0;
    size_t i = 0;
    while (i < s.size()) {
        // Continuation bytes (10xxxxxx) are not counted, so the loop can stop only where a
        // character starts and the cut never splits one. With a limit of 2, "aéb" would be cut at
        // byte 3, behind the "é".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == kMaxCellChars)
                break;
            ++chars;
        }
        ++i;
    }
    s.resize(i);
    return s;
}

} // namespace platform
