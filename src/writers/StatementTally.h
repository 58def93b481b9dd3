#pragma once
// A statement's totals and balances made from its rows as they come, in the
// main query's order: the count, the first and last day, the movement, the
// credits and debits, the currency, and the opening and closing balances
// (the bank's stored ones where the export holds the statement whole, the
// computed one where a date filter or another statement of the same text
// cuts it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db.h"
#include "writers/ExportFrame.h"
#include "writers/StatementBalance.h"

struct MainFilter;

namespace writers {

class StatementTally
{
  public:
    // Balances from db, under filter. With datesRequired a booking date that
    // is not a date throws the writers' message for it.
    StatementTally(platform::Database &db, const MainFilter &filter, bool datesRequired);

    // Begins a statement at its first row.
    void Begin(const StatementKey &key, std::string_view currency);
    // A row of the statement begun last, its first row included.
    void Add(std::string_view bookingDate, int64_t cents, bool credit, std::string_view currency);
    // Ends it; next is the key of the row after it, nullptr after the last.
    std::shared_ptr<ExportStatement> End(const StatementKey *next);
    // How many statements have ended.
    int64_t Ended() const { return ended_; }
    // The balances it reads, in the main query's order.
    BalanceSource &Balances() { return balances_; }

  private:
    bool inRun(const StatementKey &key) const;

    BalanceSource balances_;
    bool hasDates_, datesRequired_;
    std::shared_ptr<ExportStatement> s_;
    // The run of the statement: its key, and whether it holds several statements.
    bool runOpen_ = false, runAccountNull_ = false, runNumberNull_ = false, several_ = false;
    std::string runAccount_;
    int64_t runNumber_ = 0;
    // Rows of each sequence text in the statements of the run so far.
    std::vector<std::pair<std::string, int64_t>> seen_;
    int64_t ended_ = 0;
};

} // namespace writers
