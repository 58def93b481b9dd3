// The XHTML report.
#include "platform/text.h"
#include "writers/ExportFrame.h"
#include "writers/RosterWriter.h"
#include "writers/StatementWriters.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

// Selector line and declarations of each rule of the style sheet.
struct StyleRule
{
    // The opening brace is part of this text; Head writes the closing one after the declarations.
    const char *selector;
    std::initializer_list<const char *> declarations;
};

// Head writes the rules in this order. By CSS precedence the nth-child rules outrank the plain
// .even and .odd classes, so the stripes follow a row's place in its table: Entry gives its rows
// the class "even", yet the heading is child 1, the first entry child 2 (#F6FFDA) and the second
// entry child 3 (#BFDEB9). The heading keeps its own colour because ".trx tr:nth-child(1)"
// outranks the stripe rules.
const StyleRule kStyle[] = {
    {"body {",
     {"font-family: Arial, \"Segoe UI\", sans-serif;", "margin: 0 auto;", "width: 1300px;"}},
    {".FCode {", {"color: silver;", "font-size: small;"}},
    {".debit {", {"background: #FFD1A4;"}},
    {".credit {", {"background: #CCFFCC;"}},
    {"table {", {"margin-top: .5em;", "border: 0;", "border-collapse: collapse;"}},
    {"hr {", {"margin: 1em auto;"}},
    {"td, th {", {"padding: 5px 10px;", "border: 1px solid black;"}},
    {"tr:nth-child(2n+1), .odd /* represents every odd row of an HTML table */ {",
     {"background-color: #BFDEB9;"}},
    {"tr:nth-child(odd) , .odd /* same */ {", {"background-color: #BFDEB9;"}},
    {"tr:nth-child(2n+0), .even /* represents every even row of an HTML table */ {",
     {"background-color: #F6FFDA;"}},
    {"tr:nth-child(even), .even /* same */ {", {"background-color: #F6FFDA;"}},
    {".trx tr:nth-child(1), .thead {", {"background-color: #96B183;"}},
    {".alignC {", {"text-align: center;"}},
    {".alignR {", {"text-align: right;"}},
    {".alignL {", {"text-align: left;"}},
    {".bold {", {"font-weight: bold;"}},
    {".red {", {"color: red;"}},
    {".valD, .bookD, .amount {", {"width: 6em;"}},
    {".dc {", {"width: 2em;"}},
    {".trx {", {"width: 100%;"}},
};

// Equal ignoring case, as the system compares texts; mostly decided on the bytes.
bool sameText(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    // Two empty texts were found equal above, so here just one of them is empty.
    if (a.empty() || b.empty())
        return false;
    // Over their ASCII start, two texts differ where their letters differ
    // other than in case; past it the full comparison decides.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (size_t i = 0;; ++i) {
        // Must come before the bytes are read, and also ends the loop, which has no condition of
        // its own. "abc" against "abcd" stops at i = 3, where one size is 3 and the other 4, so
        // they differ.
        if (i == a.size() || i == b.size())
            return a.size() == b.size();
        const unsigned char x = static_cast<unsigned char>(a[i]),
                            y = static_cast<unsigned char>(b[i]);
        // In UTF-8 a byte from 0x80 up belongs to a character of several bytes, whose case a
        // single byte does not show. The whole texts are then compared, not just what is left of
        // them.
        if (x >= 0x80 || y >= 0x80)
            return platform::EqualsCI(a, b);
        if (lower(x) != lower(y))
            return false;
    }
}

// Writes the report as nested pieces that must pair up: Head leaves the body element open for
// Finish to close, and Open leaves the entry table open for Close, with the rows of Entry between
// them. The number marks are taken once, at construction, so the balances and entry amounts of one
// report are grouped alike.
class HtmlWriter : public RosterWriter
{
  public:
    explicit HtmlWriter(const platform::FolderItem &database)
        : RosterWriter(database, false), marks_(NumberMarks::User())
    {}

    ExportColumns Wanted() const override { return {true, true, true}; }

