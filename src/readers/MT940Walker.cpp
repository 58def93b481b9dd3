/*
 * Turns the lines of an MT940 bank statement into balance and entry rows and hands them to a sink
 * as they are completed. A state machine remembers between steps where in a statement it stands:
 * account, number, opening balance, entries, closing balance, in that order. What the first fields
 * yield is kept and copied into the later rows. An entry is read in one step together with its
 * continuation line and description lines, so a step can use up several lines. A file that ends
 * too early stops the walk with an error text, while a bad value leaves as an exception to the
 * caller.
 */
#include "readers/MT940Walker.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/text.h"
#include "readers/MT940Conversions.h"
#include "readers/MT940InfoForms.h"
#include "readers/MT940StatementLine.h"
#include "readers/MT940Text.h"
#include "readers/ReaderMessages.h"
#include "readers/ValueForms.h"

using namespace platform;
using Col = StatementSchema::Col;
using MT940Conversions::sConvAmntMT940;
using MT940Conversions::sConvDatumMT940;

namespace {

const char *const kEol = "\n";

// The file ended where the walk needed one more line.
struct UnexpectedEnd : std::runtime_error
{
    UnexpectedEnd() : std::runtime_error("unexpected end of file") {}
};

// The part of a statement the walk waits for next. A line that does not fit the current state is
// passed over, except a ":61:" outside Entries, which is refused.
enum class State { Header = 1, Number, Opening, Entries, Closing };

class Walker
{
  public:
    // The lines, the file name and the sink are held by reference, so they must outlive the
    // walker.
    Walker(const readers::Lines &lines, const std::string &fileName, MT940Sink &sink)
        : lines_(lines), fileName_(fileName), sink_(sink)
    {}

    // The index goes in as the line to handle and comes out as the last line used; the caller adds
    // one. An entry at index 10 with a continuation line and three description lines comes back as
    // 14.
    bool step(size_t &index)
    {
        index_ = index;
        try {
            // The dialect is found at index 0 and kept for later steps, so a walk has to begin
            // there; started elsewhere it would run as Unknown.
            if (index_ == 0) {
                std::optional<MT940Dialect> d = DetectMT940Dialect(lines_);
                if (!d)
                    throw UnexpectedEnd();
                dialect_ = *d;
            }
            handleLine();
        } catch (const UnexpectedEnd &) {
            // Built while index_ still stands where the walk ran out, since the message names that
            // line. Setting the index to the line count then also ends a loop that counts on it.
            errorText_ = errorText();
            index = lines_.size();
            return false;
        }
        index = index_;
        return true;
    }

    MT940Dialect dialect() const { return dialect_; }
    const std::string &failure() const { return errorText_; }

  private:
    std::string_view line() const { return lines_[index_]; }
    int64_t lineNumber() const { return int64_t(index_) + 1; }
    // Looking past the last line is what raises UnexpectedEnd, so each caller of this method needs
    // one more line in the file.
    std::string_view next() const
    {
        if (index_ + 1 >= lines_.size())
            throw UnexpectedEnd();
        return lines_[index_ + 1];
    }
    static bool tagIs(std::string_view text, std::string_view tag)
    {
        return platform::StartsWithCI(text, tag);
    }
    // Both the final (F) and the intermediate (M) closing balance end a statement.
    static bool closesStatement(std::string_view text)
    {
        return tagIs(text, ":62F") || tagIs(text, ":62M");
    }
    // The end of a message: "-}", alone or before its trailer block.
    static bool endsMessage(std::string_view text)
    {
        return platform::TrimView(text) == "-}" || text.starts_with("-}{");
    }
    // A new message or a new statement at line i: a ":20:" field, or a block
    // ("{1:", "{4:", ...) that follows the end of a message or leads to a
    // ":20:". A brace in a text is neither: "{4:" at the start of a folded
    // ":86:" line stays text.
    bool startsStatement(size_t i) const
    {
        if (i >= lines_.size())
            return false;
        const std::string_view text = lines_[i];
        if (tagIs(text, ":20:"))
            return true;
        if (!text.starts_with("{"))
            return false;
        if (i > 0 && endsMessage(lines_[i - 1]))
            return true;
        // The blocks of a message's header stand on a line or a few.
        for (size_t k = i; k < lines_.size() && k < i + 4; ++k) {
            const std::string_view l = lines_[k];
            if (tagIs(l, ":20:") || l.find("{4::20:") != std::string_view::npos)
                return true;
            if (!l.starts_with("{"))
                return false;
        }
        return false;
    }
    // Reads lines_[i] without a range check; the caller must know that the line exists.
    bool endsEntry(size_t i) const
    {
        const std::string_view text = lines_[i];
        return tagIs(text, ":61:") || closesStatement(text) || endsMessage(text) ||
               startsStatement(i);
    }
    // A ":61:" met where no statement is open: its account and balances are
    // not known, and skipping it would lose the booking without a word.
    void entryOutsideStatement(std::string_view l) const
    {
        if (tagIs(l, ":61:"))
            throw readers::ValueError(ReaderMessages::kEntryOutsideStatement +
                                      std::to_string(index_ + 1) + " (" +
                                      platform::ShownText(l, 200) + ").");
    }

