/*
 * Records the camt reader's calls as bytes and plays them back later. An entry in the batch is one
 * Op character followed by its operands; CamtBatchOutput writes them and ApplyCamtBatch must read
 * them in the same order and types, so the two change together. A row has no rowid while it is
 * recorded, so updates name it by its ordinal in the piece, which the replay looks up in the list
 * it fills.
 */
#include "readers/CamtBatch.h"

#include <stdexcept>

#include "readers/CamtFrameOutput.h"
#include "readers/RowBatch.h"
#include "statements/CAMTMT940.h"

namespace readers {

namespace {

using namespace batch;

enum Op : char {
    kEntryRow = 'T',
    kBalanceRow = 'B',
    kEntryStart = 'E',
    kAccount = 'A',
    kStatus = 'S',
    kTotal = 'N',
    kAddtlNtryInf = 'I',
    kAmtDtlsNumber = 'D',
    kAmtDtlsText = 'd',
    kAmountOnce = 'O',
};

} // namespace

CamtBatchOutput::CamtBatchOutput(const std::string &fileName, int64_t firstNumber,
                                 size_t batchBytes, std::function<bool(std::string &&)> send,
                                 const std::atomic<bool> &stop)
    : fileName_(fileName), firstNumber_(firstNumber), batchBytes_(batchBytes),
      send_(std::move(send)), stop_(stop)
{}

// Runs after a whole entry is written, so no batch ends inside one. Entries recorded without this
// call wait for a later one that makes it, or for the last Flush, so a batch can grow past
// batchBytes_.
void CamtBatchOutput::sent()
{
    if (batch_.size() >= batchBytes_ && !Flush())
        throw CAMTMT940::JobCancelled();
}

bool CamtBatchOutput::Flush()
{
    if (batch_.empty())
        return true;
    std::string full;
    // After the swap this buffer is the new batch_, with a quarter to spare for the entry that
    // crosses the limit: with batchBytes_ 1000 it takes 1250 bytes before it must grow.
    full.reserve(batchBytes_ + batchBytes_ / 4);
    full.swap(batch_);
    // A row repeats texts of its own batch only.
    lastEntry_.ForgetAll();
    return send_(std::move(full));
}

void CamtBatchOutput::InsertBalance()
{
    if (quiet_)
        return;
    batch_.push_back(char(kBalanceRow));
    putRow(batch_, balance_);
    sent();
}

int64_t CamtBatchOutput::InsertEntryRow(const CamtRow &row)
{
    if (quiet_)
        return 0;
    batch_.push_back(char(kEntryRow));
    PutCamtRow(batch_, row, &lastEntry_);
    sent();
    // The ordinal starts at 0 and runs on across Flush, so a later batch can still update a row
    // sent in an earlier one.
    return rows_++;
}

int64_t CamtBatchOutput::StartEntry(int64_t byteIndex)
{
    if (quiet_)
        return 0;
    const int64_t number = firstNumber_ + entries_++;
    batch_.push_back(char(kEntryStart));
    put(batch_, number);
    // When 200 bytes of start tags were fed before a piece at 5000, shift_ is 4800 and index 200
    // gives offset 5000.
    put(batch_, byteIndex + shift_);
    sent();
    return number;
}

void CamtBatchOutput::AddAccount(const std::string &account)
{
    if (quiet_)
        return;
    batch_.push_back(char(kAccount));
    putText(batch_, account);
}

void CamtBatchOutput::SetStatus(const std::string &status)
{
    if (quiet_)
        return;
    batch_.push_back(char(kStatus));
    putText(batch_, status);
}

void CamtBatchOutput::AddToTotal(int64_t count)
{
    if (quiet_)
        return;
    batch_.push_back(char(kTotal));
    put(batch_, count);
}

void CamtBatchOutput::Checkpoint()
{
    // The job's own request too: the inserting thread may be slow to pass it on.
    if (stop_.load(std::memory_order_acquire) || CAMTMT940::StopRequested())
        throw CAMTMT940::JobCancelled();
}

void CamtBatchOutput::UpdateAddtlNtryInf(int64_t row, std::string_view text)
{
    batch_.push_back(char(kAddtlNtryInf));
    put(batch_, row);
    putText(batch_, text);
    sent();
}

void CamtBatchOutput::UpdateAmtDtlsAmt(int64_t row, double value)
{
    batch_.push_back(char(kAmtDtlsNumber));
    put(batch_, row);
    put(batch_, value);
}

void CamtBatchOutput::UpdateAmtDtlsAmt(int64_t row, std::string_view text)
{
    batch_.push_back(char(kAmtDtlsText));
    put(batch_, row);
    putText(batch_, text);
}

void CamtBatchOutput::UpdateEntryAmountOnce(int64_t row, bool first, bool amountless)
{
    batch_.push_back(char(kAmountOnce));
    put(batch_, row);
    put(batch_, uint8_t(first));
    put(batch_, uint8_t(amountless));
    sent();
}

void ApplyCamtBatch(std::string_view batch, CamtFrameOutput &out, std::vector<int64_t> &rowids)
{
    out.BeginBatch();
    BatchReading in(batch);
    // rowids must still hold the rows of the piece's earlier batches; with three rows in it,
    // ordinal 2 is accepted and 3 throws.
    const auto rowid = [&](int64_t ordinal) {
        if (ordinal < 0 || size_t(ordinal) >= rowids.size())
            throw std::runtime_error("batch names a row it did not insert");
        return rowids[size_t(ordinal)];
    };
    while (in.More()) {
        switch (in.get<char>()) {
        case kEntryRow:
            rowids.push_back(out.InsertEntryCells(in.cells()));
            break;
        case kBalanceRow:
            out.InsertBalanceCells(in.cells());
            break;
        case kEntryStart: {
            const int64_t number = in.get<int64_t>();
            const int64_t at = in.get<int64_t>();
            // The frame counts for itself, so its number must come out equal to the one recorded
            // from firstNumber_.
            if (out.StartEntry(at) != number)
                throw std::runtime_error("entry numbers out of step");
            out.Checkpoint();
            break;
        }
        case kAccount:
            out.AddAccount(std::string(in.text()));
            break;
        case kStatus:
            out.SetStatus(std::string(in.text()));
            break;
        case kTotal:
            out.AddToTotal(in.get<int64_t>());
            break;
        case kAddtlNtryInf: {
            // Read into a local first: C++ leaves the evaluation order of call arguments open, and
            // the row must be taken before the text.
            const int64_t id = rowid(in.get<int64_t>());
            out.UpdateAddtlNtryInf(id, in.text());
            break;
        }
        case kAmtDtlsNumber: {
            const int64_t id = rowid(in.get<int64_t>());
            out.UpdateAmtDtlsAmt(id, in.get<double>());
            break;
        }
        case kAmtDtlsText: {
            const int64_t id = rowid(in.get<int64_t>());
            out.UpdateAmtDtlsAmt(id, in.text());
            break;
        }
        case kAmountOnce: {
            const int64_t id = rowid(in.get<int64_t>());
            const bool first = in.get<uint8_t>() != 0;
            out.UpdateEntryAmountOnce(id, first, in.get<uint8_t>() != 0);
            break;
        }
        default:
            // The length of an unknown entry's operands is unknown too, so reading cannot go on
            // behind it.
            throw std::runtime_error("unknown batch entry");
        }
    }
}

} // namespace readers
