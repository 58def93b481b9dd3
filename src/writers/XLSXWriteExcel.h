#pragma once
// The statement workbook (export code "95") with its balance look-up passed
// in, so it can be run against any source of opening balances.
#include <cstdint>
#include <functional>
#include <string>

namespace writers {

// Balance of an account's statement at the start of a day (yyyy-mm-dd).
using SaldoLookup = std::function<double(const std::string &account, const std::string &sequence,
                                         const std::string &date)>;

// WriteExcel with saldo for the opening balance of each statement.
void WriteExcelWith(const SaldoLookup &saldo);
// The statement workbook with the statement exports' opening balances: the
// bank's own where it holds a statement from its first row, the computed
// one where the main filter cuts it, all looked up in one pass.
void WriteExcel();

// The pause between the "SQL" phase and the query, in milliseconds; tests shorten it.
extern int64_t iExcelQueryPauseMs;

} // namespace writers
