// The OFX 1.0 reader: bank statement responses in SGML form. Elements are
// recognised by the tag that starts them, whether the file puts one element
// on a line or several; each ledger balance gives a closing balance and the
// opening balance computed back from the statement's transactions.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/db.h"
#include "platform/text.h"
#include "readers/OfxAmounts.h"
#include "readers/ReaderFrame.h"
#include "readers/ReaderMessages.h"
#include "readers/Readers.h"
#include "readers/ValueForms.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"

namespace {

using readers::Lines;
using readers::ReaderFrame;
using Col = StatementSchema::Col;

// The encoding the OFX header declares, "" when it names none we know.
std::string DeclaredEncoding(std::string_view head)
{
    head = head.substr(0, std::min<size_t>(head.size(), 1024));
    head = head.substr(0, std::min(head.size(), head.find('<')));
    std::string encoding, charset;
    for (std::string_view line : readers::SplitLines(head)) {
        std::string l = platform::Uppercase(platform::Trim(line));
        if (platform::StartsWith(l, "ENCODING:"))
            encoding = platform::Trim(l.substr(9));
        else if (platform::StartsWith(l, "CHARSET:"))
            charset = platform::Trim(l.substr(8));
    }
    if (encoding == "UTF-8" || encoding == "UTF8")
        return "UTF-8";
    if (charset == "1252" || charset == "WINDOWS-1252")
        return "windows-1252";
    if (charset == "ISO-8859-1" || charset == "8859-1" || charset == "LATIN-1")
        return "ISO-8859-1";
    return {};
}

// Character references of SGML values. A value without any is given back as
// it stands; a decoded one is written to out.
std::string_view DecodeEntities(std::string_view s, std::string &out)
{
    if (s.find('&') == std::string_view::npos)
        return s;
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i);
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        std::string_view name = s.substr(i + 1, semi - i - 1);
        uint32_t cp = 0;
        if (name == "amp")
            cp = '&';
        else if (name == "lt")
            cp = '<';
        else if (name == "gt")
            cp = '>';
        else if (name == "quot")
            cp = '"';
        else if (name == "apos")
            cp = '\'';
        else if (name == "nbsp")
            cp = 0xA0;
        else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits(name.substr(hex ? 2 : 1));
            char *end = nullptr;
            unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (!digits.empty() && end && *end == '\0' && v > 0 && v <= 0x10FFFF)
                cp = uint32_t(v);
        }
        if (cp == 0) {
            out += s[i];
            continue;
        }
        platform::AppendUTF8(out, cp);
        i = semi;
    }
    return out;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of a tag line up to a closing tag, trimmed.
std::string_view BareValue(std::string_view line, size_t at)
{
    std::string_view v = at < line.size() ? line.substr(at) : std::string_view();
    return platform::TrimView(v.substr(0, v.find('<')));
}

// YYYYMMDD at an offset of the line, as date text; "" when those are not
// eight digits of a day that exists.
std::string OfxDate(std::string_view line, size_t at)
{
    if (at + 8 > line.size())
        return {};
    const std::string_view d = line.substr(at, 8);
    for (char c : d)
        if (!IsDigit(c))
            return {};
    std::string date{d[0], d[1], d[2], d[3], '-', d[4], d[5], '-', d[6], d[7]};
    return readers::IsDateText(date) ? date : std::string();
}

std::string Digits(std::string_view line, size_t at)
{
    std::string_view d = at < line.size() ? line.substr(at, 2) : "";
    if (d.size() != 2 || !IsDigit(d[0]) || !IsDigit(d[1]))
        return "00";
    return std::string(d);
}

int64_t Cents(std::string_view value)
{
    int64_t cents = 0;
    return Money::ParseCents(value, cents) ? cents : 0;
}

