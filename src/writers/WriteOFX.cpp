// The OFX 1.0.2 statement file.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "writers/ComposeMarks.h"
#include "writers/ExportChecks.h"
#include "writers/ExportFrame.h"
#include "writers/ExportNotes.h"
#include "writers/RosterWriter.h"
#include "writers/StatementWriters.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

// Drops the hyphens and adds noon: "2024-03-05" becomes "20240305120000". Any other character that
// is not a digit stays in, and the text then goes through OFXText so that it cannot break the
// markup. An empty date gives just "120000".
std::string ofxDate(std::string_view date)
{
    std::string digits;
    bool plain = true;
    for (char c : date)
        if (c != '-') {
            digits += c;
            plain = plain && c >= '0' && c <= '9';
        }
    return (plain ? digits : OFXText(digits)) + "120000";
}

// The OFX date of a "yyyy-mm-dd" text at noon; false for any other text.
bool plainOfxDate(std::string_view date, char (&out)[14])
{
    // The size is tested first, so the fixed positions read here and below exist.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return false;
    const char digits[8] = {date[0], date[1], date[2], date[3], date[5], date[6], date[8], date[9]};
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    // Eight digits and six for the time fill the 14 bytes exactly. There is no terminating zero,
    // so callers must pass the length along.
    std::memcpy(out, digits, 8);
    std::memcpy(out + 8, "120000", 6);
    return true;
}

// Takes the form without a temporary string where the date allows it, and leaves other texts to
// ofxDate.
void appendOfxDate(std::string &out, std::string_view date)
{
    char plain[14];
    if (plainOfxDate(date, plain))
        out.append(plain, sizeof plain);
    else
        out.append(ofxDate(date));
}

// The longest account (ACCTID), payee name (NAME) and memo (MEMO) OFX 1.0 holds.
constexpr size_t kAccountLength = 22, kNameLength = 32, kMemoLength = 255;
// The longest account written: an IBAN's longest. OFX readers (libofx,
// ofxparse) read a longer ACCTID whole; a strict one may refuse it.
constexpr size_t kLongestAccount = 34;

// Writes OFX's older SGML form, in which a simple field such as CODE has no end tag and only the
// groups are closed. The groups span the methods: Head opens BANKMSGSRSV1 for Finish to close, and
// Open opens STMTTRNRS, STMTRS and BANKTRANLIST, which Close ends in reverse order.
class OfxWriter : public RosterWriter
{
  public:
    explicit OfxWriter(const platform::FolderItem &database) : RosterWriter(database, true) {}

    ExportColumns Wanted() const override { return {false, true, false}; }

    void Head(ExportOutput &out) override
    {
        // The last, empty text gives the blank line that parts the header from the OFX body.
        for (const char *line :
             {"OFXHEADER:100", "DATA:OFXSGML", "VERSION:102", "SECURITY:NONE", "ENCODING:USASCII",
              "CHARSET:1252", "COMPRESSION:NONE", "OLDFILEUID:NONE", "NEWFILEUID:NONE", ""})
            out.Line({line});
        const std::string now = platform::LocalTimeText("%Y%m%d%H%M%S");
        out.Line({"<OFX>"});
        out.Line({s_[1], "<SIGNONMSGSRSV1>"});
        out.Line({s_[2], "<SONRS>"});
        out.Line({s_[3], "<STATUS>"});
        out.Line({s_[4], "<CODE>0"});
        out.Line({s_[4], "<SEVERITY>INFO"});
        out.Line({s_[3], "</STATUS>"});
        out.Line({s_[3], "<DTSERVER>", now});
        out.Line({s_[3], "<LANGUAGE>ENG"});
        out.Line({s_[2], "</SONRS>"});
        out.Line({s_[1], "</SIGNONMSGSRSV1>"});
        out.Line({s_[1], "<BANKMSGSRSV1>"});
    }

