// The camt.053 export: the statements under the main filter as indented text
// lines in the layout of the chosen bank. Every value is escaped, and an
// optional element that would be empty is left out, so the file passes the
// ISO 20022 schema its Document names.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "statements/Money.h"
#include "writers/ExportChecks.h"
#include "writers/ExportFrame.h"
#include "writers/ExportNotes.h"
#include "writers/RosterWriter.h"
#include "writers/StatementWriters.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

using namespace std::string_view_literals;

// The columns read beyond the frame's own, in this order.
enum Extra {
    // Each value is the index of its column in ExportRow::extra. CAMT053Columns lists the column
    // names in this same order, so a name added or moved here needs the same change there, or rows
    // are read from the wrong column.
    kStmtId,
    kMsgId,
    kNtryRef,
    kDomnCd,
    kFmlyCd,
    kSubFmlyCd,
    kPrtryCd,
    kPrtryIssr,
    kRefsMsgId,
    kRefsAcctSvcrRef,
    kRefsEndToEndId,
    kRefsMndtId,
    kPartyType,
    kPartyBIC,
};

// The schema's text lengths: Max34Text (an account's Othr/Id), Max35Text,
// Max140Text, Max500Text.
constexpr size_t kMax34 = 34, kMax35 = 35, kMax140 = 140, kMax500 = 500;

// Indentation is taken as the first depth characters of this text. Where it is read through data()
// nothing checks the length, so a depth may not exceed the twelve tabs here; the deepest element,
// a counter-party's Othr/Id, sits at depth 10.
constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t";

// A plain ASCII range, unlike std::isupper: the locale plays no part, and a byte of a UTF-8
// sequence, which may be a negative char, simply fails.
bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The form the schema allows for an IBAN; anything else goes in Othr/Id.
bool IsIBAN(std::string_view s)
{
    // Four fixed characters and 1 to 30 more give the bounds 5 and 34. The size is tested first
    // because s[0] to s[3] are read in the same condition. Only the form is tested, the check
    // digits are not computed.
    if (s.size() < 5 || s.size() > 34 || !isUpper(s[0]) || !isUpper(s[1]) || !isDigit(s[2]) ||
        !isDigit(s[3]))
        return false;
    // Lower case is accepted from the fifth character on, but not in the country letters.
    for (size_t i = 4; i < s.size(); ++i)
        if (!isUpper(s[i]) && !isDigit(s[i]) && !(s[i] >= 'a' && s[i] <= 'z'))
            return false;
    return true;
}

