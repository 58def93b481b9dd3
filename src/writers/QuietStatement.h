#pragma once
// The statements the bank sent with balances and no entries (a quiet day, an
// account without movements), as a writer writes them, made from their rows
// in Balansen; and how many statements have balances.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/db.h"

struct MainFilter;

namespace writers {

struct ExportStatement;

// A statement with balances and no entries, as a writer writes it: lean, as
// a few hundred are held on their way to the writer.
struct QuietStatement
{
    std::string account, sequence, currency, firstDay, lastDay;
    int64_t number = 0; // its sequence number as an integer, as the export sorts it
    int64_t openingCents = 0, closingCents = 0;   // the bank's
    std::string openingCurrency, closingCurrency; // theirs, as stored
    // The statement as a writer writes it: no entries, its balances and days.
    ExportStatement Statement() const;
    // Listed among every statement with balances: it is one without entries
    // only where the main query has not written it.
    bool unlessWritten = false;
    // Why the export refuses it when it is written; empty when it may be.
    std::string refusal;
    // No balance has a valid date: no format can date it, so the export
    // leaves it out and names it, and writes the others.
    bool undated = false;
};

// A balance row of a statement as stored.
struct StoredBalance
{
    std::string tp, date, currency; // Tp, Dt and Ccy, "" for NULL
    std::string fault;              // StoredAmountFaultSql of its Amt
    int64_t rowid = 0;
    int64_t cents = 0;  // signed; only read where fault is ""
    bool dated = false; // QuietStatementOf's: Dt is a date (then date is it as "yyyy-mm-dd")
};

// The statement without entries that a statement's PRCD, OPBD and CLBD rows
// make, given in rowid order (their dates are read in place): its days run
// from the day after its opening's date to its closing's date. Under a date
// filter none when no balance is dated or its days lie outside the filter;
// without one, undated when no balance is dated.
std::optional<QuietStatement> QuietStatementOf(std::string account, std::string sequence,
                                               int64_t number, std::span<StoredBalance> rows,
                                               const MainFilter &filter);

// How many statements (account and sequence number not NULL) of the main
// filter's accounts have balances, as GROUP BY tells their keys apart, from
// one pass without a sort: a 64-bit hash of each key is held, eight bytes a
// balance.
int64_t CountStatementsWithBalances(platform::Database &db,
                                    const std::vector<std::string> &accounts);

} // namespace writers
