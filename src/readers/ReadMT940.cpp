// The MT940 reader: the shared line-reader frame around the MT940 walk.
#include "readers/MT940Conversions.h"
#include "readers/MT940Walker.h"
#include "readers/ReaderFrame.h"
#include "readers/Readers.h"
#include "statements/CAMTMT940.h"

namespace {

// Hands the walk's rows to the frame's inserts and counters.
class FrameSink : public MT940Sink
{
  public:
    explicit FrameSink(readers::ReaderFrame &frame) : frame_(frame) {}

    int64_t BeginEntry() override
    {
        frame_.StartEntry();
        return CAMTMT940::iNTRYcount.load();
    }
    // The walk's row holds every column of the entry, those StartEntry sets too.
    void InsertEntry(const StatementRow &row) override { frame_.InsertEntryRow(row); }
    void InsertBalance(const StatementRow &row) override { frame_.InsertBalance(row); }
    void AccountMet(const std::string &account) override { frame_.AddAccount(account); }

  private:
    readers::ReaderFrame &frame_;
};

} // namespace

void readers::ReadMT940(const platform::FolderItem &file, const platform::FolderItem &database)
{
    std::optional<FrameSink> sink;
    std::optional<MT940Walk> walk;
    bool failed = false;
    readers::RunLineReader(
        file, database,
        [&](readers::ReaderFrame &frame, const readers::Lines &lines, size_t &index) {
            if (failed)
                return;
            if (!walk) {
                sink.emplace(frame);
                walk.emplace(lines, frame.FileName(), *sink);
            }
            // A walk that stops early keeps the rows read so far; the message
            // says where the file broke off.
            if (!walk->Step(index)) {
                failed = true;
                readers::AppendReaderError(walk->ErrorText());
            }
        });
}