class OfxReader
{
  public:
    void Handle(ReaderFrame &f, const Lines &lines, size_t index)
    {
        const std::string_view raw = lines[index];
        lines_ = &lines;
        index_ = index;
        // Views of the line: a value is copied once, into its row.
        const std::string_view line = platform::TrimView(raw);
        auto is = [line](std::string_view tag) { return platform::StartsWithCI(line, tag); };
        auto value = [this, line](std::string_view tag) {
            return DecodeEntities(line.substr(tag.size()), decoded_);
        };
        switch (phase_) {
        case 1:
            if (is("<DTSERVER>")) {
                // The server's clock is no booking: a date that is no day is left out.
                const std::string date = OfxDate(line, 10);
                creDtTm_ = date.empty() ? std::string()
                                        : date + " " + Digits(line, 18) + ":" + Digits(line, 20) +
                                              ":" + Digits(line, 22);
            } else if (is("<STMTTRNRS>"))
                phase_ = 2;
            break;
        case 2:
            if (is("<TRNUID>"))
                stmtId_ = platform::TrimView(value("<TRNUID>"));
            else if (is("<STMTRS>")) {
                ++statements_;
                seqNb_ = readers::DecimalText(statements_);
                sum_ = 0;
                first_.clear();
                last_.clear();
                listStart_.clear();
                listEnd_.clear();
                firstWithoutCurrency_.reset();
                phase_ = 3;
            }
            break;
        case 3:
            if (is("<CURDEF>"))
                ccy_ = checkedCurrency(line, 8);
            else if (is("<DTSTART>"))
                listStart_ = OfxDate(line, 9);
            else if (is("<DTEND>"))
                listEnd_ = OfxDate(line, 7);
            else if (is("<ACCTID>")) {
                iban_ = platform::TrimView(value("<ACCTID>"));
                f.AddAccount(iban_);
            } else if (is("<STMTTRN>")) {
                inCurrency_ = false;
                inOrigCurrency_ = false;
                f.StartEntry();
                StatementRow &e = f.Entry();
                e.Set(Col::StmtId, stmtId_);
                e.Set(Col::Nm, "");
                e.Set(Col::StmtElctrncSeqNb, seqNb_);
                e.Set(Col::StmtIBAN, iban_);
                e.Set(Col::StmtBIC, "");
                e.Set(Col::StmtCcy, ccy_);
                e.Set(Col::StmtCreDtTm, creDtTm_);
                phase_ = 4;
            } else if (is("<LEDGERBAL>")) {
                asOf_.clear();
                StatementRow &b = f.Balance();
                b.Clear();
                b.Set(Col::StmtIBAN, iban_);
                b.Set(Col::Tp, "CLBD");
                phase_ = 5;
            } else if (is("</STMTRS>"))
                phase_ = 2;
            break;
        case 4:
            transaction(f, line, is, value);
            break;
        case 5:
            if (is("<BALAMT>"))
                balances(f, line);
            else if (is("<DTASOF>"))
                asOf_ = OfxDate(line, 8);
            else if (is("</LEDGERBAL>"))
                phase_ = 3;
            break;
        }
    }

  private:
    int64_t fileLine() const { return int64_t(lines_->FileLine(index_)); }

    // The date of a DTPOSTED or DTUSER line; the file is refused when it is no day.
    std::string checkedDate(std::string_view line, size_t at)
    {
        std::string date = OfxDate(line, at);
        if (date.empty())
            throw readers::BadDate(BareValue(line, at), fileLine(), line.substr(0, at));
        return date;
    }

    // The cents of a TRNAMT or BALAMT line; the file is refused when it is no
    // amount or one past what the amount column holds.
    int64_t checkedCents(std::string_view line, size_t at)
    {
        const std::string_view v = BareValue(line, at);
        if (const std::optional<int64_t> quick = readers::QuickOfxCents(v))
            return *quick;
        if (!readers::IsOfxAmount(v))
            throw readers::BadAmount(v, fileLine(), line.substr(0, at));
        const int64_t cents = Cents(v);
        readers::CheckFitsAmountColumn(Money::AbsoluteText(cents), v, fileLine(),
                                       line.substr(0, at));
        return cents;
    }

    std::string checkedCurrency(std::string_view line, size_t at)
    {
        return readers::CheckedCurrency(BareValue(line, at), fileLine(), line.substr(0, at));
    }

    template <class Is, class Value>
    void transaction(ReaderFrame &f, std::string_view line, Is is, Value value)
    {
        StatementRow &e = f.Entry();
        if (is("<DTPOSTED>")) {
            const std::string date = checkedDate(line, 10);
            e.Set(Col::BookgDt, date);
            e.Set(Col::ValDt, date);
            if (first_.empty() || first_ > date)
                first_ = date;
            if (last_.empty() || last_ < date)
                last_ = date;
        } else if (is("<DTUSER>")) {
            e.Set(Col::ValDt, checkedDate(line, 8));
        } else if (is("<TRNAMT>")) {
            const int64_t cents = checkedCents(line, 8);
            const std::string_view v = BareValue(line, 8);
            const bool debit = !v.empty() && v[0] == '-';
            e.Set(Col::CdtDbtInd, debit ? "DBIT" : "CRDT");
            e.Set(Col::PartyType, debit ? "Cdtr" : "Dbtr");
            e.Set(Col::Amt, Money::AbsoluteText(cents));
            sum_ += cents;
        } else if (is("<FITID>")) {
            e.Set(Col::NtryRef, value("<FITID>"));
        } else if (is("<NAME>")) {
            e.Set(Col::PartyNm, value("<NAME>"));
        } else if (is("<MEMO>")) {
            e.Set(Col::Ustrd, value("<MEMO>"));
        } else if (is("<CURRENCY>")) {
            inCurrency_ = true;
        } else if (is("</CURRENCY>")) {
            inCurrency_ = false;
        } else if (is("<ORIGCURRENCY>")) {
            inCurrency_ = false;
            inOrigCurrency_ = true;
        } else if (is("</ORIGCURRENCY>")) {
            inOrigCurrency_ = false;
        } else if (is("<CURSYM>") && inCurrency_) {
            statementCurrency(f, checkedCurrency(line, 8));
        } else if (is("<CURSYM>") && inOrigCurrency_) {
            // Not stored, but checked as the others are: a file whose currency is
            // no code is not read on a guess.
            checkedCurrency(line, 8);
        } else if (is("</STMTTRN>")) {
            const int64_t row = f.InsertEntryRow();
            if (ccy_.empty() && !firstWithoutCurrency_)
                firstWithoutCurrency_ = row;
            phase_ = 3;
        }
    }