    void Open(ExportOutput &out, const ExportStatement &s, const ExportRow &first) override
    {
        // Counted as stored, before its escaping lengthens it.
        const int64_t length = platform::Len(first.account);
        // Two limits apply: up to 22 characters pass silently, 23 to 34 are written whole with a
        // note, and from 35 the export is refused. An account of 27 characters is thus noted but
        // not cut.
        if (length > int64_t(kLongestAccount))
            throw platform::RuntimeException(
                messages::DoesNotFit(s.account, s.sequence, messages::kTheAccountNumber, s.account,
                                     "OFX (ACCTID)", int64_t(kLongestAccount)));
        if (length > int64_t(kAccountLength))
            ExportNotes::Note(NoteKind::LongAccount, s.account, s.sequence, {});
        // One currency per statement: a balance in another one cannot be written.
        RequireBalanceCurrencies(s, false, true);
        // Only the closing balance is compared, since Close writes that one and the opening
        // balance does not appear in this format. An empty closing currency passes.
        if (!s.closingCurrency.empty() && s.closingCurrency != s.currency)
            throw platform::RuntimeException(messages::BalanceInOtherCurrency(
                s.account, s.sequence, s.closingCurrency, s.currency, "OFX"));
        const std::string account = OFXText(first.account);
        out.Line({s_[2], "<STMTTRNRS>"});
        out.Line({s_[3], "<TRNUID>1"});
        out.Line({s_[3], "<STATUS>"});
        out.Line({s_[4], "<CODE>0"});
        out.Line({s_[4], "<SEVERITY>INFO"});
        out.Line({s_[3], "</STATUS>"});
        out.Line({s_[3], "<STMTRS>"});
        out.Line({s_[4], "<CURDEF>", OFXText(s.currency)});
        out.Line({s_[4], "<BANKACCTFROM>"});
        out.Line({s_[5], "<BANKID>BANK"});
        out.Line({s_[5], "<ACCTID>", account});
        out.Line({s_[5], "<ACCTTYPE>CHECKING"});
        out.Line({s_[4], "</BANKACCTFROM>"});
        out.Line({s_[4], "<BANKTRANLIST>"});
        // When the count is zero the start comes from the statement's first day instead of the
        // first row.
        out.Line({s_[5], "<DTSTART>", ofxDate(s.count ? first.bookingDate : s.firstDay)});
        // Close dates the ledger balance with the same day, so the balance belongs to the end of
        // this list.
        out.Line({s_[5], "<DTEND>", ofxDate(s.lastBookingDate)});
    }

    // Appends one whole transaction to the output's text. The date is needed twice, so it is made
    // once and kept as a view; the buffers behind it, plain and date_, must stay unchanged until
    // both copies are written.
    void Entry(ExportOutput &out, const ExportStatement &, const ExportRow &r,
               int64_t number) override
    {
        const bool credit = r.Credit();
        std::string &text = out.Text();
        char plain[14];
        std::string_view date;
        if (plainOfxDate(r.bookingDate, plain)) {
            date = std::string_view(plain, sizeof plain);
        } else {
            date_.clear();
            appendOfxDate(date_, r.bookingDate);
            date = date_;
        }
        text.append(credit ? openCredit_ : openDebit_).append(date);
        // For a debit the minus sign is the last character of the fixed piece, so the amount must
        // follow it directly and carry no sign itself.
        text.append(available_).append(date).append(credit ? amountCredit_ : amountDebit_);
        AppendCents(text, r.cents);
        // The entry number with at least five digits.
        char digits[32] = {'0', '0', '0', '0'};
        // The number is written after four zeros, so the start can move back over as many as
        // needed. For 42, length is 2 and padded 5: the text starts at 4 + 2 - 5 = 1 and reads
        // "00042". For 123456 both are 6, and it starts at 4 without zeros.
        const size_t length =
            size_t(std::to_chars(digits + 4, digits + sizeof digits, number).ptr - digits) - 4;
        const size_t padded = std::max<size_t>(length, 5);
        text.append(entryNumber_).append(digits + 4 + length - padded, padded);
        // An entry without a name gets no NAME field. The size counts bytes, and a UTF-8 character
        // takes at least one, so 32 bytes never hold more than 32 characters and need no cutting.
        // A longer name is cut before it is escaped, so no entity can be split.
        if (!r.partyName.empty()) {
            text.append(name_);
            if (r.partyName.size() <= kNameLength)
                AppendOFXText(text, r.partyName);
            else // composed first, so a letter with its mark that fits stays whole
                AppendOFXText(text,
                              CutToCharacters(ComposeMarks(RepairUTF8(r.partyName)), kNameLength));
        }
        // The memo needs both the remark and the other party's account; with either one empty the
        // field is left out.
        if (!r.ustrd.empty() && !r.partyIBAN.empty()) {
            memo_.clear();
            AppendOFXText(memo_, r.partyIBAN);
            memo_ += ' ';
            AppendOFXText(memo_, r.ustrd);
            // Windows-1252 is a byte a character; an entity is never cut.
            std::string_view memo = platform::TrimView(memo_);
            if (memo.size() > kMemoLength) {
                // Finds the last entity that begins within the first 255 bytes and cuts before it
                // if its semicolon falls outside. "&amp;" starting at 251 ends at 255, so the memo
                // is cut to 251 bytes; starting at 250 it ends at 254 and stays whole in the 255.
                // Without an ampersand the cut is at 255.
                const size_t amp = memo.rfind('&', kMemoLength - 1);
                const size_t semi = amp == std::string_view::npos ? amp : memo.find(';', amp);
                memo = memo.substr(
                    0, semi != std::string_view::npos && semi >= kMemoLength ? amp : kMemoLength);
            }
            text.append(memoTag_).append(memo);
        }
        // Brings its own line end, so the record is complete before Flow is called.
        text.append(close_);
        out.Flow();
    }