    void Head(ExportOutput &out) override
    {
        // XML allows its declaration only at the very start of a document, so nothing may be
        // written before this line.
        out.Line({"<?xml version=\"1.0\" encoding=\"utf-8\" ?>"});
        out.Line({"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\""});
        out.Line({"\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"});
        out.Line({"<html xmlns=\"http://www.w3.org/1999/xhtml\">"});
        out.Line({"<head>"});
        // XHTML 1.1 wants a title in the head.
        out.Line({t1_, "<title>Bank statements</title>"});
        out.Line({t1_, "<style type=\"text/css\">"});
        for (const StyleRule &rule : kStyle) {
            out.Line({t2_, rule.selector});
            for (const char *d : rule.declarations)
                out.Line({t2_, d});
            out.Line({t2_, "}"});
        }
        out.Line({t1_, "</style>"});
        out.Line({"</head>"});
        out.Line({"<body>"});
    }

    // Writes the heading, the table with the two balances and the heading row of the entry table.
    // The texts taken from the first row and the currencies are escaped before they go between the
    // tags.
    void Open(ExportOutput &out, const ExportStatement &s, const ExportRow &first) override
    {
        const std::string sequence = escapeXMLdata(first.sequence);
        const std::string account = escapeXMLdata(first.account);
        const std::string currency = escapeXMLdata(s.currency);
        const int64_t closing = s.ClosingCents();
        out.Line({t1_, "<h1 class =\"alignC bold\">Bank statement ", sequence, "</h1>"});
        out.Line({t1_, "<p class =\"alignC\">Bank account number ", account, "</p>"});
        out.Line({t1_, "<p class =\"alignC\">Currency: ", currency, "</p>"});
        out.Line({t1_, "<table class=\"balance\">"});
        out.Line({t2_, "<tr class=\"odd\">"});
        out.Line({t3_, "<td class =\"alignR\">Opening balance on <span class=\"bold\">",
                  escapeXMLdata(first.bookingDate), "</span></td>"});
        // The letter follows the sign of the balance: -1 cent gives D, while 0 counts as credit
        // and gives C. The closing balance below keeps the same rule.
        out.Line({t3_, "<td class =\"alignR bold\">", GroupedAmount(s.openingCents, marks_), " ",
                  s.openingCents < 0 ? "D" : "C", "</td>"});
        // Each balance in the currency it was stored with; the closing row
        // names its own only where it is not the opening's and the statement's.
        out.Line({t3_, "<td class =\"alignR bold\">", escapeXMLdata(s.OpeningCurrency()), "</td>"});
        out.Line({t2_, "</tr>"});
        out.Line({t2_, "<tr class=\"even\">"});
        out.Line({t3_, "<td class =\"alignR\">Closing balance on <span class=\"bold\">", s.lastDay,
                  "</span></td>"});
        out.Line({t3_, "<td class =\"alignR bold\">", GroupedAmount(closing, marks_), " ",
                  closing < 0 ? "D" : "C", "</td>"});
        // With EUR for the opening, closing and statement there is no third cell. A closing in USD
        // gets one, and so does USD for both balances in a EUR statement, through the second test.
        if (s.ClosingCurrency() != s.OpeningCurrency() || s.ClosingCurrency() != s.currency)
            out.Line(
                {t3_, "<td class =\"alignR bold\">", escapeXMLdata(s.ClosingCurrency()), "</td>"});
        out.Line({t2_, "</tr>"});
        out.Line({t1_, "</table>"});
        out.Line({t1_, "<table class=\"trx\">"});
        out.Line({t2_, "<tr class=\"thead\">"});
        out.Line({t3_, "<th class =\"alignC valD\">book.date</th>"});
        out.Line({t3_, "<th class =\"alignC bookD\">val.date</th>"});
        out.Line({t3_, "<th class =\"alignC dc\">D/C</th>"});
        out.Line({t3_, "<th class =\"alignR amount\">Amount</th>"});
        out.Line({t3_, "<th class =\"alignL info\">Details</th>"});
        out.Line({t2_, "</tr>"});
    }

