#pragma once
// The balance of an account at the start of a day: the statement's opening
// row in Balansen moved to the day with the statement's bookings, and the
// same figures for a whole export read alongside its main query.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"

namespace writers {

// The balance at the start of day of the statement (account, sequence) in the
// statement database file, in cents: its earliest "PRCD" row (an "OPBD" row
// when it has none) plus the net of its bookings from that row's date up to
// the day, or less the net from the day up to that date. 0 when the file is
// missing or does not open, or without an opening row. Account and sequence
// number match exactly. A query that fails throws DatabaseException.
int64_t BalanceCentsAt(const std::filesystem::path &file, const std::string &account,
                       const std::string &sequence, const std::string &day);
// The same for data.sqlite in the data folder, as an amount.
double dGetSaldo(const std::string &account, const std::string &sequence, const std::string &day);

// A row of the main query as far as the balances need it.
struct BalanceRow
{
    std::string_view sequence;
    std::string_view bookingDate;
    int64_t signedCents;
};

// Opening balances for an export, read with its main query: the opening rows
// of Balansen once, in the main query's order, and the sums either from the
// streamed rows (no date filter: a statement's rows all lie in the run of
// equal account and equal sequence number as an integer) or, under a date
// filter, from one grouped pass over Transactions in the same order.
class BalanceSource
{
  public:
    // accounts: the main filter's accounts (empty for all); grouped: a date
    // filter hides rows, so sums come from the grouped pass.
    BalanceSource(platform::Database &db, const std::vector<std::string> &accounts, bool grouped);

    // Takes the run of rows with this account and integer sequence number
    // (keyed: neither NULL); the runs come in the main query's order. rows
    // stay in place until the next run begins.
    void BeginRun(std::string_view account, int64_t sequenceNumber, bool keyed,
                  const std::vector<BalanceRow> &rows);
    // The opening balance in cents of the statement with this sequence text
    // of the current run, at day.
    int64_t Opening(std::string_view sequence, std::string_view day) const;

  private:
    struct OpeningRow
    {
        std::string sequence;
        bool opbd = false;
        bool hasDate = false;
        std::string date;
        int64_t rowid = 0;
        int64_t signedCents = 0;
    };
    struct DaySum
    {
        std::string day;
        int64_t cumulative = 0; // sum of this day and every day before it
    };
    struct Series
    {
        std::string sequence;
        std::vector<DaySum> days;
    };
    // Advances a cursor ordered by account and integer sequence number to the
    // run (account, number); true when it stands on a row of that run.
    static bool seek(platform::Statement &st, bool &have, std::string_view account, int64_t number);
    int64_t sumBefore(const Series &s, std::string_view day) const;
    Series &seriesOf(std::string_view sequence) const;
    static void addDay(Series &s, std::string_view day, int64_t cents);

    platform::Statement openings_;
    bool haveOpening_ = false;
    platform::Statement groups_;
    bool haveGroup_ = false;
    bool grouped_;
    std::vector<OpeningRow> runOpenings_;
    // The day sums of the run, made from its rows on first need (no date filter).
    mutable std::vector<Series> runSeries_;
    mutable const std::vector<BalanceRow> *runRows_ = nullptr;
};

} // namespace writers
