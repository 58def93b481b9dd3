#pragma once
// The statement writers, by the job protocol: CAMTMT940::fBankFiles[0] is the
// target, sBANKtype the export code, bBANKklaar false. A writer opens its own
// connection on CAMTMT940::StatementDatabaseFile(), reports "HEAD"/"SQL"
// (spreadsheet only) and "TRAN" with iBANKtotal/iBANKcurrent, calls
// Checkpoint() per row, writes the target through platform::AtomicFile (a
// cancel or error leaves the old target) and sets bBANKklaar true at its end.
#include <cstdint>
#include <string>

namespace writers {

// The writers are in StatementWriters.h and XLSXWriteExcel.h.
} // namespace writers
