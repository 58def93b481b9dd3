// The CODA reader: Belgian coded statements, fixed-width records of 128
// characters. Record 1 and 8 give the opening and closing balance, record 2.1
// a movement completed by its 2.2, 2.3 and 3.1 records.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/db.h"
#include "platform/text.h"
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

// One record, its fields cut by character offsets. Nearly every record is
// ASCII, where characters are bytes and a field is a plain slice.
class Record
{
  public:
    explicit Record(std::string_view line) : line_(line), ascii_(platform::IsAscii(line)) {}

    std::string_view Line() const { return line_; }

    // Characters from a 0-based offset; only those that exist.
    std::string_view Field(size_t offset, size_t length) const
    {
        if (!ascii_)
            return platform::MidView(line_, int64_t(offset) + 1, int64_t(length));
        return offset < line_.size() ? line_.substr(offset, length) : std::string_view();
    }

    std::string_view Trimmed(size_t offset, size_t length) const
    {
        return platform::TrimView(Field(offset, length));
    }

  private:
    std::string_view line_;
    bool ascii_;
};

bool RecordIs(std::string_view line, std::string_view code)
{
    return line.starts_with(code);
}

// DDMMYY, always in this century.
std::string CodaDate(std::string_view ddmmyy)
{
    if (ddmmyy.size() == 6 && platform::IsAscii(ddmmyy)) {
        const char d[] = {'2',       '0',       ddmmyy[4], ddmmyy[5], '-',
                          ddmmyy[2], ddmmyy[3], '-',       ddmmyy[0], ddmmyy[1]};
        return std::string(d, sizeof d);
    }
    return "20" + platform::Right(ddmmyy, 2) + "-" + platform::Mid(ddmmyy, 3, 2) + "-" +
           platform::Left(ddmmyy, 2);
}

// Where a field stands in its record, for a message: 1-based positions.
std::string Positions(size_t offset, size_t length)
{
    return "positie " + std::to_string(offset + 1) + " tot " + std::to_string(offset + length);
}

// 15 digits of which 3 are decimals, read exactly. A field that holds
// anything else is no amount: the file is refused (line is 1-based).
std::string CodaAmount(const Record &r, size_t offset, size_t line)
{
    const std::string_view field = r.Field(offset, 15);
    const std::string_view digits = platform::TrimView(field);
    bool ok = !digits.empty();
    for (char c : digits)
        ok = ok && c >= '0' && c <= '9';
    if (!ok)
        throw readers::BadAmount(field, int64_t(line), Positions(offset, 15));
    int64_t milli = 0;
    for (char c : digits)
        milli = milli * 10 + (c - '0');
    return Money::AbsoluteText((milli + 5) / 10);
}

// A DDMMYY field that must hold a day that exists.
std::string CodaDay(const Record &r, size_t offset, size_t line)
{
    const std::string_view field = r.Field(offset, 6);
    std::string date = CodaDate(field);
    // The positions are a message's only: made when the day is refused.
    if (!readers::IsDateText(date))
        readers::CheckedDate(date, field, int64_t(line), Positions(offset, 6));
    return date;
}

