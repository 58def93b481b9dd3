#pragma once
// The statements of an export that its main query does not meet: those the
// bank sent with balances and no entries (a quiet day, an account without
// movements), and how many statements the export writes in all. Read on a
// thread of its own, which runs at most a few hundred statements ahead of
// the writer, so what is held does not grow with the data set. Under a date
// filter; without one the export frame finds them as its query passes them.
#include <cstdint>
#include <filesystem>
#include <string>

#include "statements/MainFilter.h"
#include "writers/ExportFrame.h"
#include "writers/LookAhead.h"
#include "writers/QuietStatement.h"

namespace writers {

class StatementRoster
{
  public:
    // Starts reading database under filter. A database that is missing or
    // does not open gives no statements (the export says why itself).
    StatementRoster(std::filesystem::path database, MainFilter filter);
    ~StatementRoster();
    StatementRoster(const StatementRoster &) = delete;
    StatementRoster &operator=(const StatementRoster &) = delete;

    // Waits until the count is known; rethrows what ended the reading.
    void Wait();
    // Every stored statement (account and sequence number not NULL) that has
    // balances, no entries at all, and, under a date filter, a day within it:
    // its days run from the day after its opening's date to its closing's
    // date. Without a date filter also those with entries (unlessWritten).
    // In the order of their account and sequence number: the next one, held
    // until Pop; nullptr after the last. Rethrows what ended the reading;
    // throws JobCancelled on a cancel.
    const QuietStatement *Peek();
    void Pop();
    // How many statements the export writes, as far as known ahead: under a
    // date filter those of the main query and the quiet ones, else those
    // with balances. After Wait.
    int64_t Statements() const { return statements_; }

    // True when quiet sorts before the statement whose first row is first: in
    // an earlier account, or an earlier sequence number of the same one; so
    // every statement of the main query with its number has passed.
    static bool Before(const QuietStatement &quiet, const ExportRow &first);

  private:
    void read();

    std::filesystem::path database_;
    MainFilter filter_;
    // Written by the reader under the look-ahead's lock (Tell), read after Wait.
    bool counted_ = false;
    int64_t statements_ = 0;
    // Statements read ahead of the writer at most.
    LookAhead<QuietStatement> ahead_{256};
};

} // namespace writers