    void handleLine()
    {
        std::string_view l = line();
        if (state_ != State::Entries)
            entryOutsideStatement(l);
        switch (state_) {
        case State::Header:
            if (tagIs(l, ":25:")) {
                // Once the account is read the state moves on and a ":20:" is no longer looked at,
                // so the creation date must come before ":25:".
                account_ = Trim(Mid(l, 5));
                if (dialect_ == MT940Dialect::Triodos)
                    account_ = MT940RemoveFirst(account_, "TRIODOSBANK/");
                state_ = State::Number;
            }
            if (tagIs(l, ":20:")) {
                // In ":20:P210315000001" the six characters from position 6 are "210315", the
                // letter after the tag being skipped. Rabobank's date is the last six characters
                // of the line instead; other dialects leave the creation date empty.
                if (dialect_ == MT940Dialect::Ing)
                    creationDate_ = sConvDatumMT940(Mid(l, 6, 6), "");
                else if (dialect_ == MT940Dialect::Rabobank)
                    creationDate_ = sConvDatumMT940(Right(l, 6), "");
                // The date comes out of a reference: one that holds none
                // gives no date, and the file is read on.
                if (!readers::IsDateText(creationDate_))
                    creationDate_.clear();
            }
            break;
        case State::Number:
            if (tagIs(l, ":28:")) {
                number_ = Trim(Mid(l, 5));
                state_ = State::Opening;
            } else if (tagIs(l, ":28C")) {
                number_ = Trim(Mid(l, 6));
                state_ = State::Opening;
            }
            break;
        case State::Opening:
            if (tagIs(l, ":60F") || tagIs(l, ":60M")) {
                // The currency must be known before the account is cleaned of it, and the account
                // before the sink is told of it and the balance row takes it.
                currency_ = readers::CheckedCurrency(Mid(l, 13, 3), lineNumber(), l);
                // The account may carry the currency; what stays is trimmed
                // so that "NL.. EUR" gives the bare account.
                account_ = Trim(MT940RemoveFirst(account_, currency_));
                sink_.AccountMet(account_);
                insertBalance("PRCD");
                state_ = State::Entries;
                // A statement without entries closes right after its opening.
                lookAhead();
            }
            break;
        case State::Entries:
            // A statement cut off before its closing balance ends here.
            if (endsMessage(l)) {
                state_ = State::Header;
                return;
            }
            if (startsStatement(index_)) {
                // The line that opens the new statement may be the ":20:" with its creation date,
                // so it is handled again as a header line. The state is Header by then, so the
                // call does not repeat itself.
                state_ = State::Header;
                handleLine();
                return;
            }
            if (tagIs(l, ":61:"))
                entry();
            // After an entry, index_ stands on its last line, so this looks at the first line
            // behind it.
            lookAhead();
            break;
        case State::Closing:
            if (closesStatement(l)) {
                insertBalance("CLBD");
                state_ = State::Header;
            }
            break;
        }
    }

    // Switches to Closing one line early, so that the next step meets the closing balance in the
    // state that books it.
    void lookAhead()
    {
        if (closesStatement(next()))
            state_ = State::Closing;
    }