    void Close(ExportOutput &out, const ExportStatement &s) override
    {
        out.Line({s_[4], "</BANKTRANLIST>"});
        out.Line({s_[4], "<LEDGERBAL>"});
        out.Line({s_[5], "<BALAMT>", CentsText(s.ClosingCents())});
        out.Line({s_[5], "<DTASOF>", ofxDate(s.lastBookingDate)});
        out.Line({s_[4], "</LEDGERBAL>"});
        out.Line({s_[3], "</STMTRS>"});
        out.Line({s_[2], "</STMTTRNRS>"});
    }

    void Finish(ExportOutput &out) override
    {
        out.Line({s_[1], "</BANKMSGSRSV1>"});
        out.Line({"</OFX>"});
    }

  private:
    // Working buffers shared by the entries; Entry clears each one before filling it.
    std::string memo_, date_;
    // The index is the depth of indentation. The pieces below are built from these, so this array
    // must be declared before them.
    const std::string s_[7] = {sSpatie(0), sSpatie(1), sSpatie(2), sSpatie(3),
                               sSpatie(4), sSpatie(5), sSpatie(6)};
    // The fixed pieces of a transaction record, with their line ends and indentation.
    const std::string openCredit_ =
        s_[5] + "<STMTTRN>\r\n" + s_[6] + "<TRNTYPE>CREDIT\r\n" + s_[6] + "<DTPOSTED>";
    const std::string openDebit_ =
        s_[5] + "<STMTTRN>\r\n" + s_[6] + "<TRNTYPE>DEBIT\r\n" + s_[6] + "<DTPOSTED>";
    const std::string available_ = "\r\n" + s_[6] + "<DTAVAIL>";
    const std::string amountCredit_ = "\r\n" + s_[6] + "<TRNAMT>";
    const std::string amountDebit_ = "\r\n" + s_[6] + "<TRNAMT>-";
    const std::string entryNumber_ = "\r\n" + s_[6] + "<FITID>";
    const std::string name_ = "\r\n" + s_[6] + "<NAME>";
    const std::string memoTag_ = "\r\n" + s_[6] + "<MEMO>";
    const std::string close_ = "\r\n" + s_[5] + "</STMTTRN>\r\n";
};

} // namespace

void WriteOFX(const platform::FolderItem &target, const platform::FolderItem &database)
{
    OfxWriter writer(database);
    RunExport(database, target.Path(), writer);
}

} // namespace writers
