// The MT940 export: statements in the frame of the chosen bank.
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "writers/ExportChecks.h"
#include "writers/ExportFrame.h"
#include "writers/MT940Lines.h"
#include "writers/RosterWriter.h"
#include "writers/StatementWriters.h"
#include "writers/SwiftText.h"
#include "writers/WriterMessages.h"
#include "writers/WriterText.h"

namespace writers {

namespace {

// The years a two-digit MT940 year means the same to its readers: aqbanking
// reads 80 to 99 as 19.., the program's own reader every year as 20...
constexpr int kFirstYear = 2000, kLastYear = 2079;
// The longest amount and the longest account field (":25:") MT940 holds.
constexpr int64_t kAmountLength = int64_t(kMT940AmountLength), kAccountLength = 35;

class MT940Writer : public RosterWriter
{
  public:
    MT940Writer(const platform::FolderItem &database, int64_t bank)
        : RosterWriter(database, true), bank_(bank),
          exportDate_(sGetMT940date(platform::LocalTimeText("%Y-%m-%d"))), entries_(bank)
    {}

    ExportColumns Wanted() const override { return {true, true, true}; }

    void Open(ExportOutput &out, const ExportStatement &s, const ExportRow &first) override
    {
        const std::string account = SwiftText(first.account);
        currency_ = SwiftText(s.currency);
        RequireBalanceCurrencies(s, true, true);
        openingCurrency_ = SwiftText(s.OpeningCurrency());
        closingCurrency_ = SwiftText(s.ClosingCurrency());
        // The room the account has beside the currency the layout writes after it.
        const int64_t room = kAccountLength - (bank_ == 1 ? 3 : bank_ == 3 ? 4 : 0);
        if (int64_t(account.size()) > room)
            throw platform::RuntimeException(messages::DoesNotFit(s.account, s.sequence,
                                                                  messages::kTheAccountNumber,
                                                                  s.account, "MT940 (:25:)", room));
        requireYear(s, s.firstDay);
        requireYear(s, s.lastDay);
        const std::string openingDay = sMinusOnedayDATA(s.firstDay);
        // Not a stored date: the day before the first booking, named as such.
        const int openingYear = YearOf(openingDay);
        if (openingYear >= 0 && (openingYear < kFirstYear || openingYear > kLastYear))
            throw platform::RuntimeException(messages::OpeningDateOutOfRange(
                s.account, s.sequence, openingDay, s.firstDay, "MT940", kFirstYear, kLastYear));
        const int64_t opening = s.openingCents;
        requireFits(s, opening);
        requireFits(s, s.ClosingCents());
        switch (bank_) {
        case 1:
            out.Line({"{1:F01INGBNL2ABXXX0000000000}"});
            out.Line({"{2:I940INGBNL2AXXXN}"});
            out.Line({"{4:"});
            out.Line({":20:P", exportDate_, "000000001"});
            out.Line({":25:", account, currency_});
            out.Line({":28C:00000"});
            break;
        case 2:
            out.Line({"ABNANL2A"});
            out.Line({"940"});
            out.Line({"ABNANL2A"});
            out.Line({":20:ABN AMRO BANK NV"});
            out.Line({":25:", account});
            out.Line({":28:00000/1"});
            break;
        case 3:
            out.Line({":940:"});
            out.Line({":20:940S", SwiftText(sGetMT940date(first.valueDate))});
            out.Line({":25:", account, " ", currency_});
            out.Line({":28C:0"});
            break;
        case 4:
            out.Line({"{1:F01POFICHB0AXXX0000000000}{2:I940XXXXXXXXXXXXN}{3:{108:SWIFT00010366275}}"
                      "{4:"});
            out.Line({":20:SWIFT00010000000"});
            // Without the account and the statement number no reader finds the statement.
            out.Line({":25:", account});
            out.Line({":28C:", statementNumber(first.sequence)});
            break;
        default:
            // The general form: the fields every MT940 statement holds, in no bank's layout.
            out.Line({":940:"});
            out.Line({":20:", exportDate_});
            out.Line({":25:", account});
            out.Line({":28C:", statementNumber(first.sequence)});
            break;
        }
        out.Line({":60F:", opening < 0 ? "D" : "C", sGetMT940date(openingDay), openingCurrency_,
                  balance(opening)});
    }

    void Entry(ExportOutput &out, const ExportStatement &s, const ExportRow &r,
               int64_t number) override
    {
        requireYear(s, r.bookingDate);
        requireYear(s, r.valueDate);
        requireFits(s, r.cents);
        entries_.Append(out.Text(), r, number);
        out.Flow();
    }

    void Close(ExportOutput &out, const ExportStatement &s) override
    {
        const int64_t closing = s.ClosingCents();
        // Zero is a credit balance, as on the opening line.
        const std::string closingLine = std::string(closing < 0 ? "D" : "C") +
                                        sGetMT940date(s.lastDay) + closingCurrency_ +
                                        balance(closing);
        out.Line({":62F:", closingLine});
        switch (bank_) {
        case 1: {
            out.Line({":64:", closingLine});
            out.Line({":65:", closingLine});
            out.Line({":65:", closingLine});
            // Every row of the account and sequence text under the main filter's dates.
            const EntryTotals &t = s.keyRows;
            out.Line({":86:/SUM/", std::to_string(t.debits), "/", std::to_string(t.credits), "/",
                      CentsText(t.debitCents, ","), "/", CentsText(t.creditCents, ","), "/"});
            out.Line({"-}"});
            break;
        }
        case 2:
            out.Line({"-"});
            break;
        case 3:
            out.Bytes("\x1A");
            break;
        case 4:
            out.Line({":64:", closingLine});
            out.Line({":65:", closingLine});
            out.Line({"-}"});
            break;
        default:
            break;
        }
    }

  private:
    // Both run for every entry: they build no text unless they refuse.
    static void requireYear(const ExportStatement &s, std::string_view date)
    {
        if (YearOutside(date, kFirstYear, kLastYear))
            throw platform::RuntimeException(messages::DateOutOfRange(
                s.account, s.sequence, NormalDate(date), "MT940", kFirstYear, kLastYear));
    }
    static void requireFits(const ExportStatement &s, int64_t cents)
    {
        if (!MT940AmountFits(cents))
            throw platform::RuntimeException(
                messages::DoesNotFit(s.account, s.sequence, messages::kTheAmount,
                                     MT940Amount(cents), "MT940", kAmountLength));
    }

    // The statement's own sequence number, "0" when it has none.
    static std::string statementNumber(std::string_view sequence)
    {
        const std::string number = platform::Trim(SwiftText(sequence));
        return number.empty() ? "0" : number;
    }

    std::string balance(int64_t cents) const
    {
        std::string text = MT940Amount(cents);
        if (bank_ == 3)
            text = Repeat("0", 15 - int64_t(text.size())) + text;
        return text;
    }

    int64_t bank_;
    std::string exportDate_, currency_, openingCurrency_, closingCurrency_;
    MT940EntryWriter entries_;
};

} // namespace

void WriteMT940(const platform::FolderItem &target, const platform::FolderItem &database,
                int64_t bank)
{
    MT940Writer writer(database, bank);
    RunExport(database, target.Path(), writer);
}

} // namespace writers
