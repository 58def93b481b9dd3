#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/xlsx.h"
#include "statements/CAMTMT940.h"
#include "writers/ODSwrite.h"
#include "writers/SpreadsheetMessages.h"
#include "writers/XLSXParts.h"

namespace {

constexpr std::string_view kEol = "\r\n";
// The written lines go on to the sink in pieces of about this size.
constexpr size_t kPiece = 1 << 17;

// The decimal point of the user's number settings, for the shown text only.
std::string decimalPoint()
{
    const std::lconv *lc = std::localeconv();
    return lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
}

// Per byte: it may stand in a text cell as it is (printable ASCII, markup excepted).
constexpr std::array<bool, 256> kPlainBytes = [] {
    std::array<bool, 256> t{};
    for (size_t c = 0x20; c < 0x7F; ++c)
        t[c] = c != '&' && c != '"' && c != '<' && c != '>' && c != '\'';
    return t;
}();

// Writes the content part line by line into one buffer, which goes on to the
// sink in pieces: in memory, into a file or straight into the
// package's deflater, the same bytes.
class ContentWriter
{
  public:
    ContentWriter(ODSwrite &w, const ODSwrite::ContentSink &out, int64_t tableRows)
        : w_(w), out_(out), tableRows_(tableRows)
    {
        buf_.reserve(kPiece + 4096);
    }

    void Run()
    {
        const Dataset &ds = *w_.datasetIN;
        const int64_t C = ds.colcount;
        if (C > XLSXParts::kMaxColumns)
            throw platform::RuntimeException(
                SpreadsheetMessages::Text(SpreadsheetMessages::kTooManyColumns));
        w_.iRowCount.store(0, std::memory_order_release);
        point_ = decimalPoint();
        head();
        types_.assign(size_t(std::max<int64_t>(C, 0)), 0);
        beginTable();
        // A table that a row fills ends there, and the next one begins, also
        // after the last row.
        w_.eachRow([&](const std::string *cells, int64_t n) {
            w_.iRowCount.fetch_add(1, std::memory_order_acq_rel);
            ++R_;
            const bool full = tableRows_ > 0 && R_ >= tableRows_;
            line("<table:table-row table:style-name=\"ro1\">");
            for (int64_t k = 0; k < n; ++k)
                cell(cells[k], types_[size_t(k)]);
            endRow(n);
            if (full) {
                endTable();
                beginTable();
            }
        });
        endTable();
        line("</office:spreadsheet>");
        line("</office:body>");
        line("</office:document-content>");
        if (!buf_.empty())
            out_(buf_);
    }

  private:
    // Ends the line in the buffer; a full buffer goes on to the sink.
    void line(std::string_view rest)
    {
        buf_ += rest;
        buf_ += kEol;
        if (buf_.size() >= kPiece) {
            out_(buf_);
            buf_.clear();
        }
    }

