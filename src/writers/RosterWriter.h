#pragma once
// A statement writer that writes every statement of the export: those of
// the main query and, each in its place in the export's order, those with
// balances and no entries (StatementRoster.h). It refuses, naming the
// statement, a currency that is not a code, an amount or a balance that no
// format holds; counts the statements written in the job's file counter;
// and notes each statement whose opening plus entries is not its closing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "writers/ExportFrame.h"
#include "writers/StatementRoster.h"

namespace writers {

// Tests: without a date filter too, the statements without entries from the
// roster's thread, which lists every statement with balances, as the
// writers once took them.
extern bool gQuietFromRoster;

class RosterWriter : public StatementWriter
{
  public:
    // needsCurrency: the format's amounts carry a currency code.
    RosterWriter(const platform::FolderItem &database, bool needsCurrency);

    ExportColumns Columns() const final;
    bool WantsQuiet() const final { return !roster_; }
    void Statements(int64_t withBalances, const QuietStatement *first) final;
    void First(const ExportRow *first) final;
    void Begin(ExportOutput &out, const ExportStatement &statement, const ExportRow &first) final;
    void Row(ExportOutput &out, const ExportStatement &statement, const ExportRow &row,
             int64_t number) final;
    void End(ExportOutput &out, const ExportStatement &statement) final;
    void Quiet(ExportOutput &out, const QuietStatement &quiet) final;
    void Tail(ExportOutput &out) final;

  protected:
    // The columns the format reads.
    virtual ExportColumns Wanted() const = 0;
    // The first row of the export: of the main query, else of the first
    // statement without entries; none when the export holds no statement.
    virtual void Start(const ExportRow *) {}
    // A statement's head; first is its first row (for a statement without
    // entries one with its account, sequence and first day, and no texts).
    virtual void Open(ExportOutput &out, const ExportStatement &statement,
                      const ExportRow &first) = 0;
    virtual void Entry(ExportOutput &out, const ExportStatement &statement, const ExportRow &row,
                       int64_t number) = 0;
    virtual void Close(ExportOutput &out, const ExportStatement &statement) = 0;
    virtual void Finish(ExportOutput &) {}

  private:
    // The first row a statement without entries is written with.
    ExportRow quietRow(const ExportStatement &s, int64_t number) const;
    // The refusal of a balance no format holds; empty when both fit.
    std::string check(const ExportStatement &s) const;
    void writeQuiet(ExportOutput &out, const ExportRow *before);
    void writeOne(ExportOutput &out, const QuietStatement &q);
    void ended(const ExportStatement &s);
    // Whether the main query has written this statement with balances.
    bool written(const QuietStatement &q) const;

    // Under a date filter; without one the frame hands the statements over.
    std::unique_ptr<StatementRoster> roster_;
    int64_t withBalances_ = 0;
    std::optional<QuietStatement> firstQuiet_;
    bool needsCurrency_;
    mutable size_t extras_ = 0; // the format's own extra columns
    std::string badBalance_;    // of the statement being written
    // The run of equal account and sequence number the main query is in, and
    // the sequence texts of its statements written so far.
    bool runOpen_ = false, runNull_ = false;
    std::string runAccount_;
    int64_t runNumber_ = 0;
    std::vector<std::string> runSequences_;
};

} // namespace writers