    // Opening and closing balances share one layout: ":60F:C210315EUR1234,56" has its mark at
    // position 6, the date at 7, the currency at 13 and the amount from 16 to the end.
    void insertBalance(const char *type)
    {
        std::string_view l = line();
        StatementRow &b = balance_;
        b.Clear();
        b[Col::StmtIBAN] = account_;
        b[Col::Tp] = type;
        const std::string date = Mid(l, 7, 6);
        b[Col::Dt] = readers::CheckedDate(sConvDatumMT940(date, ""), date, lineNumber(), l);
        const std::string amount = Mid(l, 16);
        const std::string_view number = platform::TrimView(amount);
        // The whole remainder has to be an amount before it is converted, so trailing characters
        // refuse the file rather than being cut off.
        if (!MT940Conversions::IsMT940Amount(number))
            throw readers::BadAmount(amount, lineNumber(), l);
        b[Col::Amt] = sConvAmntMT940(number);
        readers::CheckFitsAmountColumn(b[Col::Amt], number, lineNumber(), l);
        // Called for its check alone, as the result is not kept; the opening balance's currency
        // was checked when it was read.
        if (std::string_view(type) == "CLBD")
            readers::CheckedCurrency(Mid(l, 13, 3), lineNumber(), l);
        const std::string mark = Mid(l, 6, 1);
        if (!EqualsCI(mark, "C") && !EqualsCI(mark, "D"))
            throw readers::BadMark(mark, std::string("C ") + ReaderMessages::kOr + " D",
                                   lineNumber(), l);
        b[Col::CdtDbtInd] = EqualsCI(mark, "C") ? "CRDT" : "DBIT";
        b[Col::StmtId] = number_;
        b[Col::StmtElctrncSeqNb] = number_;
        b[Col::FileName] = fileName_;
        sink_.InsertBalance(b);
    }

    void entry()
    {
        row_.Clear();
        // From here on an error message can quote this row; the copied statement line and the
        // emptied description keep it from showing the previous entry's text.
        hasRow_ = true;
        row_[Col::NTRYcount] = IntText(sink_.BeginEntry());
        row_[Col::StmtId] = number_;
        row_[Col::StmtElctrncSeqNb] = number_;
        row_[Col::StmtIBAN] = account_;
        row_[Col::StmtCcy] = currency_;
        row_[Col::StmtCreDtTm] = creationDate_;
        row_[Col::Details] = "false";
        row_[Col::FileName] = fileName_;
        statementLine_ = line();
        info_.clear();

        // ":61:2103150315C12,50NTRF" gives booking date 210315, value date 0315, mark C and amount
        // 12,50, which is stored as CRDT with the counter-party as Dbtr.
        const MT940StatementLine f = ParseMT940StatementLine(statementLine_);
        // Stored as 0.00 or as the digits before a stray letter it would pass
        // for a booking; the file is refused whole.
        if (!f.amountRead)
            throw readers::BadAmount(f.amountText, lineNumber(), statementLine_);
        row_[Col::BookgDt] =
            readers::CheckedDate(f.bookingDate, f.bookingDateText, lineNumber(), statementLine_);
        row_[Col::ValDt] =
            readers::CheckedDate(f.valueDate, f.valueDateText, lineNumber(), statementLine_);
        if (!MT940IsCreditMark(f.mark) && !MT940IsDebitMark(f.mark))
            throw readers::BadMark(f.mark, std::string("C, D, RC ") + ReaderMessages::kOr + " RD",
                                   lineNumber(), statementLine_);
        row_[Col::CdtDbtInd] = MT940CdtDbtInd(f.mark);
        row_[Col::Amt] = f.amount;
        readers::CheckFitsAmountColumn(f.amount, f.amountDigits, lineNumber(), statementLine_);
        // The forms that know the role overwrite this default.
        row_[Col::PartyType] = MT940PartyRole(f.mark);
        mark_ = f.mark;

        std::string_view after = next();
        if ((after.empty() || after[0] != ':') && !endsMessage(after) &&
            !startsStatement(index_ + 1)) {
            // The continuation line is used up in every dialect, even one that stores nothing from
            // it, so that gather() finds the ":86:" as the next line. For both ING dialects it
            // becomes the start of the description.
            ++index_;
            const std::string_view continuation = platform::TrimView(line());
            if (dialect_ == MT940Dialect::Rabobank)
                row_[Col::PartyIBAN] = continuation;
            else if (dialect_ == MT940Dialect::Ing || dialect_ == MT940Dialect::IngOldFormat)
                info_.assign(continuation);
            else if (dialect_ == MT940Dialect::Asn)
                row_[Col::PartyNm] = continuation;
        }
        if (dialect_ == MT940Dialect::Asn || dialect_ == MT940Dialect::Triodos)
            separator_ = "|";

        // The forms need the complete text, and they must run before the swap below moves it out
        // of info_.
        gather();
        MT940InfoForms::Apply(dialect_, info_, mark_, row_);
        // The gathered text goes to its column without a copy (and comes back
        // after the insert, for a message about this entry); a description
        // that is the whole text shares it.
        std::string &info = row_[Col::AddtlNtryInf];
        info.swap(info_);
        // The destructor swaps back even when the insert throws. Afterwards the row no longer
        // holds the description, so later code must take it from info_.
        struct SwapBack
        {
            std::string &a, &b;
            ~SwapBack() { a.swap(b); }
        } back{info, info_};
        // The length is tested first, so short descriptions skip the comparison and are simply
        // kept twice.
        if (row_.IsSet(Col::Ustrd) && row_.Text(Col::Ustrd).size() > 4096 &&
            row_.Text(Col::Ustrd) == info)
            row_.Share(Col::Ustrd, Col::AddtlNtryInf);
        // Whatever follows, the entry is booked: it is never dropped.
        sink_.InsertEntry(row_);
    }

