/*
 * Forwards most calls to the ReaderFrame and adds the entry count and the row updates itself. Rows
 * come in by two ways: a reader calls InsertEntryRow, while ApplyCamtBatch calls BeginBatch and
 * then hands over packed cells. Both ways answer the frame's row id, which the updates take as
 * rowid.
 */
#pragma once
// The camt reader's output into the file's frame: rows go into the frame's
// inserts on its connection, progress and counters into the job state.
#include <optional>

#include "platform/db.h"
#include "readers/CamtOutput.h"
#include "readers/ReaderFrame.h"

namespace readers {

class CamtFrameOutput final : public CamtOutput
{
  public:
    explicit CamtFrameOutput(ReaderFrame &frame) : frame_(frame) {}

    const std::string &FileName() const override { return frame_.FileName(); }
    StatementRow &Balance() override { return frame_.Balance(); }
    void InsertBalance() override { frame_.InsertBalance(); }
    int64_t InsertEntryRow(const CamtRow &row) override { return frame_.InsertEntryCells(row); }
    // A template so that the cells of a batch reach the frame in their own type, without a CamtRow
    // built in between.
    template <class Row> int64_t InsertEntryCells(const Row &row)
    {
        return frame_.InsertEntryCells(row);
    }
    template <class Row> void InsertBalanceCells(const Row &row) { frame_.InsertBalanceCells(row); }
    int64_t StartEntry(int64_t byteIndex) override;
    void AddAccount(const std::string &account) override { frame_.AddAccount(account); }
    void SetStatus(const std::string &status) override { frame_.SetStatus(status); }
    void AddToTotal(int64_t count) override { frame_.AddToTotal(count); }
    void Checkpoint() override { frame_.Checkpoint(); }
    void BeginBatch() { frame_.BeginBatch(); }

    void UpdateAddtlNtryInf(int64_t row, std::string_view text) override;
    void UpdateAmtDtlsAmt(int64_t row, double value) override;
    void UpdateAmtDtlsAmt(int64_t row, std::string_view text) override;
    void UpdateEntryAmountOnce(int64_t row, bool first, bool amountless) override;

  private:
    // Held by reference, so the frame must outlive this object.
    ReaderFrame &frame_;
    // Empty until their first update; amtDtlsAmt_ serves both the number and the text.
    std::optional<platform::Statement> addtlNtryInf_, amtDtlsAmt_, amountOnce_;
};

} // namespace readers
