// The MT940 reader: the shared line-reader frame around the MT940 walk.
#include <array>

#include "readers/MT940Conversions.h"
#include "readers/MT940Walker.h"
#include "readers/ReaderFrame.h"
#include "readers/Readers.h"
#include "statements/CAMTMT940.h"

namespace {

// Hands the walk's rows to the frame's prepared inserts and counters. The
// inserters' column positions are looked up once, not per entry.
class FrameSink : public MT940Sink
{
  public:
    explicit FrameSink(readers::ReaderFrame &frame)
        : frame_(frame), entryAt_(positions(frame.Entry())), balanceAt_(positions(frame.Balance()))
    {}

    int64_t BeginEntry() override
    {
        frame_.StartEntry();
        return CAMTMT940::iNTRYcount.load();
    }
    void InsertEntry(const MT940Row &row) override
    {
        copy(row, frame_.Entry(), entryAt_);
        frame_.EndEntry();
    }
    void InsertBalance(const MT940Row &row) override
    {
        RowInserter &balance = frame_.Balance();
        balance.Clear();
        copy(row, balance, balanceAt_);
        frame_.InsertBalance();
    }
    void AccountMet(const std::string &account) override { frame_.AddAccount(account); }

  private:
    using Positions = std::array<int, kMT940Columns>;

    // -1 for a column the table lacks; setting one still fails as by name.
    static Positions positions(const RowInserter &inserter)
    {
        Positions at{};
        for (size_t i = 0; i < kMT940Columns; ++i) {
            const char *name = MT940ColumnName(MT940Col(i));
            at[i] = inserter.HasColumn(name) ? inserter.Column(name) : -1;
        }
        return at;
    }
    static void copy(const MT940Row &row, RowInserter &inserter, const Positions &at)
    {
        for (size_t i = 0; i < kMT940Columns; ++i) {
            const MT940Col c = MT940Col(i);
            if (!row.IsSet(c))
                continue;
            if (at[i] < 0)
                inserter.Set(MT940ColumnName(c), row.Text(c));
            else // the row outlives the insert that follows
                inserter.SetViewAt(at[i], row.Text(c));
        }
    }

    readers::ReaderFrame &frame_;
    const Positions entryAt_;
    const Positions balanceAt_;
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
