#pragma once
// What the import's summary says of the rows of Transactions: counts, the
// first and last booking date and the sums of the amounts, from one pass.
//
//   RowFacts f = ScanRowFactsInParts(db, 4);   // or ScanRowFacts(db) in one pass
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/db.h"

namespace bankjob {

using Cents = __int128;

// Sums of the signed-rule amounts, row by row, exact: each amount as the
// decimal it is stored as (its fifteen digits), so ten amounts of 1.005 add
// up to 10.05, rounded to cents once, at the end. A 17-digit amount or an
// infinite one must not make the whole sum fail: an amount that is no finite
// number, or one so large that 128 bits of cents cannot hold the sum, is left
// out and counted.
struct AmountSums
{
    // The whole cents of each sum, and what lies below the cent in
    // kRestPerCent parts of one, from 0 up to one cent.
    static constexpr int64_t kRestPerCent = 10000000000000000; // 1e16
    Cents credit = 0;
    Cents debit = 0;
    int64_t creditRest = 0, debitRest = 0;
    int64_t leftOut = 0;
    // The largest size either running sum reached: a pass cut in parts may
    // add its parts' sums only while no serial running sum can overflow.
    Cents peak = 0;

    void Add(bool isCredit, double amount);
    // Adds the sums of another part of the rows.
    void Merge(const AmountSums &part);
    // The sums in cents, rounded once, half away from zero.
    Cents CreditCents() const { return rounded(credit, creditRest); }
    Cents DebitCents() const { return rounded(debit, debitRest); }

  private:
    static Cents rounded(Cents cents, int64_t rest)
    {
        const int64_t half = kRestPerCent / 2;
        return cents + (cents >= 0 ? rest >= half : rest > half);
    }
};

// Credit and debit counts ("" when there are no rows, as SQL's SUM gives),
// the first and last booking date (compared as SQL compares texts) and the
// sums.
struct RowFacts
{
    int64_t rows = 0, credits = 0;
    bool dated = false;
    std::string firstDate, lastDate;
    AmountSums sums;
};

// The facts of the rows whose rowid lies in [from, to], on db; a stop request
// throws CAMTMT940::JobCancelled, a failing query platform::DatabaseException.
RowFacts ScanRowFacts(platform::Database &db, int64_t from = INT64_MIN, int64_t to = INT64_MAX);
// The same facts of the committed rows of db's file, the rowids cut in up to
// `threads` ranges, the first read on db, each other on a connection and
// thread of its own:
// the result is the single pass's (one pass when the rows are few or a part's
// sums come near what 128 bits hold). Fewer rows than partsFrom are read in
// one pass: below it opening the connections costs more than they gain.
RowFacts ScanRowFactsInParts(platform::Database &db, unsigned threads, int64_t partsFrom = 200000);

} // namespace bankjob
