#pragma once
// The analyses of the loaded data set: each reads the statement database
// (data.sqlite in the data folder) under the main filter and returns a new
// Dataset for a result window. Every value enters the SQL as a bound
// parameter. A missing statement database gives an empty Dataset; a
// statement that fails on an open database also fills *error with the
// database's message, so the caller can show it instead of an empty list.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shared/Dataset.h"
#include "statements/MainFilter.h"

namespace Fendrix {

// The signed amount of a row: the detail amount of a batch detail, else Amt,
// negative unless CdtDbtInd is "CRDT".
inline constexpr std::string_view kSignedAmount =
    "((CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END) * (CASE WHEN Details='true' THEN AmtDtlsAmt "
    "ELSE Amt END))";
// The unsigned amount of a row.
inline constexpr std::string_view kAmount =
    "(CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END)";

// The columns of the transaction list, and its order: by booking date, a
// day's rows by account, then as they were imported, so that every read of
// the list gives its rows in one order.
std::string TransactionColumns();
inline constexpr std::string_view kTransactionOrder = " ORDER BY BookgDt ASC, StmtIBAN, rowid";
// The index that gives the list its order without a sort.
inline constexpr std::string_view kTransactionOrderIndex = "TransactionsBookgDtStmtIBAN";

// Mode 1 the transaction list (with the extra condition), 2 sums per
// counter-party account, 4 counter-party accounts under several names,
// 8 the amounts beginning with digit CAMTMT940::getal. Other modes give an
// empty Dataset.
DatasetRef DSanalyse(int64_t mode, const SqlFragment &extra = {}, std::string *error = nullptr);
// The transaction list of mode 1 as a table that reads its rows from the
// statement database when they are shown (LazyDataset): opening it counts
// the rows and reads none. Without an extra condition it first makes the
// index of the list's order when the database has none. A missing database
// gives an empty Dataset; a failing statement, an index that cannot be made
// or an order whose first rows cannot be read (no room for its sort) an
// empty one and *error. It waits for the first screen's order, and for a
// build of the index under way, only while the thread's stop (StopWhen)
// answers false.
// With follow, the rows are not counted first: the list shows the first
// ones while the others are read (LazyDataset::Open's follow).
DatasetRef TransactionList(const SqlFragment &extra = {}, std::string *error = nullptr,
                           bool follow = false);
// Makes the index of the transaction list's order on a thread of its own,
// so that the first list of a data set just imported does not wait for it;
// TransactionList waits for a build under way. Called when an import ends,
// Only when the statement database is another file than the one stamped
// before (see DataSetStamp): a failed import leaves the loaded one as it is.
void PrepareTransactionList(const std::string &before);
// Waits for the build PrepareTransactionList started, if one is under way,
// while stop (when given) answers false; false when it stopped the wait (the
// build goes on).
bool WaitForPreparedList(const std::function<bool()> &stop = {});
// Whether that build is under way.
bool PreparingList();
// The statement database file's identity (device, inode, size and time of
// change), empty without one.
std::string DataSetStamp();
// The analyses run on the calling thread stop, their statements ending as
// interrupted, once stop answers true; an empty stop removes it.
void StopWhen(std::function<bool()> stop);

// Transactions per weekday of the booking and of the value date: seven rows.
DatasetRef DSdayoftheweek(std::string *error = nullptr);
// Opening and closing balance of every imported statement, one row each.
DatasetRef DSSaldoOverzicht(std::string *error = nullptr);
// Leading digits of the amounts against Benford's law; leaves the verdict in
// DECLenFUNCT::sExtraInfo.
DatasetRef DSbenfordLaw(bool perJournal, bool fromInput, std::string *error = nullptr);

// The summary of the loaded data set from Generiek: nine fixed rows and one
// row per file read.
DatasetRef InfoDataset();

// Drill-down conditions for mode 1.
SqlFragment IBANCondition(const std::string &account);
// nullopt for a field other than BookgDt or ValDt.
std::optional<SqlFragment> WeekdayCondition(const std::string &digit, const std::string &field);
SqlFragment AmountCondition(double amount);
// Name of weekday digit d ("0" Zondag .. "6" Zaterdag), "" for another value.
std::string WeekdayName(const std::string &digit);
// An amount as shown by the result window ("1.234,50") back to "1234.50";
// a text without "," is returned unchanged.
std::string AmountFromDisplay(const std::string &shown);

} // namespace Fendrix
