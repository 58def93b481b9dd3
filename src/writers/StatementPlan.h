#pragma once
// The statements of an export's main query with their totals and balances,
// made ahead of its rows: a thread of its own runs a lean copy of the main
// query (the key, date and amount of each row) in the same order on a
// connection of its own, with the balances beside it, and hands each
// statement over once its last row is read. So a writer knows a statement's
// count, dates, opening, movement and closing before it writes its first
// row, without holding any of its rows.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "statements/MainFilter.h"
#include "writers/ExportFrame.h"
#include "writers/LookAhead.h"

namespace writers {

// The order of every statement export: account, sequence number as an
// integer, booking date, and the row's own number, so two queries over the
// same rows meet the rows in the same order.
inline constexpr std::string_view kStatementOrder =
    " ORDER BY StmtIBAN, CAST(StmtElctrncSeqNb AS INTEGER), BookgDt, rowid";

class StatementPlan
{
  public:
    // Starts reading database under filter. With datesRequired a booking date
    // that is not a date ends the plan with the writers' message for it.
    StatementPlan(std::filesystem::path database, MainFilter filter, bool datesRequired = true);
    // Stops the reading and waits for its thread.
    ~StatementPlan();
    StatementPlan(const StatementPlan &) = delete;
    StatementPlan &operator=(const StatementPlan &) = delete;

    // The next statement in the main query's order; nullptr after the last.
    // Rethrows what ended the reading; throws JobCancelled on a cancel.
    std::shared_ptr<const ExportStatement> Next();

  private:
    void read();

    std::filesystem::path database_;
    MainFilter filter_;
    bool datesRequired_;
    // Statements made ahead of the writer at most: enough to keep it fed.
    LookAhead<std::shared_ptr<const ExportStatement>> ahead_{256};
};

} // namespace writers
