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

void WriteExcel();
void WriteHTML();
// bank is the dialect code DECLenFUNCT::iBankSELECTED.
void WriteCAMT053(int64_t bank);
void WriteOFX();
void WriteMT940(int64_t bank);
// Balance of an account at a date, from the statement's opening balance.
double dGetSaldo(const std::string &account, const std::string &sequence, const std::string &date);

} // namespace writers
