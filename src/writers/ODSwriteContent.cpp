#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "writers/ODSwrite.h"
#include "writers/SpreadsheetMessages.h"
#include "writers/XLSXParts.h"

namespace {

constexpr std::string_view kEol = "\r\n";

// Where the content part goes: memory or the spool file. Both variants run
// the one writer below, so they give the same bytes.
class ContentSink
{
  public:
    virtual ~ContentSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

class MemorySink : public ContentSink
{
  public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

class FileSink : public ContentSink
{
  public:
    explicit FileSink(const std::filesystem::path &p) : out(p) {}
    void Write(std::string_view bytes) override { out.Write(bytes); }
    platform::BinaryOutputStream out;
};

std::string pad(int64_t v, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
    return buf;
}

// The decimal point of the user's number settings, for the shown text only.
std::string decimalPoint()
{
    const std::lconv *lc = std::localeconv();
    return lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
}

class ContentWriter
{
  public:
    ContentWriter(ODSwrite &w, ContentSink &out, int64_t tableRows)
        : w_(w), out_(out), tableRows_(tableRows)
    {}

    void Run()
    {
        const Dataset &ds = *w_.datasetIN;
        const int64_t C = ds.colcount;
        if (C > XLSXParts::kMaxColumns)
            throw platform::RuntimeException(std::string(SpreadsheetMessages::kTooManyColumns));
        w_.iRowCount.store(0, std::memory_order_release);
        const int64_t cells = C > 0 ? int64_t(ds.sData.size()) : 0;
        const std::string point = decimalPoint();
        head();
        std::vector<int64_t> types(size_t(std::max<int64_t>(C, 0)));
        int64_t pos = 0, table = 1, begun = 1;
        while (table <= begun && pos <= cells) {
            int64_t R = 0;
            bool full = false;
            line("<table:table table:name=\"Blad" + platform::IntText(table) +
                 "\" table:style-name=\"ta1\">");
            line("<table:table-column table:style-name=\"co1\" "
                 "table:number-columns-repeated=\"16384\" table:default-cell-style-name=\"ce1\"/>");
            line("<table:table-row table:style-name=\"ro1\">");
            for (int64_t c = 1; c <= C; ++c) {
                types[size_t(c - 1)] = ds.GetType(c);
                line("<table:table-cell office:value-type=\"string\" "
                     "table:style-name=\"ce2\"><text:p>" +
                     w_.MakeValidUTF8(ODSwrite::escapeXMLdata(ds.GetHead(c)), false) +
                     "</text:p></table:table-cell>");
            }
            filler(XLSXParts::kMaxColumns - C - 1);
            line("</table:table-row>");
            int64_t inRow = 0;
            while (pos < cells) {
                const int64_t col = pos % C;
                if (col == 0) {
                    if (w_.StopRequested())
                        throw CAMTMT940::JobCancelled();
                    w_.iRowCount.fetch_add(1, std::memory_order_acq_rel);
                    ++R;
                    if (tableRows_ > 0 && R >= tableRows_)
                        full = true;
                    line("<table:table-row table:style-name=\"ro1\">");
                    inRow = 0;
                }
                cell(ds.sData[size_t(pos)], types[size_t(col)], point);
                ++inRow;
                ++pos;
                if (col == C - 1) {
                    endRow(inRow);
                    inRow = 0;
                    if (full)
                        break;
                }
            }
            if (inRow > 0)
                endRow(inRow); // a short last row is closed like any other
            const int64_t below = XLSXParts::kMaxRows - R - 2;
            if (below >= 1) {
                line("<table:table-row table:number-rows-repeated=\"" + platform::IntText(below) +
                     "\" table:style-name=\"ro1\">");
                line("<table:table-cell table:number-columns-repeated=\"16384\"/>");
                line("</table:table-row>");
            }
            line("</table:table>");
            if (full)
                ++begun;
            ++table;
        }
        line("</office:spreadsheet>");
        line("</office:body>");
        line("</office:document-content>");
    }

  private:
    void line(std::string_view text)
    {
        buf_.assign(text);
        buf_ += kEol;
        out_.Write(buf_);
    }

    void filler(int64_t count)
    {
        if (count >= 1)
            line("<table:table-cell table:number-columns-repeated=\"" + platform::IntText(count) +
                 "\"/>");
    }

    void endRow(int64_t cellsInRow)
    {
        filler(XLSXParts::kMaxColumns - 1 - cellsInRow);
        line("</table:table-row>");
    }

    void valueCell(std::string_view type, const std::string &valueAttr, const std::string &shown)
    {
        line("<table:table-cell office:value-type=\"" + std::string(type) + "\"" + valueAttr +
             " table:style-name=\"ce1\"><text:p>" + shown + "</text:p></table:table-cell>");
    }

    void cell(const std::string &s, int64_t type, const std::string &point)
    {
        if (s.empty() || type < 1 || type > 5) {
            line("<table:table-cell/>");
            return;
        }
        switch (type) {
        case 2: {
            const std::string value = platform::Format(XLSXParts::Number(s), "-0.00");
            valueCell("float", " office:value=\"" + value + "\"",
                      point == "." ? value : platform::Replace(value, ".", point));
            return;
        }
        case 5: {
            const std::string value = platform::Format(XLSXParts::Number(s), "-0");
            valueCell("float", " office:value=\"" + value + "\"", value);
            return;
        }
        case 3: {
            const auto d = XLSXParts::Day(s);
            if (!d) {
                line("<table:table-cell/>");
                return;
            }
            valueCell("date",
                      " office:date-value=\"" + pad(d->Year(), 4) + "-" + pad(d->Month(), 2) + "-" +
                          pad(d->Day(), 2) + "\"",
                      pad(d->Day(), 2) + "-" + pad(d->Month(), 2) + "-" + pad(d->Year(), 4));
            return;
        }
        default:
            valueCell("string", "", w_.MakeValidUTF8(ODSwrite::escapeXMLdata(s), false));
        }
    }

    void head()
    {
        static const char *const kHead[] = {
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
            "<office:document-content "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
            "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
            "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
            "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
            "xmlns:msoxl=\"http://schemas.microsoft.com/office/excel/formula\">",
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
        for (const char *l : kHead)
            line(l);
    }

    ODSwrite &w_;
    ContentSink &out_;
    int64_t tableRows_;
    std::string buf_;
};

} // namespace

std::string ODSwrite::ODSmaakContent()
{
    if (!datasetIN)
        throw platform::NilObjectException();
    MemorySink sink;
    ContentWriter(*this, sink, 0).Run();
    return std::move(sink.text);
}

void ODSwrite::ODSmaakContentfile()
{
    if (!datasetIN || fContentFile.IsNil())
        throw platform::NilObjectException();
    FileSink sink(fContentFile.Path());
    ContentWriter(*this, sink, tableRows).Run();
    sink.out.Close();
}