    void number(int64_t v)
    {
        char digits[24];
        buf_.append(digits, size_t(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
    }

    // v with at least width digits.
    void padded(int64_t v, int width)
    {
        char digits[24];
        const size_t n = size_t(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
        if (v >= 0 && n < size_t(width))
            buf_.append(size_t(width) - n, '0');
        buf_.append(digits, n);
    }

    // v in the pattern "-0.00" (decimals 2) or "-0" (decimals 0) into out: a
    // minus sign only before a value that does not show as zero. Its length.
    static size_t fixed(char (&out)[400], double v, int decimals)
    {
        char *end = std::to_chars(out + 1, out + sizeof out, std::fabs(v), std::chars_format::fixed,
                                  decimals)
                        .ptr;
        bool zero = true;
        for (const char *p = out + 1; p < end && zero; ++p)
            zero = *p == '0' || *p == '.';
        if (v < 0 && !zero) {
            out[0] = '-';
            return size_t(end - out);
        }
        std::memmove(out, out + 1, size_t(end - out - 1));
        return size_t(end - out - 1);
    }

    void filler(int64_t count)
    {
        if (count >= 1) {
            buf_ += "<table:table-cell table:number-columns-repeated=\"";
            number(count);
            line("\"/>");
        }
    }

    void endRow(int64_t cellsInRow)
    {
        filler(XLSXParts::kMaxColumns - 1 - cellsInRow);
        line("</table:table-row>");
    }

    // A text as the cell holds it: escaped, made valid UTF-8 and without the
    // characters XML forbids. Plain ASCII, nearly every cell, goes as it is.
    void text(const std::string &s)
    {
        size_t i = 0;
        while (i < s.size() && kPlainBytes[static_cast<unsigned char>(s[i])])
            ++i;
        if (i == s.size()) {
            buf_ += s;
            return;
        }
        buf_ += platform::XmlText(w_.MakeValidUTF8(ODSwrite::escapeXMLdata(s), false));
    }

    void valueStart(const char *type)
    {
        buf_ += "<table:table-cell office:value-type=\"";
        buf_ += type;
        buf_ += '"';
    }

    void cell(const std::string &s, int64_t type)
    {
        if (s.empty() || type < 1 || type > 5) {
            line("<table:table-cell/>");
            return;
        }
        switch (type) {
        case 2:
        case 5: {
            // A cell that is not a number keeps its text, never a number it is not.
            const std::optional<double> v = XLSXParts::WholeNumber(s);
            if (!v) {
                stringCell(s);
                return;
            }
            char value[400];
            const size_t length = fixed(value, *v, type == 2 ? 2 : 0);
            const std::string_view shown(value, length);
            valueStart("float");
            buf_ += " office:value=\"";
            buf_ += shown;
            buf_ += "\" table:style-name=\"ce1\"><text:p>";
            // The shown text is the value with the user's decimal point.
            const size_t dot = shown.find('.');
            if (type == 2 && point_ != "." && dot != std::string_view::npos)
                buf_.append(shown.substr(0, dot)).append(point_).append(shown.substr(dot + 1));
            else
                buf_ += shown;
            line("</text:p></table:table-cell>");
            return;
        }
        case 3: {
            const auto d = XLSXParts::Day(s);
            if (!d) {
                stringCell(s);
                return;
            }
            valueStart("date");
            buf_ += " office:date-value=\"";
            padded(d->Year(), 4);
            buf_ += '-';
            padded(d->Month(), 2);
            buf_ += '-';
            padded(d->Day(), 2);
            buf_ += "\" table:style-name=\"ce1\"><text:p>";
            padded(d->Day(), 2);
            buf_ += '-';
            padded(d->Month(), 2);
            buf_ += '-';
            padded(d->Year(), 4);
            line("</text:p></table:table-cell>");
            return;
        }
        default:
            stringCell(s);
        }
    }

    void stringCell(const std::string &s)
    {
        valueStart("string");
        buf_ += " table:style-name=\"ce1\"><text:p>";
        text(s);
        line("</text:p></table:table-cell>");
    }

    void head() { line(ODSwrite::ContentHead()); }

    void beginTable()
    {
        const Dataset &ds = *w_.datasetIN;
        const int64_t C = ds.colcount;
        R_ = 0;
        buf_ += "<table:table table:name=\"Blad";
        number(table_);
        line("\" table:style-name=\"ta1\">");
        line("<table:table-column table:style-name=\"co1\" "
             "table:number-columns-repeated=\"16384\" table:default-cell-style-name=\"ce1\"/>");
        line("<table:table-row table:style-name=\"ro1\">");
        for (int64_t c = 1; c <= C; ++c) {
            types_[size_t(c - 1)] = ds.GetType(c);
            buf_ += "<table:table-cell office:value-type=\"string\" "
                    "table:style-name=\"ce2\"><text:p>";
            text(ds.GetHead(c));
            line("</text:p></table:table-cell>");
        }
        filler(XLSXParts::kMaxColumns - C - 1);
        line("</table:table-row>");
    }

    void endTable()
    {
        const int64_t below = XLSXParts::kMaxRows - R_ - 2;
        if (below >= 1) {
            buf_ += "<table:table-row table:number-rows-repeated=\"";
            number(below);
            line("\" table:style-name=\"ro1\">");
            line("<table:table-cell table:number-columns-repeated=\"16384\"/>");
            line("</table:table-row>");
        }
        line("</table:table>");
        ++table_;
    }

    ODSwrite &w_;
    const ODSwrite::ContentSink &out_;
    int64_t tableRows_;
    std::string buf_, point_;
    std::vector<int64_t> types_;
    int64_t table_ = 1, R_ = 0; // the table being written and its data rows
};

} // namespace

namespace {
// Lines 3 to 26, after the declaration and the root's start tag.
constexpr const char *kHeadBody[] = {
    "<office:font-face-decls>",
    "<style:font-face style:name=\"Calibri\" svg:font-family=\"Calibri\"/>",
    "</office:font-face-decls>",
    "<office:automatic-styles>",
    "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
    "style:parent-style-name=\"Default\" style:data-style-name=\"N0\"/>",
    "<style:style style:name=\"ce2\" style:family=\"table-cell\" "
    "style:parent-style-name=\"Default\" style:data-style-name=\"N0\">",
    "<style:text-properties fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" "
    "style:font-weight-complex=\"bold\"/>",
    "</style:style>",
    "<style:style style:name=\"ce3\" style:family=\"table-cell\" "
    "style:parent-style-name=\"Default\" style:data-style-name=\"N0\">",
    "<style:text-properties fo:font-style=\"italic\" style:font-style-asian=\"italic\" "
    "style:font-style-complex=\"italic\"/>",
    "</style:style>",
    "<style:style style:name=\"co1\" style:family=\"table-column\">",
    "<style:table-column-properties fo:break-before=\"auto\" "
    "style:column-width=\"1.69333333333333cm\"/>",
    "</style:style>",
    "<style:style style:name=\"ro1\" style:family=\"table-row\">",
    "<style:table-row-properties style:row-height=\"15pt\" "
    "style:use-optimal-row-height=\"true\" fo:break-before=\"auto\"/>",
    "</style:style>",
    "<style:style style:name=\"ta1\" style:family=\"table\" "
    "style:master-page-name=\"mp1\">",
    "<style:table-properties table:display=\"true\" style:writing-mode=\"lr-tb\"/>",
    "</style:style>",
    "</office:automatic-styles>",
    "<office:body>",
    "<office:spreadsheet>",
    "<table:calculation-settings table:case-sensitive=\"false\" "
    "table:search-criteria-must-apply-to-whole-cell=\"false\"/>",
};
} // namespace

std::string_view ODSwrite::ContentHead()
{
    static const std::string head = [] {
        std::string text = std::string(kXmlDeclaration) + "\r\n<office:document-content " +
                           std::string(kNamespaces) + ">";
        for (const char *l : kHeadBody)
            text.append("\r\n").append(l);
        return text;
    }();
    return head;
}

void ODSwrite::writeContent(const ContentSink &out, int64_t rowsPerTable)
{
    if (!datasetIN)
        throw platform::NilObjectException();
    ContentWriter(*this, out, rowsPerTable).Run();
}

std::string ODSwrite::ODSmaakContent()
{
    std::string text;
    writeContent([&](std::string_view bytes) { text.append(bytes); }, 0);
    return text;
}

void ODSwrite::ODSmaakContentfile()
{
    if (!datasetIN || fContentFile.IsNil())
        throw platform::NilObjectException();
    platform::BinaryOutputStream file(fContentFile.Path());
    writeContent([&](std::string_view bytes) { file.Write(bytes); }, tableRows);
    file.Close();
}
