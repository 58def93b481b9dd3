#pragma once
// The frame the statement writers (XHTML, OFX, MT940, CAMT.053) share: its
// own connection on the statement database, one main query under the main
// filter read forward once, the rows in batches to a second thread that
// formats them while the next are read, and the target written through an
// atomic file, so an error or a cancel leaves the old target as it was. A
// writer has each statement's totals and balances before its first row:
// summed from its rows while they fit in a few megabytes, else (and from
// then on) from a look-ahead query of their own (StatementPlan.h), so no
// statement is held whole, however long it is.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "writers/QuietStatement.h"
#include "writers/StatementBalance.h"

namespace writers {

// The columns of a Transactions row that the writers read.
struct ExportRow
{
    // The texts; the frame keeps them in store, one buffer for the row.
    std::string_view account;  // StmtIBAN
    std::string_view sequence; // StmtElctrncSeqNb
    std::string_view currency; // StmtCcy
    std::string_view bookingDate, valueDate;
    std::string_view indicator; // CdtDbtInd
    std::string_view partyIBAN, partyName, ustrd, addtlNtryInf, pmtInfId;
    std::vector<std::string_view> extra; // ExportColumns::extra, in its order
    std::string store;                   // the texts, one after the other
    // Why no export writes the stored amount, as StoredAmountFaultSql gives it
    // (a missing amount counting as 0); empty for one it may write.
    std::string_view amountFault;
    bool accountNull = false, sequenceNull = false;
    int64_t sequenceNumber = 0; // as an integer, as the main query sorts it
    // The unsigned amount in cents, as SQL rounds it: AmtDtlsAmt on a detail row, else Amt.
    int64_t cents = 0;

    // Moved, never copied: a copy's fields would point into the other row's buffer.
    ExportRow() = default;
    ExportRow(ExportRow &&) noexcept = default;
    ExportRow &operator=(ExportRow &&) noexcept = default;
    ExportRow(const ExportRow &) = delete;
    ExportRow &operator=(const ExportRow &) = delete;

    bool Credit() const;
    int64_t SignedCents() const { return Credit() ? cents : -cents; }
};

// One statement: consecutive rows of the main query with the same account
// and the same sequence text (NULL being a value of its own), as known
// before its first row is written.
struct ExportStatement
{
    std::string account, sequence;
    bool accountNull = false, sequenceNull = false;
    // StmtCcy of its first row; where that is empty, of a later row, else
    // the currency its stored balances name; empty when none has one.
    std::string currency;
    int64_t count = 0;
    std::string firstDay;        // booking date of the first row, as a date "yyyy-mm-dd"
    std::string lastDay;         // the same of the last row
    std::string lastBookingDate; // that of the last row as stored
    // When the export holds the statement from its first row to its last,
    // the balances are the bank's stored ones; where a date filter (or a
    // sequence text that recurs in its account's run) cuts it, the opening is
    // the computed balance at firstDay and the closing that plus the movement.
    int64_t openingCents = 0, closingCents = 0;
    // A stored balance of it that no export writes (BalanceSource::Stored::fault).
    std::string balanceFault;
    // The currency each balance was stored with, where it names one (a
    // closing in SEK beside an opening in EUR); empty: that of the statement.
    std::string openingCurrency, closingCurrency;
    int64_t movementCents = 0; // the signed sum of its rows
    EntryTotals entries;       // its rows
    // Every row of its account and sequence text that the main filter keeps,
    // also those of other statements of the same text.
    EntryTotals keyRows;

