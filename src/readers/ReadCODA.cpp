// The CODA reader: Belgian coded statements, fixed-width records of 128
// characters. Record 1 and 8 give the opening and closing balance, record 2.1
// a movement completed by its 2.2, 2.3 and 3.1 records.
#include <cstdlib>
#include <optional>

#include "platform/db.h"
#include "platform/text.h"
#include "readers/ReaderFrame.h"
#include "statements/CAMTMT940.h"
#include "statements/CAMTMT940class.h"

namespace {

using readers::Lines;
using readers::ReaderFrame;

// Characters from a 0-based offset; only those that exist.
std::string Field(std::string_view line, int64_t offset, int64_t length)
{
    return platform::Mid(line, offset + 1, length);
}

std::string Trimmed(std::string_view line, int64_t offset, int64_t length)
{
    return platform::Trim(Field(line, offset, length));
}

bool RecordIs(std::string_view line, std::string_view code)
{
    return platform::StartsWith(line, code);
}

// DDMMYY, always in this century.
std::string CodaDate(const std::string &ddmmyy)
{
    return "20" + platform::Right(ddmmyy, 2) + "-" + platform::Mid(ddmmyy, 3, 2) + "-" +
           platform::Left(ddmmyy, 2);
}

// 15 digits of which 3 are decimals, read exactly.
int64_t CodaCents(const std::string &field)
{
    std::string digits;
    size_t i = field.find_first_not_of(" \t");
    if (i != std::string::npos && (field[i] == '+' || field[i] == '-'))
        ++i;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        digits += field[i];
    if (digits.empty())
        return 0;
    size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos)
        return 0;
    digits = digits.substr(lead);
    if (digits.size() > 18)
        digits = digits.substr(digits.size() - 18);
    int64_t milli = std::stoll(digits);
    return (milli + 5) / 10;
}

std::string CodaAmount(const std::string &field)
{
    return readers::CentsText(CodaCents(field));
}

const char *Side(const std::string &sign)
{
    return sign == "0" ? "CRDT" : "DBIT";
}

class CodaReader
{
  public:
    void Handle(ReaderFrame &f, const Lines &lines, size_t &i)
    {
        std::string_view line = lines[i];
        if (RecordIs(line, "0"))
            header(line);
        else if (RecordIs(line, "1"))
            oldBalance(f, line);
        else if (RecordIs(line, "21"))
            movement(f, lines, i);
        else if (RecordIs(line, "31"))
            information(f, line);
        else if (RecordIs(line, "8"))
            newBalance(f, line);
    }

  private:
    void header(std::string_view line)
    {
        creDtTm_ = CodaDate(Field(line, 5, 6));
        bic_ = Trimmed(line, 60, 11);
    }

    void oldBalance(ReaderFrame &f, std::string_view line)
    {
        endPending(f);
        stmtId_ = Trimmed(line, 2, 3);
        std::string account = Trimmed(line, 5, 37);
        ccy_ = account.empty() ? "EUR" : platform::Right(account, 3);
        iban_ = platform::Trim(platform::ReplaceAll(account, ccy_, ""));
        nm_ = Trimmed(line, 64, 26);
        f.AddAccount(iban_);
        insertBalance(f, "PRCD", line, 42, 125);
    }

    void newBalance(ReaderFrame &f, std::string_view line)
    {
        endPending(f);
        insertBalance(f, "CLBD", line, 41, 1);
    }

    // Both balance records hold sign, amount and date one after the other,
    // from the sign's offset on; their sequence numbers stand apart.
    void insertBalance(ReaderFrame &f, const char *tp, std::string_view line, size_t signAt,
                       size_t seqAt)
    {
        RowInserter &b = f.Balance();
        b.Clear();
        b.Set("StmtIBAN", iban_);
        b.Set("Tp", tp);
        b.Set("Dt", CodaDate(Field(line, signAt + 16, 6)));
        b.Set("Amt", CodaAmount(Field(line, signAt + 1, 15)));
        b.Set("CdtDbtInd", Side(Field(line, signAt, 1)));
        b.Set("StmtId", stmtId_);
        seqNb_ = Field(line, seqAt, 3);
        b.Set("StmtElctrncSeqNb", *seqNb_);
        b.Set("FileName", f.FileName());
        f.InsertBalance();
    }

    // A globalised total is followed by the movements it sums up: they carry
    // its sequence number and a lower globalisation level. Only those
    // details are kept, so the total does not count twice.
    static bool IsTotalWithDetails(const Lines &lines, size_t i)
    {
        std::string_view line = lines[i];
        const std::string level = Field(line, 124, 1);
        if (level.empty() || level < "1" || level > "9")
            return false;
        for (size_t k = i + 1; k < lines.size(); ++k) {
            std::string_view next = lines[k];
            if (RecordIs(next, "1") || RecordIs(next, "8") || RecordIs(next, "0"))
                return false;
            if (!RecordIs(next, "21"))
                continue;
            const std::string nextLevel = Field(next, 124, 1);
            return Field(next, 2, 4) == Field(line, 2, 4) && Field(next, 6, 4) != "0000" &&
                   nextLevel < level;
        }
        return false;
    }

