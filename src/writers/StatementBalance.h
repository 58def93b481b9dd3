#pragma once
// The balance of an account at the start of a day: the statement's opening
// row in Balansen moved to the day with the statement's bookings. And, for a
// whole export read in the main query's order, the balances the bank stored
// and the sums that the computed balance and the statement totals need.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"
#include "statements/MainFilter.h"
#include "writers/QuietStatement.h"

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

// " AND StmtIBAN IN (?,...)" for the main filter's accounts, "" for all;
// BindAccounts binds them from the first parameter on.
std::string AccountCondition(const std::vector<std::string> &accounts);
void BindAccounts(platform::Statement &st, const std::vector<std::string> &accounts);

// What tells statements, and the runs of equal account and equal sequence
// number as an integer that the main query sorts them in, apart.
struct StatementKey
{
    bool accountNull = false, sequenceNull = false;
    std::string_view account, sequence;
    int64_t number = 0; // the sequence number as an integer (0 when NULL)
};

// Credits and debits of a set of rows: how many, and their unsigned cents.
struct EntryTotals
{
    int64_t credits = 0, debits = 0, creditCents = 0, debitCents = 0;
    void Add(bool credit, int64_t cents, int64_t rows = 1)
    {
        (credit ? credits : debits) += rows;
        (credit ? creditCents : debitCents) += cents;
    }
    bool operator==(const EntryTotals &) const = default;
};

// The balances and sums of the statements of an export, on a connection of
// its own, read forward in the main query's order: the Balansen rows of
// each run of equal account and equal sequence number as an integer once,
// and on first need (a date filter, or a run that holds several sequence
// texts) the run's bookings per text and day from one grouped pass over
// Transactions. Only rows whose account and sequence number are not NULL
// have balances.
class BalanceSource
{
  public:
    BalanceSource(platform::Database &db, const MainFilter &filter);

    // Takes the run with this account and integer sequence number; the runs
    // come in the main query's order. The run already taken stays as it is.
    void BeginRun(std::string_view account, int64_t sequenceNumber);

    // Without a date filter, the statements with balances that the main
    // query does not meet, each handed to sink in its place in the export's
    // order: Meet before every statement of the main query, in order, hands
    // over those that come before it (and takes its run); Rest, after the
    // last, the others. NextQuiet hands over the first of them alone, for an
    // export whose main query has no rows.
    using QuietSink = std::function<void(QuietStatement &&)>;
    void Meet(const StatementKey &key, const QuietSink &sink);
    void Rest(const QuietSink &sink);
    bool NextQuiet(QuietStatement &quiet);

    // What the bank stored for the statement with this sequence text of the
    // current run: its opening (the earliest "PRCD", else "OPBD"), its
    // closing (the latest "CLBD") and the first currency its balances name.
    struct Stored
    {
        bool hasOpening = false, hasClosing = false;
        int64_t openingCents = 0, closingCents = 0;
        std::string currency;
        // The first of the two that no export writes, as StoredAmountFaultSql
        // gives it: then neither is to be written. Empty when both may be.
        std::string fault;
        std::string openingCurrency, closingCurrency; // of those two rows
    };
    Stored StoredOf(std::string_view sequence) const;

    // The rows with this sequence text of the current run, as the grouped
    // pass counts them: those the main filter's dates keep, their totals,
    // and whether it leaves out any that sort before or after them.
    struct TextRows
    {
        int64_t kept = 0;
        EntryTotals keptTotals;
        bool leftOutBefore = false, leftOutAfter = false;
    };
    TextRows RowsOf(std::string_view sequence);

    // The computed balance of BalanceCentsAt for this sequence text of the
    // current run at day.
    int64_t Computed(std::string_view sequence, std::string_view day);

  private:
    struct BalanceRow
    {
        std::string sequence, tp, date, currency;
        bool hasDate = false;
        int64_t rowid = 0, signedCents = 0;
        std::string fault; // StoredAmountFaultSql of its amount
    };
    struct DaySum
    {
        std::string day;
        int64_t cumulative = 0; // the signed sum of this day and every day before it
    };
    struct TextDays
    {
        std::string sequence;
        std::vector<DaySum> days; // not NULL, ascending
        TextRows rows;
    };
    // Advances a cursor ordered by account and integer sequence number to the
    // run (account, number); true when it stands on a row of that run.
    static bool seek(platform::Statement &st, bool &have, std::string_view account, int64_t number);
    // The statements without entries among the rows of the run taken, then no run.
    void endRun(const QuietSink &sink);
    // The statement of the balances under the cursor, which are read past.
    QuietStatement readQuiet();
    void loadDays();
    const BalanceRow *opening(std::string_view sequence) const;
    const TextDays *daysOf(std::string_view sequence) const;

    platform::Database &db_;
    std::string accountsSql_;
    std::vector<std::string> accounts_;
    bool hasDates_;
    std::string startDate_, endDate_;
    platform::Statement balances_;
    bool haveBalance_ = false;
    platform::Statement days_;
    bool daysPrepared_ = false, haveDay_ = false;
    bool runOpen_ = false;
    std::string runAccount_;
    int64_t runNumber_ = 0;
    std::vector<BalanceRow> runBalances_;
    // The sequence texts of the run that the main query met.
    std::vector<std::string> runMet_;
    bool runDaysLoaded_ = false;
    std::vector<TextDays> runDays_;
};

} // namespace writers