    int64_t ClosingCents() const { return closingCents; }
    const std::string &OpeningCurrency() const
    {
        return openingCurrency.empty() ? currency : openingCurrency;
    }
    const std::string &ClosingCurrency() const
    {
        return closingCurrency.empty() ? currency : closingCurrency;
    }
    bool Holds(const ExportRow &r) const
    {
        return r.accountNull == accountNull && r.sequenceNull == sequenceNull &&
               r.account == account && r.sequence == sequence;
    }
};

// Refuses the export, with the writers' message, of a statement that has no
// currency: a file in a format whose amounts need one is never written
// without it.
void RequireCurrency(const ExportStatement &statement);
// The same for the currency a balance was stored with, where the format
// writes one per balance: one that is not a code refuses by name.
void RequireBalanceCurrencies(const ExportStatement &statement, bool opening, bool closing);

// Buffered lines to the target; every line ends with CR LF.
class ExportOutput
{
  public:
    explicit ExportOutput(platform::BinaryOutputStream &stream) : stream_(stream) {}
    void Line(std::initializer_list<std::string_view> parts);
    void Bytes(std::string_view bytes);
    // The text being built: append to it, then end the line with EndLine().
    std::string &Text() { return buf_; }
    void EndLine();
    // Hands a large enough buffer to the stream.
    void Flow();
    void Flush();

  private:
    platform::BinaryOutputStream &stream_;
    std::string buf_;
};

// Which optional columns a writer reads.
struct ExportColumns
{
    bool valueDate = false;
    bool party = false;                  // PartyIBAN, PartyNm, Ustrd
    bool additionalInfo = false;         // AddtlNtryInf, PmtInfId
    std::vector<std::string> extra = {}; // further column names, read as text
};

// What a writer adds to the frame. Statements, First and Head run on the
// caller's thread, then per statement Begin, Row for each of its rows and
// End, and Quiet for each statement without entries, in order, on the
// writing thread, then Tail on the caller's again: one at a
// time, so the writer needs no lock of its own; a row lives only for its
// call. The frame counts each row in CAMTMT940::iBANKcurrent before its Row
// and calls CAMTMT940::Checkpoint() after it.
class StatementWriter
{
  public:
    virtual ~StatementWriter() = default;
    virtual ExportColumns Columns() const = 0;
    // Whether the frame finds the statements with balances and no entries
    // (without a date filter) and hands each over with Quiet in its place.
    virtual bool WantsQuiet() const { return false; }
    // Before First, where WantsQuiet: how many statements have balances, and
    // where the main query has no rows the first of them without entries.
    virtual void Statements(int64_t /*withBalances*/, const QuietStatement * /*first*/) {}
    // The first row of the main query before the head is written (none without rows).
    virtual void First(const ExportRow *) {}
    virtual void Head(ExportOutput &) {}
    // A statement begins; first is its first row, which Row gets next.
    virtual void Begin(ExportOutput &out, const ExportStatement &statement,
                       const ExportRow &first) = 0;
    // A row of the statement; number is its place in the export, from 1.
    virtual void Row(ExportOutput &out, const ExportStatement &statement, const ExportRow &row,
                     int64_t number) = 0;
    virtual void End(ExportOutput &out, const ExportStatement &statement) = 0;
    // A statement without entries, between the statements of the main query.
    virtual void Quiet(ExportOutput &, const QuietStatement &) {}
    virtual void Tail(ExportOutput &) {}
};

// The columns the camt.053 export reads.
ExportColumns CAMT053Columns();

// The main query of an export: the columns read, the filter's WHERE, and
// the order of every export of statements (see StatementPlan.h).
std::string ExportQuery(const ExportColumns &columns, const std::string &where);

// How a statement's totals are found: summed from its rows in hand where
// they fit (the look-ahead taking over where one does not), or all from the
// look-ahead query, whatever the statements' length.
enum class StatementTotals { InHand, Ahead };

// Writes the statement database under the main filter to target. Without a
// database, or when it does not open: a message in the error text and no
// file. Other errors (a target that cannot be written, a failed query, a
// booking date that is not a date) throw and leave the old target. Sets the
// job's progress and, at a regular end, its finished flag.
void RunExport(const platform::FolderItem &database, const std::filesystem::path &target,
               StatementWriter &writer, StatementTotals totals = StatementTotals::InHand);

} // namespace writers