// n with at least width digits.
std::string Padded(int64_t n, size_t width)
{
    // Padded(7, 3) gives "007"; a number that is already wider, such as 1234 at width 3, is kept
    // whole rather than cut.
    std::string s = std::to_string(n);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

// The last count characters of a text (all of it when shorter).
std::string_view LastChars(std::string_view s, size_t count)
{
    // Counts bytes and returns a view into the caller's text, so the callers copy it into a
    // std::string before joining it with anything.
    return s.size() > count ? s.substr(s.size() - count) : s;
}

// UTF-8 text in pieces of at most limit characters, for the schema's text lengths.
std::vector<std::string> Pieces(const std::string &text, size_t limit)
{
    // With limit 2, "abcde" is cut at i = 2 and i = 4 and closed at i = 5, giving "ab", "cd" and
    // "e". An empty text gives one empty piece.
    std::vector<std::string> out;
    size_t start = 0, chars = 0;
    // The loop runs one step past the last byte, so that the end of the text counts as a boundary
    // and the last piece is pushed by the same code as the others.
    for (size_t i = 0; i <= text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character; any other byte starts one.
        // Cutting only at such starts keeps a character of several bytes in one piece.
        const bool boundary =
            i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (!boundary)
            continue;
        if (chars == limit || i == text.size()) {
            out.push_back(text.substr(start, i - start));
            start = i;
            chars = 0;
        }
        // Counts the character that starts at i. It comes after the cut, so that a character which
        // opens a new piece is counted in that piece.
        ++chars;
    }
    return out;
}

// The schema's BIC: [A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?
bool IsBIC(std::string_view s)
{
    // The length is settled first, since the tests below read s[0] to s[7] directly. The last loop
    // then runs over three characters for a length of 11 and none for 8.
    if (s.size() != 8 && s.size() != 11)
        return false;
    for (size_t i = 0; i < 6; ++i)
        if (!isUpper(s[i]))
            return false;
    if (!isUpper(s[6]) && !(s[6] >= '2' && s[6] <= '9'))
        return false;
    if ((!isUpper(s[7]) && !isDigit(s[7])) || s[7] == 'O')
        return false;
    for (size_t i = 8; i < s.size(); ++i)
        if (!isUpper(s[i]) && !isDigit(s[i]))
            return false;
    return true;
}

// A text of 1 to limit characters, as the schema's length facets take it.
bool FitsLength(std::string_view s, size_t limit)
{
    // A text never has more characters than bytes, so the byte count settles the usual case and
    // the characters are counted only beyond it: 36 bytes with one two-byte letter are 35
    // characters and fit 35. An empty text fails, so callers test for empty first where a missing
    // value is no misfit.
    return !s.empty() && (s.size() <= limit || platform::Len(s) <= int64_t(limit));
}

// Writes the document through the callbacks RunExport drives. Markup that is the same for the
// whole export is built once in the constructor, markup that depends on the currency once per
// statement in Open, and Entry joins both with the values of the row. Start must come before Head,
// which uses the first row's values, and Open before the entries of its statement.
class CAMT053Writer : public RosterWriter
{
  public:
    // The clock is read once: MsgId, CreDtTm and the statement Ids show one moment.
    CAMT053Writer(const platform::FolderItem &database, int64_t bank)
        : CAMT053Writer(database, bank, platform::LocalTime())
    {}
    // All three texts come from the one start value. stamp_ is 14 digits without separators and
    // day_ is 10 characters; the Ids built from them below count on these widths to stay within 35
    // characters.
    CAMT053Writer(const platform::FolderItem &database, int64_t bank, const std::tm &start)
        : RosterWriter(database, true), bank_(bank),
          stamp_(platform::TimeText(start, "%Y%m%d%H%M%S")),
          created_(platform::TimeText(start, "%Y-%m-%dT%H:%M:%S") + ".000+01:00"),
          day_(platform::TimeText(start, "%Y-%m-%d"))
    {
        // makePieces chooses its markup by bank_, so it runs in the body, when the members are
        // set.
        makePieces();
    }

    ExportColumns Wanted() const override { return CAMT053Columns(); }

    void Start(const ExportRow *first) override
    {
        // Null means there are no rows. Head needs the difference: data whose rows lack a MsgId
        // gets one made here, an export without rows does not.
        hasRows_ = first != nullptr;
        if (first) {
            // Copied into strings of the writer's own, because Head uses them after this call has
            // ended.
            firstAccount_ = std::string(first->account);
            firstMsgId_ = std::string(first->extra[kMsgId]);
            firstSequence_ = std::string(first->sequence);
        }
    }

    void Head(ExportOutput &out) override
    {
        // The private helpers write through out_, so each callback that is given an output sets it
        // before its first line. Start gets none, so nothing can be written before Head.
        out_ = &out;
        line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        // The schema version chosen here binds later choices: code 4 also names the agent's
        // element BICFI instead of BIC and repeats the amount inside TxDtls. A change of version
        // has to be made in all these places.
        if (bank_ == 4)
            line(0, "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xsi:schemaLocation=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\">");
        else
            line(0, "<Document xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                    "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\" "
                    "xsi:schemaLocation=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02 "
                    "camt.053.001.02.xsd\">");
        line(1, "<BkToCstmrStmt>");
        line(2, "<GrpHdr>");
        std::string msgId;
        switch (bank_) {
        case 1:
            // 8 digits of the day, 8 fixed characters, the 14 of the stamp and 3 zeros make 33
            // characters, within the 35 allowed.
            msgId = stamp_.substr(0, 8) + "0000000_" + stamp_ + "000";
            break;
        case 2:
            // At most 10 bytes of the account, a dot and the 10 characters of the day: 21 at the
            // longest.
            msgId = std::string(LastChars(firstAccount_, 10)) + "." + day_;
            break;
        case 3:
            msgId = "CAMT053PRO000000000001";
            break;
        case 4:
            msgId = stamp_ + "000000000";
            break;
        default:
            msgId = firstMsgId_;
            // Cut short it would name another message: one made here
            // stands in, as for data that has none, and the stored one is named.
            if (!msgId.empty() && !FitsLength(msgId, kMax35)) {
                ExportNotes::Note(NoteKind::LeftOutValue, firstAccount_, firstSequence_,
                                  "GrpHdr/MsgId", msgId);
                msgId.clear();
            }
            // Data from MT940 or OFX has none; the schema wants one.
            if (msgId.empty() && hasRows_)
                msgId = stamp_ + "000000000";
            break;
        }
        // The made Ids have at most 33 characters and a stored one was tested above, so the limit
        // shortens none of them; it guards an Id added later.
        leaf(3, "MsgId", CutToCharacters(msgId, kMax35));
        leaf(3, "CreDtTm", created_);
        // The export is one message on one page, so the page number and the last-page mark are
        // constants.
        if (bank_ == 2 || bank_ == 4) {
            line(3, "<MsgPgntn>");
            line(4, "<PgNb>1</PgNb>");
            line(4, "<LastPgInd>true</LastPgInd>");
            line(3, "</MsgPgntn>");
        }
        if (bank_ == 4)
            line(3, "<AddtlInf>SPS/1.7/PROD</AddtlInf>");
        line(2, "</GrpHdr>");
    }

    void Open(ExportOutput &out, const ExportStatement &s, const ExportRow &first) override
    {
        // An account's identification is required, so it cannot be left out and noted as an
        // optional value is: the export stops. The test stands before <Stmt>, so that a refused
        // statement has none of its lines written. An IBAN needs no length test, as IsIBAN already
        // holds it to 34.
        if (!IsIBAN(first.account) && platform::Len(first.account) > int64_t(kMax34))
            throw platform::RuntimeException(
                messages::DoesNotFit(s.account, s.sequence, messages::kTheAccountNumber, s.account,
                                     "camt.053 (Othr/Id)", int64_t(kMax34)));
        RequireBalanceCurrencies(s, true, true);
        out_ = &out;
        const std::string_view currency = s.currency;
        line(2, "<Stmt>");
        // Runs from 1 through the whole export and is raised for each layout, including code 1,
        // which does not show it.
        const int64_t number = ++statementNumber_;
        switch (bank_) {
        case 1:
            leaf(3, "Id", stamp_ + "0130000001");
            break;
        case 2:
            leaf(3, "Id", std::string(LastChars(first.account, 10)) + "." + day_);
            // The fixed zeros are followed by at least five digits, so the twelfth statement ends
            // in 00012.
            leaf(3, "ElctrncSeqNb", "0000000000000" + Padded(number, 5));
            break;
        case 3:
            leaf(3, "Id", "CAMT0530000000000000" + Padded(number, 4));
            leaf(3, "ElctrncSeqNb", Padded(number, 5));
            break;
        case 4:
            leaf(3, "Id", stamp_ + "000000000");
            leaf(3, "ElctrncSeqNb", Padded(number, 3));
            break;
        default:
            // A statement without a stored Id gets the 14 digits of the stamp and its number in 9:
            // the second one ends in 000000002. The running number keeps these made Ids apart
            // within one file.
            if (first.extra[kStmtId].empty())
                leaf(3, "Id", stamp_ + Padded(number, 9));
            else if (FitsLength(first.extra[kStmtId], kMax35))
                leaf(3, "Id", std::string(first.extra[kStmtId]));
            else // required: cut short, it would name another statement
                throw platform::RuntimeException(messages::DoesNotFit(
                    s.account, s.sequence, messages::kTheStatementId,
                    std::string(first.extra[kStmtId]), "camt.053 (Stmt/Id)", int64_t(kMax35)));
            break;
        }
        leaf(3, "CreDtTm", created_);
        if (bank_ == 1 || bank_ == 4) {
            line(3, "<FrToDt>");
            // Found the same way as the date of the PRCD balance below, so for code 1 the period
            // begins on the day that balance carries.
            leaf(4, "FrDtTm", DayBeforeOrSame(s.firstDay) + "T00:00:00");
            leaf(4, "ToDtTm", s.lastDay + "T23:59:59");
            line(3, "</FrToDt>");
        }
        line(3, "<Acct>");
        // Decides between IBAN and Othr/Id with the same IsIBAN as the length test at the top of
        // Open; the two must agree, or a long number could reach Othr/Id untested.
        account(4, first.account);
        if (bank_ == 1 || bank_ == 99) {
            line(4, "<Tp>");
            line(5, "<Cd>CACC</Cd>");
            line(4, "</Tp>");
        }
        if (!currency.empty())
            leaf(4, "Ccy", currency);
        if (bank_ == 3)
            line(4, "<Nm>company name</Nm>");
        if (bank_ == 4) {
            line(4, "<Ownr>");
            line(5, "<Nm>company name</Nm>");
            line(4, "</Ownr>");
        }
        if (bank_ == 1 || bank_ == 2) {
            line(4, "<Svcr>");
            line(5, "<FinInstnId>");
            line(6, bank_ == 1 ? "<BIC>INGBNL2A</BIC>" : "<BIC>ABNANL2A</BIC>");
            line(5, "</FinInstnId>");
            line(4, "</Svcr>");
        }
        line(3, "</Acct>");

        // Each balance carries the day it stands at, as in the MT940 export:
        // the previous closing the day before the first booking, the opening
        // that day, the closing the last booking day. Dated alike, a reader
        // that keeps an account's latest balance took the opening for it.
        // Each balance in the currency it was stored with.
        const int64_t opening = s.openingCents, closing = s.ClosingCents();
        const std::string_view openingCcy = s.OpeningCurrency(), closingCcy = s.ClosingCurrency();
        // Codes 1 and 3 show the opening amount twice, as PRCD and as OPBD under its own date.
        // Code 4 shows OPBD only, and code 2 and the default layout PRCD only.
        if (bank_ != 4)
            balance("PRCD", opening, openingCcy, DayBeforeOrSame(s.firstDay));
        if (bank_ == 1 || bank_ == 3 || bank_ == 4)
            balance("OPBD", opening, openingCcy, s.firstDay);
        balance("CLBD", closing, closingCcy, s.lastDay);
        if (bank_ == 1 || bank_ == 3 || bank_ == 4) {
            // The available and forward balances repeat the closing amount and its day; no other
            // figure of the statement goes into them.
            balance("CLAV", closing, closingCcy, s.lastDay);
            balance("FWAV", closing, closingCcy, s.lastDay);
        }
        // The schema places the summary before the entries, so s.entries must already hold the
        // totals of the whole statement when Open runs.
        if (bank_ == 1 || bank_ == 3 || bank_ == 99)
            summary(s.entries);
        // Has to happen before the first Entry: the entries take their <Amt> tag from the prepared
        // text and would otherwise carry the currency of the statement before.
        setCurrency(currency);
    }

    void Entry(ExportOutput &out, const ExportStatement &s, const ExportRow &r,
               int64_t number) override
    {
        out_ = &out;
        // fits reads the account and sequence for its notes from here. The pointer is borrowed and
        // set anew with each entry, so it is meant for use during Entry alone.
        statement_ = &s;
        entry(r, number);
    }

    void Close(ExportOutput &out, const ExportStatement &) override
    {
        out_ = &out;
        line(2, "</Stmt>");
    }

    void Finish(ExportOutput &out) override
    {
        out_ = &out;
        line(1, "</BkToCstmrStmt>");
        line(0, "</Document>");
    }

  private:
    // Puts the indentation into the output's own buffer and returns that buffer. The caller
    // appends the rest of the line there and then ends it with EndLine.
    std::string &begin(int depth)
    {
        std::string &b = out_->Text();
        b.append(kTabs.data(), size_t(depth));
        return b;
    }
    // The markup goes out as it stands, so it must be fixed text; a value from the data belongs in
    // leaf, which escapes it.
    void line(int depth, std::string_view markup)
    {
        begin(depth).append(markup);
        out_->EndLine();
    }
    // <tag>value</tag>, the value escaped.
    void leaf(int depth, std::string_view tag, std::string_view value)
    {
        std::string &b = begin(depth);
        b.append("<"sv).append(tag).append(">"sv);
        AppendXMLEscaped(b, value);
        b.append("</"sv).append(tag).append(">"sv);
        out_->EndLine();
    }
    // <tag>value</tag> for a value this writer made, which needs no escaping.
    void ownLeaf(int depth, std::string_view tag, std::string_view value)
    {
        // The callers pass the result of CentsText. A text from the data must not come this way,
        // since a & or < in it would break the document.
        std::string &b = begin(depth);
        b.append("<"sv).append(tag).append(">"sv).append(value).append("</"sv).append(tag).append(
            ">"sv);
        out_->EndLine();
    }
    // <tag>n with at least width digits</tag>, then suffix.
    void numberLeaf(int depth, std::string_view tag, int64_t n, size_t width,
                    std::string_view suffix = {})
    {
        std::string &b = begin(depth);
        b.append("<"sv).append(tag).append(">"sv);
        char digits[24];
        // The longest int64_t takes 20 characters with its sign, so 24 leave room for the closing
        // null as well. The returned length is therefore the true one and can serve for the
        // padding and the append.
        const int len = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
        if (size_t(len) < width)
            b.append(width - size_t(len), '0');
        b.append(digits, size_t(len)).append(suffix).append("</"sv).append(tag).append(">"sv);
        out_->EndLine();
    }
    void leafIfAny(int depth, std::string_view tag, std::string_view value)
    {
        if (!value.empty())
            leaf(depth, tag, value);
    }
    // Expects cents without a sign, as the schema takes no negative amount; the side stands in a
    // separate CdtDbtInd line, which the caller writes.
    void amount(int depth, int64_t cents, std::string_view currency)
    {
        std::string &b = begin(depth);
        b.append("<Amt Ccy=\""sv);
        AppendXMLEscaped(b, currency);
        b.append("\">"sv);
        AppendCents(b, cents);
        b.append("</Amt>"sv);
        out_->EndLine();
    }
    // An account's Id: its IBAN, or any other identification as Othr/Id.
    void account(int depth, std::string_view id)
    {
        line(depth, "<Id>");
        if (IsIBAN(id)) {
            leaf(depth + 1, "IBAN", id);
        } else {
            line(depth + 1, "<Othr>");
            leaf(depth + 2, "Id", id);
            line(depth + 1, "</Othr>");
        }
        line(depth, "</Id>");
    }

    void balance(std::string_view code, int64_t cents, std::string_view currency,
                 const std::string &day)
    {
        line(3, "<Bal>");
        line(4, "<Tp>");
        line(5, "<CdOrPrtry>");
        leaf(6, "Cd", code);
        line(5, "</CdOrPrtry>");
        line(4, "</Tp>");
        // The sign moves from the amount to the indicator: -1250 cents are written as an amount of
        // 1250 cents with DBIT. Zero counts as a credit.
        amount(4, cents < 0 ? -cents : cents, currency);
        indicatorLine(4, cents >= 0);
        line(4, "<Dt>");
        leaf(5, "Dt", day);
        line(4, "</Dt>");
        line(3, "</Bal>");
    }

    void indicatorLine(int depth, bool credit)
    {
        std::string &b = begin(depth);
        b.append("<CdtDbtInd>"sv).append(Money::IndicatorText(credit)).append("</CdtDbtInd>"sv);
        out_->EndLine();
    }

    // The statement's own entries, counted and summed.
    void summary(const EntryTotals &t)
    {
        const int64_t credits = t.credits, debits = t.debits, creditCents = t.creditCents,
                      debitCents = t.debitCents;
        // Count and sum stand together in each group of the summary, so one lambda writes both at
        // the depth given. With width 1 a count of zero still shows as 0.
        auto totals = [&](int depth, int64_t count, int64_t cents) {
            numberLeaf(depth, "NbOfNtries", count, 1);
            ownLeaf(depth, "Sum", CentsText(cents));
        };
        line(3, "<TxsSummry>");
        line(4, "<TtlNtries>");
        // The sum over all entries is gross, not net: two credits of 5000 cents together and one
        // debit of 2000 give 3 entries and 7000 cents.
        totals(5, credits + debits, creditCents + debitCents);
        line(4, "</TtlNtries>");
        line(4, "<TtlCdtNtries>");
        totals(5, credits, creditCents);
        line(4, "</TtlCdtNtries>");
        line(4, "<TtlDbtNtries>");
        totals(5, debits, debitCents);
        line(4, "</TtlDbtNtries>");
        if (bank_ == 3) {
            // All entries of one side go under a single code. As such a group holds one side only,
            // its net amount equals its sum, and the indicator tells the direction.
            auto perCode = [&](bool credit, int64_t count, int64_t cents) {
                line(4, "<TtlNtriesPerBkTxCd>");
                totals(5, count, cents);
                ownLeaf(5, "TtlNetNtryAmt", CentsText(cents));
                indicatorLine(5, credit);
                line(5, "<BkTxCd>");
                line(6, "<Domn>");
                line(7, "<Cd>PMNT</Cd>");
                line(7, "<Fmly>");
                line(8, credit ? "<Cd>RCDT</Cd>" : "<Cd>ICDT</Cd>");
                line(8, "<SubFmlyCd>ESCT</SubFmlyCd>");
                line(7, "</Fmly>");
                line(6, "</Domn>");
                line(6, "<Prtry>");
                line(7, "<Cd>501</Cd>");
                line(7, "<Issr>RABOBANK</Issr>");
                line(6, "</Prtry>");
                line(5, "</BkTxCd>");
                line(4, "</TtlNtriesPerBkTxCd>");
            };
            // A side without entries gets no group here, while TtlCdtNtries and TtlDbtNtries above
            // are written even when they are zero.
            if (debits > 0)
                perCode(false, debits, debitCents);
            if (credits > 0)
                perCode(true, credits, creditCents);
        }
        line(3, "</TxsSummry>");
    }

    // The fixed runs of lines of an entry, each with its indentation and line
    // ends, so that an entry takes few appends.
    struct EntryPieces
    {
        // A name ending in Open stops where the value begins, and its End partner starts right
        // after the value. The two are used as a pair around it.
        std::string ntryRef, ntryRefEnd;     // the running number's leaf
        // Arrays filled per side have the credit flag as index: 0 for a debit, 1 for a credit.
        std::string cdtDbtInd[2];            // the indicator line after the amount: DBIT, CRDT
        std::string bookingOpen, bookingEnd; // through <Dt> and from </Dt>
        std::string valueOpen, valueEnd;
        std::string servicerRef, servicerRefEnd;
        std::string bankCodes[2]; // the whole BkTxCd element where the data adds nothing
        std::string domainOpen,
            domainEnd[2];        // a domain code from the data: around its escaped text
        std::string proprietary; // the fixed Prtry element, or empty
        std::string detailsOpen, detailsEnd;
        // These are indexed by the counter-party's role instead: 0 for Cdtr, 1 for Dbtr. That is
        // not the entry's side, since a stored role can differ from it.
        std::string partiesOpen[2], partyNameEnd[2], partyAccountOpen[2], partyAccountEnd[2];
        std::string partiesEnd, agentsOpen[2], agentsEnd[2];
        std::string partiesOnly; // the related parties without the party's name
        // A counter-party account's Id and type, around its escaped identification.
        std::string ibanOpen, ibanEnd, otherOpen, otherEnd;
        std::string bankCodesOpen, bankCodesEnd;
        std::string remittanceOpen, remittanceEnd, ustrdOpen, ustrdEnd;
        std::string ntryEnd;
    };

    // Ends the line itself, because the pieces are appended straight to the buffer and do not pass
    // through EndLine.
    static std::string lineOf(int depth, std::string_view markup)
    {
        return std::string(kTabs.substr(0, size_t(depth))).append(markup).append("\r\n"sv);
    }
    // No line end: the value follows directly on the tag, and line breaks inside a text element
    // would become part of the value.
    static std::string openOf(int depth, std::string_view tag)
    {
        return std::string(kTabs.substr(0, size_t(depth))).append("<"sv).append(tag).append(">"sv);
    }
    // No indentation, as this closes a value on the same line.
    static std::string endOf(std::string_view tag)
    {
        return std::string("</").append(tag).append(">\r\n"sv);
    }

    void makePieces()
    {
        EntryPieces &p = pieces_;
        p.ntryRef = lineOf(3, "<Ntry>") + openOf(4, "NtryRef");
        p.ntryRefEnd = endOf("NtryRef");
        for (int credit = 0; credit < 2; ++credit) {
            std::string &c = p.cdtDbtInd[credit];
            c = lineOf(4,
                       "<CdtDbtInd>" + std::string(Money::IndicatorText(credit)) + "</CdtDbtInd>");
            // The reversal mark belongs between the indicator and the status, so it has to be part
            // of this piece and cannot be added after it.
            if (bank_ == 4)
                c += lineOf(4, "<RvslInd>false</RvslInd>");
            // Stops inside the open <Dt>; entry appends the booking date and then bookingEnd.
            c += lineOf(4, "<Sts>BOOK</Sts>") + lineOf(4, "<BookgDt>") + openOf(5, "Dt");
        }
        p.bookingEnd = endOf("Dt") + lineOf(4, "</BookgDt>");
        p.valueOpen = lineOf(4, "<ValDt>") + openOf(5, "Dt");
        p.valueEnd = endOf("Dt") + lineOf(4, "</ValDt>");
        p.servicerRef = openOf(4, "AcctSvcrRef");
        // For code 3 the reference carries a fixed tail after the running number: entry 12 becomes
        // 000000012:CI000DI.
        p.servicerRefEnd =
            (bank_ == 3 ? std::string(":CI000DI") : std::string()) + endOf("AcctSvcrRef");
        const char *sub =
            bank_ == 4 ? "<SubFmlyCd>AUTT</SubFmlyCd>" : "<SubFmlyCd>ESCT</SubFmlyCd>";
        auto fixedProprietary = [](std::string_view cd, std::string_view issr) {
            return lineOf(5, "<Prtry>") + openOf(6, "Cd") + std::string(cd) + endOf("Cd") +
                   openOf(6, "Issr") + std::string(issr) + endOf("Issr") + lineOf(5, "</Prtry>");
        };
        if (bank_ == 1)
            p.proprietary = fixedProprietary("00100", "ING Group");
        else if (bank_ == 2)
            p.proprietary = fixedProprietary("N654", "ABNAMRO");
        else if (bank_ == 3)
            p.proprietary = fixedProprietary("501", "RABOBANK");
        // Shared by the fixed codes below and by the layouts that take the domain code from the
        // row, so both give the same markup.
        p.domainOpen = lineOf(5, "<Domn>") + openOf(6, "Cd");
        for (int credit = 0; credit < 2; ++credit) {
            // The family follows the side of the entry, RCDT for a credit and ICDT for a debit,
            // and the sub-family is fixed by the layout.
            p.domainEnd[credit] = endOf("Cd") + lineOf(6, "<Fmly>") +
                                  lineOf(7, credit ? "<Cd>RCDT</Cd>" : "<Cd>ICDT</Cd>") +
                                  lineOf(7, sub) + lineOf(6, "</Fmly>") + lineOf(5, "</Domn>");
            // Codes 1, 2 and 4 write the domain PMNT whatever the row holds.
            p.bankCodes[credit] =
                lineOf(4, "<BkTxCd>") + p.domainOpen + "PMNT" + p.domainEnd[credit];
            // For code 4 the element stays open here: appendBankCodes adds the Prtry of the row,
            // if it has one, and then the end tag.
            if (bank_ != 4)
                p.bankCodes[credit] += p.proprietary + lineOf(4, "</BkTxCd>");
        }
        p.detailsOpen = lineOf(4, "<NtryDtls>") + lineOf(5, "<TxDtls>");
        for (int debtor = 0; debtor < 2; ++debtor) {
            const std::string_view side = debtor ? "Dbtr" : "Cdtr";
            const std::string tag(side);
            p.partiesOpen[debtor] =
                lineOf(6, "<RltdPties>") + lineOf(7, "<" + tag + ">") + openOf(8, "Nm");
            p.partyNameEnd[debtor] = endOf("Nm") + lineOf(7, "</" + tag + ">");
            p.partyAccountOpen[debtor] = lineOf(7, "<" + tag + "Acct>");
            p.partyAccountEnd[debtor] = lineOf(7, "</" + tag + "Acct>");
            // The element's name differs between the two schema versions. The opening piece, the
            // end piece and the name in the note that details gives must agree on it.
            p.agentsOpen[debtor] = lineOf(6, "<RltdAgts>") + lineOf(7, "<" + tag + "Agt>") +
                                   lineOf(8, "<FinInstnId>") +
                                   openOf(9, bank_ == 4 ? "BICFI" : "BIC");
            p.agentsEnd[debtor] = endOf(bank_ == 4 ? "BICFI" : "BIC") + lineOf(8, "</FinInstnId>") +
                                  lineOf(7, "</" + tag + "Agt>") + lineOf(6, "</RltdAgts>");
        }
        p.partiesEnd = lineOf(6, "</RltdPties>");
        // Opens the parties without the name element, for a row whose name is too long but whose
        // account may still be written.
        p.partiesOnly = lineOf(6, "<RltdPties>");
        // The type is joined to the end of the Id because the schema wants Id, type and currency
        // in that order; details appends the currency line right after it.
        const std::string accountType =
            lineOf(8, "<Tp>") + lineOf(9, "<Prtry>General</Prtry>") + lineOf(8, "</Tp>");
        p.ibanOpen = lineOf(8, "<Id>") + openOf(9, "IBAN");
        p.ibanEnd = endOf("IBAN") + lineOf(8, "</Id>") + accountType;
        p.otherOpen = lineOf(8, "<Id>") + lineOf(9, "<Othr>") + openOf(10, "Id");
        p.otherEnd = endOf("Id") + lineOf(9, "</Othr>") + lineOf(8, "</Id>") + accountType;
        p.bankCodesOpen = lineOf(4, "<BkTxCd>");
        p.bankCodesEnd = lineOf(4, "</BkTxCd>");
        p.remittanceOpen = lineOf(6, "<RmtInf>");
        p.remittanceEnd = lineOf(6, "</RmtInf>");
        p.ustrdOpen = openOf(7, "Ustrd");
        p.ustrdEnd = endOf("Ustrd");
        p.detailsEnd = lineOf(5, "</TxDtls>") + lineOf(4, "</NtryDtls>");
        p.ntryEnd = lineOf(3, "</Ntry>");
    }

    // The statement's currency as the entries' amounts carry it.
    void setCurrency(std::string_view currency)
    {
        // Escaped once per statement rather than once per entry. An entry appends the cents
        // directly behind this text.
        amountOpen4_ = std::string(kTabs.substr(0, 4)) + "<Amt Ccy=\"";
        AppendXMLEscaped(amountOpen4_, currency);
        amountOpen4_ += "\">";
        // The same tag two levels deeper, for the amount inside TxDtls. It is built from the
        // finished text above, so the order of these lines matters.
        amountOpen6_ = "\t\t" + amountOpen4_;
        // Cleared first, so that a statement without a currency does not keep the line of the
        // statement before. Left empty, it adds nothing when details appends it.
        currencyLine8_.clear();
        if (!currency.empty()) {
            currencyLine8_ = openOf(8, "Ccy");
            AppendXMLEscaped(currencyLine8_, currency);
            currencyLine8_ += endOf("Ccy");
        }
    }

    static void appendNumber(std::string &b, int64_t n, size_t width)
    {
        char digits[24];
        // 24 characters hold any int64_t, so the conversion cannot run out of room and its error
        // code needs no test. to_chars writes no closing null; the length comes from the returned
        // pointer. At width 9, 12 becomes 000000012.
        const size_t len = size_t(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
        if (len < width)
            b.append(width - len, '0');
        b.append(digits, len);
    }

    // <tag>value</tag> at depth, the value escaped and cut to limit
    // characters, or nothing for an empty value.
    static void appendLeafIfAny(std::string &b, int depth, std::string_view tag,
                                std::string_view value, size_t limit = kMax35)
    {
        if (value.empty())
            return;
        b.append(kTabs.data(), size_t(depth)).append("<"sv).append(tag).append(">"sv);
        // Where the bytes fit, the characters do too, and no cut is needed. A value that the
        // caller has already measured in characters may still have more bytes than the limit, and
        // then the cut keeps it whole.
        if (value.size() <= limit)
            AppendXMLEscaped(b, value);
        else
            AppendXMLEscaped(b, CutToCharacters(value, limit));
        b.append("</"sv).append(tag).append(">\r\n"sv);
    }

    // Whether an optional value fits its element; one that does not is left
    // out and named in the warning at the end of the export.
    bool fits(std::string_view value, bool fit, std::string_view element) const
    {
        // The caller does the test and passes its result, so that one place notes all misfits. It
        // reads statement_, so it works only below Entry; Head gives its note itself, as no
        // statement is open yet.
        if (!fit)
            ExportNotes::Note(NoteKind::LeftOutValue, statement_->account, statement_->sequence,
                              element, value);
        return fit;
    }
    // A four-character bank transaction code of the data; empty ones are absent.
    bool codeFits(std::string_view code, std::string_view element) const
    {
        // An empty code returns false before fits is reached, so a missing code is not reported as
        // a value left out.
        return !code.empty() && fits(code, FitsLength(code, 4), element);
    }

    // An optional reference whole, or, where it is longer than its element
    // holds, left out and named: a reference cut short names something else.
    void appendReference(std::string &b, int depth, std::string_view tag, std::string_view value)
    {
        if (!value.empty() && fits(value, FitsLength(value, kMax35), tag))
            appendLeafIfAny(b, depth, tag, value);
    }

    void appendBankCodes(std::string &b, const ExportRow &r, bool credit)
    {
        const EntryPieces &p = pieces_;
        const auto x = [&](Extra e) { return r.extra[size_t(e)]; };
        auto proprietary = [&](std::string_view cd, std::string_view issr) {
            // The issuer has no place without its code, so a missing or too long code drops the
            // whole Prtry. An issuer that is too long drops only itself.
            if (cd.empty() || !fits(cd, FitsLength(cd, kMax35), "Prtry/Cd"))
                return;
            b.append(kTabs.data(), 5).append("<Prtry>\r\n"sv);
            appendLeafIfAny(b, 6, "Cd", cd);
            if (!issr.empty() && fits(issr, FitsLength(issr, kMax35), "Prtry/Issr"))
                appendLeafIfAny(b, 6, "Issr", issr);
            b.append(kTabs.data(), 5).append("</Prtry>\r\n"sv);
        };
        switch (bank_) {
        case 1:
        case 2:
            b.append(p.bankCodes[credit]);
            // Returns instead of breaking, since this piece already ends with </BkTxCd> and the
            // shared end below would write it twice.
            return;
        case 3:
            b.append(p.bankCodesOpen);
            // For code 3 the row supplies the domain code alone; family and sub-family come from
            // the fixed piece. Without a fitting code the Domn element is left out and the fixed
            // Prtry still stands.
            if (codeFits(x(kDomnCd), "Domn/Cd")) {
                b.append(p.domainOpen);
                AppendXMLEscaped(b, x(kDomnCd));
                b.append(p.domainEnd[credit]);
            }
            b.append(p.proprietary);
            break;
        case 4:
            b.append(p.bankCodes[credit]);
            proprietary(x(kPrtryCd), x(kPrtryIssr));
            break;
        default:
            b.append(p.bankCodesOpen);
            // The domain needs its family and sub-family: all three or none.
            const bool domain =
                !x(kDomnCd).empty() && !x(kFmlyCd).empty() && !x(kSubFmlyCd).empty();
            // The single & is deliberate in effect: all three tests run, so each code that does
            // not fit gets its note. With && the first misfit would hide the others.
            if (domain && (codeFits(x(kDomnCd), "Domn/Cd") & codeFits(x(kFmlyCd), "Fmly/Cd") &
                           codeFits(x(kSubFmlyCd), "SubFmlyCd"))) {
                b.append(p.domainOpen);
                AppendXMLEscaped(b, x(kDomnCd));
                // Written out here because the family and sub-family come from the row, where
                // domainEnd holds fixed ones.
                b.append("</Cd>\r\n"sv).append(kTabs.data(), 6).append("<Fmly>\r\n"sv);
                b.append(kTabs.data(), 7).append("<Cd>"sv);
                AppendXMLEscaped(b, x(kFmlyCd));
                b.append("</Cd>\r\n"sv).append(kTabs.data(), 7).append("<SubFmlyCd>"sv);
                AppendXMLEscaped(b, x(kSubFmlyCd));
                b.append("</SubFmlyCd>\r\n"sv)
                    .append(kTabs.data(), 6)
                    .append("</Fmly>\r\n"sv)
                    .append(kTabs.data(), 5)
                    .append("</Domn>\r\n"sv);
            }
            proprietary(x(kPrtryCd), x(kPrtryIssr));
            break;
        }
        // The element is closed, and so written, even when neither a domain nor a proprietary code
        // fitted; it then has no children.
        b.append(p.bankCodesEnd);
    }

    void entry(const ExportRow &r, int64_t n)
    {
        const EntryPieces &p = pieces_;
        const auto x = [&](Extra e) { return r.extra[size_t(e)]; };
        // The whole entry is appended to this one buffer in the order the schema sets, so the
        // steps below cannot be swapped freely.
        std::string &b = out_->Text();
        const bool credit = r.Credit();
        if (bank_ == 1 || bank_ == 4) {
            b.append(p.ntryRef);
            // The running number is the reference here, with zeros to 27 or 17 digits. Code 99
            // below uses the reference stored with the row, and codes 2 and 3 write none.
            appendNumber(b, n, bank_ == 1 ? 27 : 17);
            b.append(p.ntryRefEnd);
        } else {
            b.append(kTabs.data(), 3).append("<Ntry>\r\n"sv);
            if (bank_ == 99)
                appendReference(b, 4, "NtryRef", x(kNtryRef));
        }
        // A detail row's amount is its own part of the batch.
        b.append(amountOpen4_);
        AppendCents(b, r.cents);
        b.append("</Amt>\r\n"sv);
        // Only "CRDT" is a credit; every other indicator is written as the debit it counts as.
        b.append(p.cdtDbtInd[credit]);
        AppendXMLDate(b, r.bookingDate);
        b.append(p.bookingEnd);
        // The value date is optional and left out whole, as an empty <Dt> would not be a date for
        // the schema. The booking date is written without such a test.
        if (!r.valueDate.empty()) {
            b.append(p.valueOpen);
            AppendXMLDate(b, r.valueDate);
            b.append(p.valueEnd);
        }
        if (bank_ >= 1 && bank_ <= 3) {
            b.append(p.servicerRef);
            // The width depends on the layout: entry 12 gets 32 digits for code 1, 19 for code 2
            // and 9 for code 3, where servicerRefEnd adds its tail.
            appendNumber(b, n, bank_ == 1 ? 32 : bank_ == 2 ? 19 : 9);
            b.append(p.servicerRefEnd);
        }
        appendBankCodes(b, r, credit);
        details(b, r, credit);
        // Free text cut short would say something else: past its element's
        // room it is left out and named, as every optional value.
        if (!r.addtlNtryInf.empty() &&
            fits(r.addtlNtryInf, FitsLength(r.addtlNtryInf, kMax500), "AddtlNtryInf"))
            appendLeafIfAny(b, 4, "AddtlNtryInf", r.addtlNtryInf, kMax500);
        b.append(p.ntryEnd);
        // Called when the entry is complete, and b is not used after it: it refers to the output's
        // buffer.
        out_->Flow();
    }

    void details(std::string &b, const ExportRow &r, bool credit)
    {
        const EntryPieces &p = pieces_;
        const auto x = [&](Extra e) { return r.extra[size_t(e)]; };
        b.append(p.detailsOpen);
        const std::string_view svcr = x(kRefsAcctSvcrRef), e2e = x(kRefsEndToEndId),
                               mandate = x(kRefsMndtId), msg = x(kRefsMsgId);
        // The message Id is only a fallback for rows with none of the other three references. The
        // choice goes by what is present, not by what fits, so a reference that is too long is
        // noted and the message Id is still not used.
        if (!svcr.empty() || !e2e.empty() || !mandate.empty()) {
            b.append(kTabs.data(), 6).append("<Refs>\r\n"sv);
            appendReference(b, 7, "AcctSvcrRef", svcr);
            appendReference(b, 7, "EndToEndId", e2e);
            appendReference(b, 7, "MndtId", mandate);
            b.append(kTabs.data(), 6).append("</Refs>\r\n"sv);
        } else if (!msg.empty()) {
            b.append(kTabs.data(), 6).append("<Refs>\r\n"sv);
            appendReference(b, 7, "MsgId", msg);
            b.append(kTabs.data(), 6).append("</Refs>\r\n"sv);
        }
        // The 001.04 form holds the transaction amount right after the references.
        if (bank_ == 4) {
            b.append(amountOpen6_);
            AppendCents(b, r.cents);
            b.append("</Amt>\r\n"sv).append(kTabs.data(), 6).append("<CdtDbtInd>"sv);
            b.append(Money::IndicatorText(credit)).append("</CdtDbtInd>\r\n"sv);
        }
        // The name opens the whole block: without one, neither the account nor the bank of the
        // counter-party is written.
        if (!r.partyName.empty()) {
            // The role is the stored one when it is a role; otherwise a credit's
            // counter-party paid it and a debit's received it.
            const std::string_view role = x(kPartyType);
            // A stored Dbtr or Cdtr wins over the side of the entry. With any other text, or none,
            // a credit gives Dbtr and a debit Cdtr.
            const bool debtor = role == "Dbtr" || (role != "Cdtr" && credit);
            // A name that is too long is noted and dropped alone; the account and the agent can
            // still follow.
            if (fits(r.partyName, FitsLength(r.partyName, kMax140), "Nm")) {
                b.append(p.partiesOpen[debtor]);
                AppendXMLEscaped(b, r.partyName);
                b.append(p.partyNameEnd[debtor]);
            } else {
                b.append(p.partiesOnly);
            }
            const bool iban = IsIBAN(r.partyIBAN);
            // An IBAN passes by its form, which already limits its length; any other number must
            // fit the 34 characters of Othr/Id. An empty one stops before fits, so it is not
            // noted.
            const bool account =
                !r.partyIBAN.empty() &&
                fits(r.partyIBAN, iban || FitsLength(r.partyIBAN, kMax34), "Othr/Id");
            if (account) {
                b.append(p.partyAccountOpen[debtor]).append(iban ? p.ibanOpen : p.otherOpen);
                AppendXMLEscaped(b, r.partyIBAN);
                b.append(iban ? p.ibanEnd : p.otherEnd)
                    .append(currencyLine8_)
                    .append(p.partyAccountEnd[debtor]);
            }
            b.append(p.partiesEnd);
            // The agent needs a stored account and a BIC of the right form. It goes by the stored
            // account, so an account left out as too long does not take the BIC with it.
            if (!r.partyIBAN.empty() && !x(kPartyBIC).empty() &&
                fits(x(kPartyBIC), IsBIC(x(kPartyBIC)), bank_ == 4 ? "BICFI" : "BIC")) {
                b.append(p.agentsOpen[debtor]);
                AppendXMLEscaped(b, x(kPartyBIC));
                b.append(p.agentsEnd[debtor]);
            }
        }
        if ((bank_ == 1 || bank_ == 2 || bank_ == 3) && !r.ustrd.empty()) {
            b.append(p.remittanceOpen);
            // The schema holds at most 140 characters in one Ustrd; a text of
            // no more bytes than that is one piece whatever its repair gives.
            if (r.ustrd.size() <= 140) {
                b.append(p.ustrdOpen);
                AppendXMLEscaped(b, r.ustrd);
                b.append(p.ustrdEnd);
            } else {
                // Repaired before it is cut, since Pieces finds the characters by their UTF-8
                // bytes and a stray byte would be miscounted. A text of 300 plain letters becomes
                // pieces of 140, 140 and 20, each in its own Ustrd.
                const std::string text = RepairUTF8(r.ustrd);
                for (const std::string &piece : Pieces(text, 140)) {
                    b.append(p.ustrdOpen);
                    // Escaped after the cut: otherwise an entity such as &amp; could be split
                    // between two pieces, and its five characters would count as five instead of
                    // one.
                    AppendXMLEscaped(b, piece);
                    b.append(p.ustrdEnd);
                }
            }
            b.append(p.remittanceEnd);
        }
        b.append(p.detailsEnd);
    }

    int64_t bank_;
    std::string stamp_, created_, day_;
    std::string firstAccount_, firstMsgId_, firstSequence_;
    bool hasRows_ = false;
    int64_t statementNumber_ = 0;
    // Borrowed from the callback that is running and null until Head.
    ExportOutput *out_ = nullptr;
    const ExportStatement *statement_ = nullptr; // of the entry being written
    // Filled once by the constructor and only read after that.
    EntryPieces pieces_;
    // Rebuilt by setCurrency for each statement: the amount tags for depths 4 and 6, and the Ccy
    // line of a counter-party's account.
    std::string amountOpen4_, amountOpen6_, currencyLine8_;
};

} // namespace

ExportColumns CAMT053Columns()
{
    ExportColumns c{true, true, true};
    // The position of a name here is the value of its Extra constant: "StmtId" is 0 and "PartyBIC"
    // is 13. Both lists must change together.
    c.extra = {"StmtId",         "MsgId",      "NtryRef",   "DomnCd",    "FmlyCd",
               "SubFmlyCd",      "PrtryCd",    "PrtryIssr", "RefsMsgId", "RefsAcctSvcrRef",
               "RefsEndToEndId", "RefsMndtId", "PartyType", "PartyBIC"};
    return c;
}

void WriteCAMT053(const platform::FolderItem &target, const platform::FolderItem &database,
                  int64_t bank)
{
    // One writer serves one export: its time stamp and statement counter are not reset, so a
    // second export needs a new object.
    CAMT053Writer writer(database, bank);
    RunExport(database, target.Path(), writer);
}

} // namespace writers
