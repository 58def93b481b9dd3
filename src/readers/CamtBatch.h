#pragma once
// The camt reader's output as a batch of bytes, for a piece of the file
// parsed on a thread of its own: rows, entry starts, progress and updates in
// the order the reader made them, applied to the file's frame by the one
// thread that inserts (ApplyCamtBatch). Rows are packed column by column, so
// a batch costs about the bytes of its texts.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/CamtOutput.h"
#include "readers/RowBatch.h"

namespace readers {

class CamtFrameOutput;

class CamtBatchOutput final : public CamtOutput
{
  public:
    // send takes each batch when it reaches batchBytes (and the last one at
    // Flush); it answers false when the import stopped. firstNumber: the
    // NTRYcount of the piece's first entry.
    CamtBatchOutput(const std::string &fileName, int64_t firstNumber, size_t batchBytes,
                    std::function<bool(std::string &&)> send, const std::atomic<bool> &stop);

    // While quiet, nothing is recorded: the reader is brought to the state
    // where its piece begins.
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    // Added to the parser's byte index to give the offset in the file.
    void SetByteShift(int64_t shift) { shift_ = shift; }
    // Entries started since the end of the quiet part.
    int64_t Entries() const { return entries_; }
    // Sends what is left; false when the import stopped.
    bool Flush();

    const std::string &FileName() const override { return fileName_; }
    StatementRow &Balance() override { return balance_; }
    void InsertBalance() override;
    int64_t InsertEntryRow(const CamtRow &row) override;
    int64_t StartEntry(int64_t byteIndex) override;
    void AddAccount(const std::string &account) override;
    void SetStatus(const std::string &status) override;
    void AddToTotal(int64_t count) override;
    void Checkpoint() override;
    void UpdateAddtlNtryInf(int64_t row, std::string_view text) override;
    void UpdateAmtDtlsAmt(int64_t row, double value) override;
    void UpdateAmtDtlsAmt(int64_t row, std::string_view text) override;
    void UpdateEntryAmountOnce(int64_t row, bool first, bool amountless) override;

  private:
    void sent();
    std::string fileName_;
    int64_t firstNumber_;
    size_t batchBytes_;
    std::function<bool(std::string &&)> send_;
    const std::atomic<bool> &stop_;
    bool quiet_ = false;
    int64_t shift_ = 0;
    int64_t entries_ = 0;
    int64_t rows_ = 0;
    StatementRow balance_;
    std::string batch_;
    batch::RepeatedTexts lastEntry_; // the texts of the batch's last entry row
};

// Applies a batch to the frame's output: rows are inserted, counted and their
// rowids kept in rowids (a piece's row ids, by the order the piece made them).
// Throws what the frame throws (a failed insert, a cancel), and
// std::runtime_error when an entry's number is not the one the frame counts.
void ApplyCamtBatch(std::string_view batch, CamtFrameOutput &out, std::vector<int64_t> &rowids);

} // namespace readers
