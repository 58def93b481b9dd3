#pragma once
// The walk of the MT940 reader over the lines of one file: dialect detection,
// the statement cycle (header, number, opening balance, entries, closing
// balance) and the entries with their information forms. It knows no database:
// rows and progress go to a sink.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "readers/MT940Dialect.h"
#include "statements/StatementRow.h"

class MT940Sink
{
  public:
    virtual ~MT940Sink() = default;
    // An entry begins: gives the next entry number of the import.
    virtual int64_t BeginEntry() = 0;
    virtual void InsertEntry(const StatementRow &row) = 0;
    virtual void InsertBalance(const StatementRow &row) = 0;
    // The account of a statement, each time one is learnt.
    virtual void AccountMet(const std::string &account) = 0;
    // After each line; false asks the walk to stop (the job is cancelled).
    virtual bool Checkpoint() { return true; }
};

struct MT940WalkResult
{
    MT940Dialect dialect = MT940Dialect::Unknown;
    bool stopped = false;
    // The message of a failed walk, "" when every line was read.
    std::string errorText;
};

// The walk one line at a time, for a frame that owns the loop over the lines.
// fileName goes into every row and into the error text.
class MT940Walk
{
  public:
    MT940Walk(const readers::Lines &lines, const std::string &fileName, MT940Sink &sink);
    ~MT940Walk();
    // Handles the line at index and moves index over the lines it consumed.
    // False when the file ended where a line was needed: the walk is over,
    // index is past the last line and ErrorText() says where it stopped.
    bool Step(size_t &index);
    MT940Dialect Dialect() const;
    const std::string &ErrorText() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The whole walk over lines, with the sink's checkpoint after each line.
MT940WalkResult WalkMT940(const readers::Lines &lines, const std::string &fileName,
                          MT940Sink &sink);
