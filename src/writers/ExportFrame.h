#pragma once
// The frame the statement writers (XHTML, OFX, MT940, CAMT.053) share: its
// own connection on the statement database, one main query under the main
// filter read forward once, the opening balances read alongside, whole
// statements handed to a second thread that formats them while the next are
// read, and the target written through an atomic file, so an error or a
// cancel leaves the old target as it was.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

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
    int64_t sequenceNumber = 0;          // the sequence number as an integer, as the query sorts it
    bool keyed = true;                   // neither account nor sequence number is NULL
    int64_t cents = 0; // the unsigned amount: AmtDtlsAmt on a detail row, else Amt

    // Moved, never copied: a copy's fields would point into the other row's buffer.
    ExportRow() = default;
    ExportRow(ExportRow &&) noexcept = default;
    ExportRow &operator=(ExportRow &&) noexcept = default;
    ExportRow(const ExportRow &) = delete;
    ExportRow &operator=(const ExportRow &) = delete;

    bool Credit() const;
    int64_t SignedCents() const { return Credit() ? cents : -cents; }
};

// One statement: consecutive rows with the same account and sequence number.
struct ExportStatement
{
    const ExportRow *rows = nullptr;
    size_t count = 0;
    std::string firstDay; // booking date of the first row, as a date "yyyy-mm-dd"
    std::string lastDay;  // the same of the last row
    int64_t openingCents = 0;
    int64_t movementCents = 0;

    const ExportRow &First() const { return rows[0]; }
    const ExportRow &Last() const { return rows[count - 1]; }
    int64_t ClosingCents() const { return openingCents + movementCents; }
};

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

// What a writer adds to the frame. Statement() counts each row it writes in
// CAMTMT940::iBANKcurrent and calls CAMTMT940::Checkpoint() per row. First and
// Head run on the caller's thread, then every Statement in order on the
// writing thread, then Tail on the caller's again: one at a time, so the
// writer needs no lock of its own, but a statement's rows live only for its call.
class StatementWriter
{
  public:
    virtual ~StatementWriter() = default;
    virtual ExportColumns Columns() const = 0;
    // The first row of the main query before the head is written (none without rows).
    virtual void First(const ExportRow *) {}
    virtual void Head(ExportOutput &) {}
    virtual void Statement(ExportOutput &out, const ExportStatement &statement) = 0;
    virtual void Tail(ExportOutput &) {}
};

// The columns the camt.053 export reads.
ExportColumns CAMT053Columns();

// The main query of an export: the columns read, the filter's WHERE, the
// order of account, sequence number as an integer and booking date.
std::string ExportQuery(const ExportColumns &columns, const std::string &where);

// Writes the statement database under the main filter to target. Without a
// database, or when it does not open: a message in the error text and no
// file. Other errors (a target that cannot be written, a failed query, a
// booking date that is not a date) throw and leave the old target. Sets the
// job's progress and, at a regular end, its finished flag.
void RunExport(const platform::FolderItem &database, const std::filesystem::path &target,
               StatementWriter &writer);

} // namespace writers
