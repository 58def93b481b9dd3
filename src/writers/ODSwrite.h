#pragma once
// Writes one result table to a spreadsheet file on the status window's
// worker thread. The window reads iRowCount while the writer runs and may ask
// it to stop; the writer checks that request once per row.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "shared/Dataset.h"

class ODSwrite
{
  public:
    // Raised until the spreadsheet writers exist.
    static constexpr std::string_view kNotAvailable =
        "Exporteren naar XLSX is nog niet beschikbaar.";

    ODSwrite() = default;
    virtual ~ODSwrite() = default;
    ODSwrite(const ODSwrite &) = delete;
    ODSwrite &operator=(const ODSwrite &) = delete;

    DatasetRef datasetIN;              // the table to write; set before the call
    platform::FolderItem fODSfileOUT;  // the target; set before the call
    std::atomic<int64_t> iRowCount{0}; // data rows written so far

    // The stop request of the thread that runs the writer (nullptr: none).
    void SetStopFlag(const std::atomic<bool> *flag) { stop_ = flag; }
    bool StopRequested() const { return stop_ && stop_->load(std::memory_order_acquire); }

    // Writes datasetIN as XLSX (numbered workbooks above the split size);
    // raises on failure, leaving no partial target.
    virtual void XLSXcreate();
    // Writes datasetIN as an ODS package; raises on failure.
    virtual void maakODSbestand();

  private:
    const std::atomic<bool> *stop_ = nullptr;
};