// The counter-party's account field: the account and its currency, in the
// field's last three places or after blanks right after the account. The
// account alone is kept: a currency after blanks is left out whatever it is,
// and the statement's currency wherever it stands, also where the bank glued
// it to the account.
std::string CounterAccount(const Record &r, std::string_view statementCurrency)
{
    std::string_view field = r.Trimmed(10, 37);
    const size_t blank = field.find_last_of(" \t");
    if (blank != std::string_view::npos) {
        const std::string_view last = field.substr(blank + 1);
        if (last.size() == 3 &&
            std::all_of(last.begin(), last.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            field = platform::TrimView(field.substr(0, blank));
    }
    if (statementCurrency.empty() || field.find(statementCurrency) == std::string_view::npos)
        return std::string(field);
    return platform::Trim(platform::ReplaceAll(field, statementCurrency, ""));
}

// The sign field: 0 for a credit, 1 for a debit; any other refuses the file.
const char *Side(const Record &r, size_t offset, size_t line)
{
    const std::string_view sign = r.Field(offset, 1);
    if (sign != "0" && sign != "1")
        throw readers::BadMark(sign, std::string("0 ") + ReaderMessages::kOr + " 1", int64_t(line),
                               Positions(offset, 1));
    return sign == "0" ? "CRDT" : "DBIT";
}

class CodaReader
{
  public:
    void Handle(ReaderFrame &f, const Lines &lines, size_t &i)
    {
        std::string_view line = lines[i];
        line_ = i + 1;
        if (RecordIs(line, "0"))
            header(Record(line));
        else if (RecordIs(line, "1"))
            oldBalance(f, Record(line));
        else if (RecordIs(line, "21"))
            movement(f, lines, i);
        else if (RecordIs(line, "31"))
            information(f, Record(line));
        else if (RecordIs(line, "8"))
            newBalance(f, Record(line));
    }

  private:
    void header(const Record &r)
    {
        // The file's creation date is no booking: one that is no day is left out.
        creDtTm_ = CodaDate(r.Field(5, 6));
        if (!readers::IsDateText(creDtTm_))
            creDtTm_.clear();
        bic_ = r.Trimmed(60, 11);
    }

    void oldBalance(ReaderFrame &f, const Record &r)
    {
        endPending(f);
        stmtId_ = r.Trimmed(2, 3);
        if (r.Field(1, 1) == "0") {
            // A Belgian account number: twelve digits, a blank, the currency.
            iban_ = r.Trimmed(5, 12);
            ccy_ = readers::CheckedCurrency(r.Field(18, 3), int64_t(line_), Positions(18, 3));
            if (ccy_.empty())
                ccy_ = "EUR";
        } else {
            std::string account(r.Trimmed(5, 37));
            const std::string written = account.empty() ? "EUR" : platform::Right(account, 3);
            ccy_ = readers::CheckedCurrency(written, int64_t(line_), Positions(5, 37));
            iban_ = platform::Trim(platform::ReplaceAll(account, written, ""));
        }
        nm_ = r.Trimmed(64, 26);
        f.AddAccount(iban_);
        insertBalance(f, "PRCD", r, 42, 125);
    }

    void newBalance(ReaderFrame &f, const Record &r)
    {
        endPending(f);
        insertBalance(f, "CLBD", r, 41, 1);
    }

    // Both balance records hold sign, amount and date one after the other,
    // from the sign's offset on; their sequence numbers stand apart.
    void insertBalance(ReaderFrame &f, const char *tp, const Record &r, size_t signAt, size_t seqAt)
    {
        StatementRow &b = f.Balance();
        b.Clear();
        b.Set(Col::StmtIBAN, iban_);
        b.Set(Col::Tp, tp);
        b.Set(Col::Dt, CodaDay(r, signAt + 16, line_));
        b.Set(Col::Amt, CodaAmount(r, signAt + 1, line_));
        b.Set(Col::CdtDbtInd, Side(r, signAt, line_));
        // The old balance's currency, as the movements carry it: a statement
        // without movements has no other.
        if (!ccy_.empty())
            b.Set(Col::Ccy, ccy_);
        b.Set(Col::StmtId, stmtId_);
        seqNb_ = r.Field(seqAt, 3);
        b.Set(Col::StmtElctrncSeqNb, *seqNb_);
        b.Set(Col::FileName, f.FileName());
        f.InsertBalance();
    }

    // A globalised total is followed by the movements it sums up: they carry
    // its sequence number and a detail number of their own. Only those details
    // are kept, so the total does not count twice. Banks mark the details
    // with a lower globalisation code or with the total's own; a total is the
    // sequence's record 0000, or a sub-total whose details have a lower code.
    static bool IsTotalWithDetails(const Lines &lines, size_t i)
    {
        const Record line(lines[i]);
        const std::string_view level = line.Field(124, 1);
        if (level.empty() || level < "1" || level > "9")
            return false;
        for (size_t k = i + 1; k < lines.size(); ++k) {
            std::string_view next = lines[k];
            if (RecordIs(next, "1") || RecordIs(next, "8") || RecordIs(next, "0"))
                return false;
            if (!RecordIs(next, "21"))
                continue;
            const Record detail(next);
            if (detail.Field(2, 4) != line.Field(2, 4) || detail.Field(6, 4) == "0000")
                return false;
            return line.Field(6, 4) == "0000" || detail.Field(124, 1) < level;
        }
        return false;
    }

    void movement(ReaderFrame &f, const Lines &lines, size_t &i)
    {
        endPending(f);
        lastRow_.reset();
        if (IsTotalWithDetails(lines, i)) {
            // The total's own continuation and information records go with it.
            while (i + 1 < lines.size() &&
                   (RecordIs(lines[i + 1], "22") || RecordIs(lines[i + 1], "23") ||
                    (RecordIs(lines[i + 1], "3"))))
                ++i;
            return;
        }
        const Record r(lines[i]);
        f.StartEntry();
        StatementRow &e = f.Entry();
        e.Set(Col::StmtId, stmtId_);
        e.Set(Col::Nm, nm_);
        if (seqNb_)
            e.Set(Col::StmtElctrncSeqNb, *seqNb_);
        e.Set(Col::StmtIBAN, iban_);
        e.Set(Col::StmtBIC, bic_);
        e.Set(Col::StmtCcy, ccy_);
        e.Set(Col::StmtCreDtTm, creDtTm_);
        e.Set(Col::Amt, CodaAmount(r, 32, line_));
        const std::string_view side = Side(r, 31, line_);
        const bool credit = side == std::string_view("CRDT");
        e.Set(Col::CdtDbtInd, side);
        e.Set(Col::PartyType, credit ? "Dbtr" : "Cdtr");
        const std::string booked = CodaDay(r, 115, line_);
        e.Set(Col::BookgDt, booked);
        e.Set(Col::ValDt, r.Field(47, 6) == "000000" ? booked : CodaDay(r, 47, line_));
        text_.assign(r.Trimmed(62, 53));
        if (i + 1 < lines.size() && RecordIs(lines[i + 1], "22")) {
            const Record next(lines[++i]);
            text_ += next.Trimmed(10, 53);
            e.Set(Col::PartyBIC, next.Trimmed(98, 11));
        }
        if (i + 1 < lines.size() && RecordIs(lines[i + 1], "23")) {
            const Record next(lines[++i]);
            text_ += next.Trimmed(82, 43);
            e.Set(Col::PartyIBAN, CounterAccount(next, ccy_));
            e.Set(Col::PartyNm, next.Trimmed(47, 35));
        }
        e.Set(Col::Ustrd, text_);
        if (i + 1 < lines.size() && RecordIs(lines[i + 1], "31"))
            pending_ = true; // the information record completes it
        else
            insert(f);
    }

    void information(ReaderFrame &f, const Record &r)
    {
        const std::string_view text = r.Field(39, 1) == "1" ? r.Field(43, 69) : r.Field(40, 72);
        if (pending_) {
            StatementRow &e = f.Entry();
            text_.assign(e.Text(Col::Ustrd));
            text_ += ' ';
            text_ += text;
            e.Set(Col::Ustrd, platform::TrimView(text_));
            insert(f);
        } else if (lastRow_) {
            // A further information record of the same movement extends the
            // stored row instead of storing the movement again.
            text_.assign(lastUstrd_);
            text_ += ' ';
            text_ += text;
            lastUstrd_.assign(platform::TrimView(text_));
            f.UpdateRows("UPDATE Transactions SET Ustrd = ?1 WHERE rowid = ?2", lastUstrd_,
                         *lastRow_);
        }
    }

    void insert(ReaderFrame &f)
    {
        pending_ = false;
        lastRow_ = f.InsertEntryRow();
        lastUstrd_.assign(f.Entry().Text(Col::Ustrd));
    }

    // A movement whose information record never came is stored as it is.
    void endPending(ReaderFrame &f)
    {
        if (pending_)
            insert(f);
    }

  public:
    void Finish(ReaderFrame &f) { endPending(f); }

  private:
    std::string creDtTm_, bic_, stmtId_, ccy_, iban_, nm_;
    size_t line_ = 0; // 1-based line of the record being handled
    std::optional<std::string> seqNb_;
    bool pending_ = false;
    std::optional<int64_t> lastRow_;
    std::string lastUstrd_;
    std::string text_; // the movement's text as it is put together
};

} // namespace

void readers::ReadCODAWith(LineRunner run, const platform::FolderItem &file,
                           const platform::FolderItem &database)
{
    CodaReader coda;
    run(file, database,
        [&coda](ReaderFrame &f, const Lines &lines, size_t &i) {
            coda.Handle(f, lines, i);
            if (i + 1 == lines.size())
                coda.Finish(f);
        },
        {});
}

void readers::ReadCODA(const platform::FolderItem &file, const platform::FolderItem &database)
{
    ReadCODAWith(LineRunnerFor(file), file, database);
}