    // Appends to info_, which may already hold a continuation, and leaves index_ on the last line
    // taken. The separator goes before each line, the first included, so an ASN or Triodos text
    // begins with "|".
    void gather()
    {
        if (!tagIs(next(), ":86:"))
            return;
        do {
            ++index_;
            info_ += separator_;
            if (tagIs(next(), ":86:"))
                info_ += platform::MidView(line(), 5);
            else
                info_ += line();
        } while (!endsEntry(index_ + 1));
    }

    // Date and amount are those of the latest entry begun, even when the file ends later, and stay
    // empty before the first one.
    std::string errorText() const
    {
        const std::string date = hasRow_ ? row_.Text(Col::BookgDt) : std::string();
        const std::string amount = hasRow_ ? row_.Text(Col::Amt) : std::string();
        // Limits the number to the last line; with no lines at all it gives 1.
        const size_t lineNumber = std::min(index_, lines_.empty() ? 0 : lines_.size() - 1) + 1;
        return "Er is een fout opgetreden bij regel " + std::to_string(lineNumber) +
               " van totaal " + std::to_string(lines_.size()) +
               " regels. Dit betreft transactie met datum : " + date +
               " en met bedrag : " + amount + " en in bestand: " + fileName_ + kEol + kEol +
               statementLine_ + kEol + kEol + info_;
    }

    const readers::Lines &lines_;
    const std::string &fileName_;
    MT940Sink &sink_;
    size_t index_ = 0;
    MT940Dialect dialect_ = MT940Dialect::Unknown;
    State state_ = State::Header;
    std::string account_, currency_, number_, creationDate_;
    StatementRow row_, balance_;
    bool hasRow_ = false;
    std::string statementLine_, mark_, info_, separator_;
    std::string errorText_;
};

} // namespace

// Lets the public class own a Walker while that class stays local to this namespace.
struct MT940Walk::Impl : Walker
{
    using Walker::Walker;
};

MT940Walk::MT940Walk(const readers::Lines &lines, const std::string &fileName, MT940Sink &sink)
    : impl_(std::make_unique<Impl>(lines, fileName, sink))
{}

// Defaulted here, where Impl is complete and can be deleted.
MT940Walk::~MT940Walk() = default;

bool MT940Walk::Step(size_t &index)
{
    return impl_->step(index);
}

MT940Dialect MT940Walk::Dialect() const
{
    return impl_->dialect();
}

const std::string &MT940Walk::ErrorText() const
{
    return impl_->failure();
}

// The sink can stop the walk after each successful step; a failed step ends it without asking.
// With no lines no step runs, so the dialect stays Unknown and the error text empty.
MT940WalkResult WalkMT940(const readers::Lines &lines, const std::string &fileName, MT940Sink &sink)
{
    MT940Walk walk(lines, fileName, sink);
    MT940WalkResult result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!walk.Step(i))
            break;
        if (!sink.Checkpoint()) {
            result.stopped = true;
            break;
        }
    }
    result.dialect = walk.Dialect();
    result.errorText = walk.ErrorText();
    return result;
}