    // An empty CURDEF: the currency a transaction is in (its CURRENCY
    // aggregate) becomes the statement's, also for its rows stored before.
    void statementCurrency(ReaderFrame &f, std::string_view currency)
    {
        if (!ccy_.empty() || currency.empty())
            return;
        ccy_ = currency;
        f.Entry().Set(Col::StmtCcy, ccy_);
        if (!firstWithoutCurrency_)
            return;
        // The file's rows go in one after the other: the statement's are those
        // from its first on.
        f.UpdateRows("UPDATE Transactions SET StmtCcy = ?1 WHERE rowid >= ?2 AND StmtCcy = ''",
                     ccy_, *firstWithoutCurrency_);
        firstWithoutCurrency_.reset();
    }

    void balances(ReaderFrame &f, std::string_view line)
    {
        // An empty balance, as a bank writes it, is no balance; the
        // statement's entries stand without one.
        if (BareValue(line, 8).empty())
            return;
        const int64_t closing = checkedCents(line, 8);
        const std::string_view v = BareValue(line, 8);
        StatementRow &b = f.Balance();
        b.Set(Col::CdtDbtInd, !v.empty() && v[0] == '-' ? "DBIT" : "CRDT");
        b.Set(Col::Amt, Money::AbsoluteText(closing));
        // A statement without transactions has no other currency.
        if (!ccy_.empty())
            b.Set(Col::Ccy, ccy_);
        // Without transactions the balances stand at the list's own days,
        // and without those at the day the bank gives the balance for.
        const bool quiet = first_.empty() && last_.empty();
        std::string closingDay = quiet ? listEnd_ : last_;
        std::string openingDay = quiet ? listStart_ : first_;
        if (closingDay.empty() || openingDay.empty()) {
            const std::string asOf = balanceDay();
            if (closingDay.empty())
                closingDay = asOf;
            if (openingDay.empty())
                openingDay = asOf;
        }
        b.Set(Col::Dt, closingDay);
        b.Set(Col::StmtId, stmtId_);
        b.Set(Col::StmtElctrncSeqNb, seqNb_);
        b.Set(Col::FileName, f.FileName());
        f.InsertBalance();
        // The opening balance is the closing one less the statement's movements.
        const int64_t opening = closing - sum_;
        readers::CheckFitsAmountColumn(Money::AbsoluteText(opening), Money::SignedText(opening),
                                       fileLine(), ReaderMessages::kComputedOpening);
        sum_ = opening;
        b.Set(Col::CdtDbtInd, opening < 0 ? "DBIT" : "CRDT");
        b.Set(Col::Tp, "PRCD");
        b.Set(Col::Amt, Money::AbsoluteText(opening));
        b.Set(Col::Dt, openingDay);
        f.InsertBalance();
    }

    // The DTASOF of the ledger balance being read: before its BALAMT, or
    // after it within the aggregate; "" when it has none that is a day.
    std::string balanceDay() const
    {
        if (!asOf_.empty())
            return asOf_;
        // The aggregate holds a few elements: its end is never far.
        for (size_t k = index_ + 1; k < lines_->size() && k <= index_ + 16; ++k) {
            const std::string_view l = platform::TrimView((*lines_)[k]);
            if (platform::StartsWithCI(l, "<DTASOF>"))
                return OfxDate(l, 8);
            if (platform::StartsWithCI(l, "</LEDGERBAL>") ||
                platform::StartsWithCI(l, "<BALAMT>") || platform::StartsWithCI(l, "</STMTRS>"))
                break;
        }
        return {};
    }

    const Lines *lines_ = nullptr;
    size_t index_ = 0;
    bool inCurrency_ = false;
    bool inOrigCurrency_ = false;
    // The statement's first row stored before its currency was known.
    std::optional<int64_t> firstWithoutCurrency_;
    int phase_ = 1;
    std::string creDtTm_, stmtId_, ccy_, iban_, first_, last_;
    std::string listStart_, listEnd_; // DTSTART and DTEND of the transaction list
    std::string asOf_;                // DTASOF of the ledger balance, when before its BALAMT
    std::string seqNb_ = "0";
    std::string decoded_; // a value with character references, decoded
    int64_t statements_ = 0;
    int64_t sum_ = 0; // signed cents of the statement's transactions
};

} // namespace

void readers::ReadOFX10With(LineRunner run, const platform::FolderItem &file,
                            const platform::FolderItem &database)
{
    OfxReader ofx;
    // One element per line: every "<" starts a new line, so a file written on
    // a single line reads like one written element by element.
    readers::LineOptions options;
    options.form = readers::LineForm::Tags;
    options.declaredEncoding = DeclaredEncoding;
    run(
        file, database,
        [&ofx](ReaderFrame &f, const Lines &lines, size_t &i) { ofx.Handle(f, lines, i); },
        options);
}

void readers::ReadOFX10(const platform::FolderItem &file, const platform::FolderItem &database)
{
    ReadOFX10With(LineRunnerFor(file), file, database);
}