    void movement(ReaderFrame &f, const Lines &lines, size_t &i)
    {
        endPending(f);
        lastRow_.reset();
        std::string_view line = lines[i];
        if (IsTotalWithDetails(lines, i)) {
            // The total's own continuation and information records go with it.
            while (i + 1 < lines.size() &&
                   (RecordIs(lines[i + 1], "22") || RecordIs(lines[i + 1], "23") ||
                    (RecordIs(lines[i + 1], "3"))))
                ++i;
            return;
        }
        f.StartEntry();
        RowInserter &e = f.Entry();
        e.Set("StmtId", stmtId_);
        e.Set("Nm", nm_);
        if (seqNb_)
            e.Set("StmtElctrncSeqNb", *seqNb_);
        e.Set("StmtIBAN", iban_);
        e.Set("StmtBIC", bic_);
        e.Set("StmtCcy", ccy_);
        e.Set("StmtCreDtTm", creDtTm_);
        const bool credit = Field(line, 31, 1) == "0";
        e.Set("CdtDbtInd", credit ? "CRDT" : "DBIT");
        e.Set("PartyType", credit ? "Dbtr" : "Cdtr");
        e.Set("Amt", CodaAmount(Field(line, 32, 15)));
        const std::string booked = CodaDate(Field(line, 115, 6));
        e.Set("BookgDt", booked);
        const std::string value = Field(line, 47, 6);
        e.Set("ValDt", value == "000000" ? booked : CodaDate(value));
        std::string text = Trimmed(line, 62, 53);
        if (i + 1 < lines.size() && RecordIs(lines[i + 1], "22")) {
            std::string_view next = lines[++i];
            text += Trimmed(next, 10, 53);
            e.Set("PartyBIC", Trimmed(next, 98, 11));
        }
        if (i + 1 < lines.size() && RecordIs(lines[i + 1], "23")) {
            std::string_view next = lines[++i];
            text += Trimmed(next, 82, 43);
            e.Set("PartyIBAN", platform::Trim(platform::ReplaceAll(Field(next, 10, 37), ccy_, "")));
            e.Set("PartyNm", Trimmed(next, 47, 35));
        }
        e.Set("Ustrd", text);
        if (i + 1 < lines.size() && RecordIs(lines[i + 1], "31"))
            pending_ = true; // the information record completes it
        else
            insert(f);
    }

    void information(ReaderFrame &f, std::string_view line)
    {
        const std::string text =
            Field(line, 39, 1) == "1" ? Field(line, 43, 69) : Field(line, 40, 72);
        if (pending_) {
            RowInserter &e = f.Entry();
            e.Set("Ustrd", platform::Trim(e.Get("Ustrd") + " " + text));
            insert(f);
        } else if (lastRow_) {
            // A further information record of the same movement extends the
            // stored row instead of storing the movement again.
            lastUstrd_ = platform::Trim(lastUstrd_ + " " + text);
            if (!update_)
                update_.emplace(
                    CAMTMT940::DBbf.Prepare("UPDATE Transactions SET Ustrd = ?1 WHERE rowid = ?2"));
            update_->Bind(1, std::string_view(lastUstrd_));
            update_->Bind(2, *lastRow_);
            update_->Execute();
        }
    }

    void insert(ReaderFrame &f)
    {
        pending_ = false;
        lastRow_ = f.InsertEntryRow();
        lastUstrd_ = f.Entry().Get("Ustrd");
    }

    // A movement whose information record never came is stored as it is.
    void endPending(ReaderFrame &f)
    {
        if (pending_)
            insert(f);
    }

  public:
    void Finish(ReaderFrame &f)
    {
        endPending(f);
        update_.reset();
    }

  private:
    std::string creDtTm_, bic_, stmtId_, ccy_, iban_, nm_;
    std::optional<std::string> seqNb_;
    bool pending_ = false;
    std::optional<int64_t> lastRow_;
    std::string lastUstrd_;
    std::optional<platform::Statement> update_;
};

} // namespace

void CAMTMT940class::ReadCODA()
{
    CodaReader coda;
    readers::RunLineReader(*this, [&coda](ReaderFrame &f, const Lines &lines, size_t &i) {
        coda.Handle(f, lines, i);
        if (i + 1 == lines.size())
            coda.Finish(f);
    });
}