    // Builds the row straight in the output's text from the fixed pieces below, each of which
    // closes the cell before it and opens the next. Their order here is therefore the order of the
    // columns, and leaving one out would unbalance the tags.
    void Entry(ExportOutput &out, const ExportStatement &, const ExportRow &r, int64_t) override
    {
        const bool credit = r.Credit();
        std::string &text = out.Text();
        text.append(rowOpen_);
        AppendXMLDate(text, r.bookingDate);
        text.append(nextCell_);
        AppendXMLDate(text, r.valueDate);
        // Closes the value date, writes the whole C or D cell and opens the amount cell, which is
        // red for a debit.
        text.append(credit ? creditCells_ : debitCells_);
        AppendGroupedAmount(text, r.cents, marks_);
        text.append(detailsCell_);
        appendDetails(text, r);
        // This piece has no line end of its own; EndLine supplies it.
        text.append(rowClose_);
        out.EndLine();
    }

    void Close(ExportOutput &out, const ExportStatement &) override
    {
        out.Line({t1_, "</table>"});
        out.Line({"<hr />"});
    }

    void Finish(ExportOutput &out) override
    {
        out.Line({"</body>"});
        out.Line({"</html>"});
    }

  private:
    // The details text: the parts joined by blanks, escaped, trimmed. Each
    // part is escaped on its own, which gives the same text: the blanks
    // between them need no escaping and end any character before them.
    static void appendDetails(std::string &out, const ExportRow &r)
    {
        // The text already holds the start of the row, so the trimming below may touch only what
        // comes after this point.
        const size_t mark = out.size();
        AppendXMLEscaped(out, r.partyIBAN);
        out += ' ';
        AppendXMLEscaped(out, r.partyName);
        // When both fields hold the same remark, apart from case, it is written once, through
        // ustrd below.
        if (!sameText(r.addtlNtryInf, r.ustrd)) {
            out += ' ';
            AppendXMLEscaped(out, r.addtlNtryInf);
        }
        out += ' ';
        AppendXMLEscaped(out, r.ustrd);
        out += ' ';
        AppendXMLEscaped(out, r.pmtInfId);
        // Both views look into the string itself, so their distance and length are taken as
        // numbers before it changes. With no IBAN, the name "Jan", one shared remark "huur" and no
        // pmtInfId, the text is " Jan huur ": lead is 1 and length 8 of the 10 bytes.
        const std::string_view all(out.data() + mark, out.size() - mark);
        const std::string_view kept = platform::TrimView(all);
        const size_t lead = size_t(kept.data() - all.data()), length = kept.size();
        if (lead)
            out.erase(mark, lead);
        // With the leading blanks gone the kept text starts at mark, so this drops just the
        // trailing ones.
        out.resize(mark + length);
    }

    NumberMarks marks_;
    // Must stay above the row pieces: members are initialised in the order they are declared, and
    // those pieces are built from these tabs.
    const std::string t1_ = sTabs(1), t2_ = sTabs(2), t3_ = sTabs(3);
    // The fixed pieces of an entry row, with their line ends and indentation.
    const std::string rowOpen_ = t2_ + "<tr class=\"even\">\r\n" + t3_ + "<td class =\"alignR\">";
    const std::string nextCell_ = "</td>\r\n" + t3_ + "<td class =\"alignR\">";
    const std::string creditCells_ =
        "</td>\r\n" + t3_ + "<td class =\"alignC\">C</td>\r\n" + t3_ + "<td class =\"alignR\">";
    const std::string debitCells_ =
        "</td>\r\n" + t3_ + "<td class =\"alignC\">D</td>\r\n" + t3_ + "<td class =\"alignR red\">";
    const std::string detailsCell_ = "</td>\r\n" + t3_ + "<td class =\"alignL\">";
    const std::string rowClose_ = "</td>\r\n" + t2_ + "</tr>";
};

} // namespace

// Runs one export with a writer of its own, so nothing kept in the writer carries over to a later
// report.
void WriteHTML(const platform::FolderItem &target, const platform::FolderItem &database)
{
    HtmlWriter writer(database);
    RunExport(database, target.Path(), writer);
}

} // namespace writers
