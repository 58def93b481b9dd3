#pragma once
// Where the camt reader's rows, progress and account list go: straight into
// the file's frame (CamtFrameOutput), or into a batch that the one inserting
// thread applies in file order when a piece of the file is parsed on another
// thread. The reader's own checks do not depend on which one it has.
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/CamtRow.h"
#include "statements/StatementRow.h"

namespace readers {

class CamtOutput
{
  public:
    virtual ~CamtOutput() = default;

    // Name of the input file with its extension, without the folder.
    virtual const std::string &FileName() const = 0;
    // The pending Balansen row.
    virtual StatementRow &Balance() = 0;
    // Inserts the pending balance row.
    virtual void InsertBalance() = 0;
    // Counts and inserts a Transactions row; answers the id later updates of
    // that row name.
    virtual int64_t InsertEntryRow(const CamtRow &row) = 0;
    // A booked entry starts at byteIndex of the data fed to the parser:
    // answers its number (NTRYcount) and counts it for the progress.
    virtual int64_t StartEntry(int64_t byteIndex) = 0;
    virtual void AddAccount(const std::string &account) = 0;
    virtual void SetStatus(const std::string &status) = 0;
    virtual void AddToTotal(int64_t count) = 0;
    // A stop check; throws CAMTMT940::JobCancelled.
    virtual void Checkpoint() = 0;

    // Updates of rows already inserted, by the id InsertEntryRow gave.
    virtual void UpdateAddtlNtryInf(int64_t row, std::string_view text) = 0;
    virtual void UpdateAmtDtlsAmt(int64_t row, double value) = 0;
    virtual void UpdateAmtDtlsAmt(int64_t row, std::string_view text) = 0;
    // The row counts as a whole entry: Details "false", Amt kept only for the
    // first row of the entry, AmtDtlsAmt NULL when its detail gave no amount.
    virtual void UpdateEntryAmountOnce(int64_t row, bool first, bool amountless) = 0;
};

} // namespace readers
