// The MT940 reader: the shared line-reader frame around the MT940 walk. A
// large file is walked on a thread of its own beside the inserts, which stay
// on the calling thread with its connection; both store the same.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/OrderedQueue.h"
#include "readers/MT940Conversions.h"
#include "readers/MT940Walker.h"
#include "readers/ReaderFrame.h"
#include "readers/Readers.h"
#include "readers/RowBatch.h"
#include "statements/CAMTMT940.h"

namespace {

// Below this a thread costs more than it gives.
constexpr int64_t kBesideFrom = 4 << 20;
constexpr size_t kBatchBytes = 256 << 10;
constexpr size_t kQueueBytes = 8 << 20;
constexpr std::chrono::milliseconds kStopCheck{50};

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

enum Op : char {
    kEntryStart = 'E',
    kEntryRow = 'T',
    kBalanceRow = 'B',
    kAccount = 'A',
    kTotal = 'N',
    kStatus = 'S',
    kMessage = 'X',
};

// The walk's rows, progress and messages packed for the inserting thread, in
// the order the walk made them.
class BatchSink : public MT940Sink
{
  public:
    BatchSink(int64_t firstNumber, std::function<bool(std::string &&)> send)
        : next_(firstNumber), send_(std::move(send))
    {
    }
    int64_t BeginEntry() override
    {
        batch_ += kEntryStart;
        readers::batch::put(batch_, next_);
        return next_++;
    }
    void InsertEntry(const StatementRow &row) override
    {
        batch_ += kEntryRow;
        readers::batch::putRow(batch_, row);
        sent();
    }
    void InsertBalance(const StatementRow &row) override
    {
        batch_ += kBalanceRow;
        readers::batch::putRow(batch_, row);
        sent();
    }
    void AccountMet(const std::string &account) override
    {
        batch_ += kAccount;
        readers::batch::putText(batch_, account);
    }
    void Total(int64_t total)
    {
        batch_ += kTotal;
        readers::batch::put(batch_, total);
    }
    void Status(const std::string &status)
    {
        batch_ += kStatus;
        readers::batch::putText(batch_, status);
    }
    void Message(const std::string &text)
    {
        batch_ += kMessage;
        readers::batch::putText(batch_, text);
    }
    bool Flush()
    {
        if (batch_.empty())
            return true;
        std::string full;
        full.swap(batch_);
        return send_(std::move(full));
    }

  private:
    void sent()
    {
        if (batch_.size() >= kBatchBytes && !Flush())
            throw CAMTMT940::JobCancelled();
    }
    int64_t next_;
    std::function<bool(std::string &&)> send_;
    std::string batch_;
};

void Apply(std::string_view batch, readers::ReaderFrame &frame)
{
    using namespace readers::batch;
    BatchReading in(batch);
    BatchReading::Row row;
    while (in.More()) {
        switch (in.get<char>()) {
        case kEntryStart: {
            const int64_t number = in.get<int64_t>();
            frame.StartEntry();
            if (CAMTMT940::iNTRYcount.load() != number)
                throw std::runtime_error("entry numbers out of step");
            frame.Checkpoint();
            break;
        }
        case kEntryRow:
            in.row(row);
            frame.InsertEntryCells(row);
            break;
        case kBalanceRow:
            in.row(row);
            frame.InsertBalanceCells(row);
            break;
        case kAccount:
            frame.AddAccount(std::string(in.text()));
            break;
        case kTotal:
            frame.SetTotal(in.get<int64_t>());
            break;
        case kStatus:
            frame.SetStatus(std::string(in.text()));
            break;
        case kMessage:
            readers::AppendReaderError(std::string(in.text()));
            break;
        default:
            throw std::runtime_error("unknown batch entry");
        }
    }
}

} // namespace

void readers::ReadMT940Serial(const platform::FolderItem &file,
                              const platform::FolderItem &database)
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

void readers::ReadMT940Beside(const platform::FolderItem &file,
                              const platform::FolderItem &database)
{
    ReaderFrame frame(file, database);
    platform::OrderedQueue<std::string> queue(kQueueBytes);
    std::atomic<bool> stop{false};
    std::thread walker;
    const auto finish = [&] {
        stop = true;
        queue.Stop();
        if (walker.joinable())
            walker.join();
    };
    try {
        if (!frame.Open())
            return;
        // What RunLineReader does for ReadMT940Serial, on the walker's thread;
        // what it throws is kept for the frame to report here.
        std::string failure;
        bool cancelled = false;
        const std::filesystem::path path = frame.FilePath();
        const std::string fileName = frame.FileName();
        walker = std::thread([&, path, fileName, first = CAMTMT940::iNTRYcount.load() + 1] {
            BatchSink sink(first, [&](std::string &&batch) {
                const size_t bytes = batch.size();
                return queue.Push(0, std::move(batch), bytes);
            });
            const auto checkpoint = [&] {
                if (stop.load() || CAMTMT940::StopRequested())
                    throw CAMTMT940::JobCancelled();
            };
            try {
                Lines::FileOptions read;
                read.checkpoint = checkpoint;
                Lines lines = Lines::OfFile(path, std::move(read));
                sink.Total(int64_t(lines.size()) - 1);
                sink.Status("TRAN");
                std::optional<MT940Walk> walk;
                bool failed = false;
                for (size_t i = 0; i < lines.size(); ++i) {
                    if (!failed) {
                        if (!walk)
                            walk.emplace(lines, fileName, sink);
                        if (!walk->Step(i)) {
                            failed = true;
                            sink.Message(walk->ErrorText());
                        }
                    }
                    checkpoint();
                    lines.Release(i + 1);
                }
                lines.CheckComplete();
                if (lines.CutLines() > 0)
                    sink.Message(LongTextsText(fileName, lines.CutLines(), lines.FirstCutLine()));
                if (!sink.Flush())
                    cancelled = true;
            } catch (const CAMTMT940::JobCancelled &) {
                cancelled = true;
            } catch (const std::exception &e) {
                sink.Flush();
                failure = e.what();
            } catch (...) {
                sink.Flush();
                failure = "onbekende fout.";
            }
            queue.Finish(0);
        });
        std::string batch;
        for (;;) {
            const auto got = queue.Pop(0, batch, kStopCheck);
            if (got == platform::OrderedQueue<std::string>::Got::TimedOut) {
                frame.Checkpoint();
                continue;
            }
            if (got != platform::OrderedQueue<std::string>::Got::Item)
                break;
            Apply(batch, frame);
            frame.Checkpoint();
        }
        finish();
        if (cancelled)
            throw CAMTMT940::JobCancelled();
        if (!failure.empty()) {
            frame.Fail(failure);
            return;
        }
        frame.Commit();
    } catch (const CAMTMT940::JobCancelled &) {
        finish();
        frame.Fail({});
        throw;
    } catch (const std::exception &e) {
        finish();
        frame.Fail(e.what());
    } catch (...) {
        finish();
        frame.Fail("onbekende fout.");
    }
}

void readers::ReadMT940(const platform::FolderItem &file, const platform::FolderItem &database)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file.Path(), error);
    if (!error && int64_t(size) >= kBesideFrom && std::thread::hardware_concurrency() >= 2)
        ReadMT940Beside(file, database);
    else
        ReadMT940Serial(file, database);
}
