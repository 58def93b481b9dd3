// The MT940 reader: the shared line-reader frame around the MT940 walk. A
// large file is walked on a thread of its own beside the inserts
// (RunLineReaderBeside); both store the same.
#include <functional>
#include <optional>

#include "readers/MT940Conversions.h"
#include "readers/MT940Walker.h"
#include "readers/ReaderFrame.h"
#include "readers/Readers.h"

namespace {

// Hands the walk's rows to the frame's inserts and counters.
class FrameSink : public MT940Sink
{
  public:
    explicit FrameSink(readers::ReaderFrame &frame) : frame_(frame) {}

    int64_t BeginEntry() override { return frame_.StartEntry(); }
    // The walk's row holds every column of the entry, those StartEntry sets too.
    void InsertEntry(const StatementRow &row) override { frame_.InsertEntryRow(row); }
    void InsertBalance(const StatementRow &row) override { frame_.InsertBalance(row); }
    void AccountMet(const std::string &account) override { frame_.AddAccount(account); }

  private:
    readers::ReaderFrame &frame_;
};

// The walk over the lines, one handler call a line; it keeps its state.
class Handler
{
  public:
    void operator()(readers::ReaderFrame &frame, const readers::Lines &lines, size_t &index)
    {
        if (failed_)
            return;
        if (!walk_) {
            sink_.emplace(frame);
            walk_.emplace(lines, frame.FileName(), *sink_);
        }
        // A walk that stops early keeps the rows read so far; the message
        // says where the file broke off.
        if (!walk_->Step(index)) {
            failed_ = true;
            frame.Report(walk_->ErrorText());
        }
    }

  private:
    std::optional<FrameSink> sink_;
    std::optional<MT940Walk> walk_;
    bool failed_ = false;
};

} // namespace

void readers::ReadMT940With(LineRunner run, const platform::FolderItem &file,
                            const platform::FolderItem &database)
{
    Handler handler;
    run(file, database, std::ref(handler), {});
}

void readers::ReadMT940(const platform::FolderItem &file, const platform::FolderItem &database)
{
    ReadMT940With(LineRunnerFor(file), file, database);
}
