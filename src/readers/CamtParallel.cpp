#include "readers/CamtParallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/OrderedQueue.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/processors.h"
#include "platform/text.h"
#include "platform/xmlreader.h"
#include "readers/Camt053reader.h"
#include "readers/CamtBatch.h"
#include "readers/CamtFrameOutput.h"
#include "readers/CamtSplit.h"
#include "readers/ReaderFrame.h"
#include "readers/Readers.h"
#include "readers/StatementLines.h"
#include "statements/CAMTMT940.h"

namespace readers {

namespace {

// A parser's buffer holds a block of the file. With a thread for each free
// core, blocks of 256 KiB keep a read some 15 MB below blocks of 1 MiB, in
// the same time.
constexpr size_t kFeedBlock = 256 << 10;
// What a piece's parser is fed before its piece, at most: the start tags of
// the elements open there (a document whose tags are longer is read serially).
constexpr int64_t kLongestStarts = 64 << 10;
// The piece index the feeding hook gets for a statement's head.
constexpr size_t kHead = SIZE_MAX;
// The inserting thread looks at the stop request at least this often.
constexpr std::chrono::milliseconds kStopCheck{50};

// Pieces of a small file are smaller, so that every thread has some.
size_t CamtPieceBytes(int64_t fileSize, size_t threads)
{
    constexpr int64_t kLargest = 2 << 20, kSmallest = 64 << 10;
    return size_t(std::clamp<int64_t>(fileSize / int64_t(4 * std::max<size_t>(threads, 1)),
                                      kSmallest, kLargest));
}

// What a piece's thread leaves for the inserting one.
struct PieceResult
{
    bool started = false; // start holds the state after the replay
    bool ok = false;
    bool last = false;
    std::string failure;
    Camt053reader::Carried start, end;
};

// A statement's head, read once for all pieces of the statement: each piece
// then feeds its parser only the start tags of the elements open at its
// first entry and takes up the state the head left.
struct StatementHead
{
    std::vector<std::pair<int64_t, int64_t>> replay;
    std::once_flag read;
    std::string failure; // "" when the head was read
    Camt053reader::Carried state;
};

class PieceReaders
{
  public:
    PieceReaders(const platform::InputFile &file, const std::string &fileName, std::string encoding,
                 bool checkUtf8, int64_t firstNumber, const CamtParallelOptions &options)
        : file_(file), fileName_(fileName), encoding_(std::move(encoding)), checkUtf8_(checkUtf8),
          firstNumber_(firstNumber), options_(options), queue_(options.queueBytes),
          split_(file, int64_t(options.pieceBytes))
    {}
    ~PieceReaders() { Stop(); }

    // Cuts the first piece; false when the file holds markup the cut cannot pass over.
    bool FirstPiece()
    {
        CamtPiece piece;
        split_.Next(piece);
        first_ = piece;
        return split_.Safe();
    }
    void Start(size_t threads)
    {
        for (size_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }
    void Stop()
    {
        stop_.store(true, std::memory_order_release);
        queue_.Stop();
        for (std::thread &t : threads_)
            t.join();
        threads_.clear();
    }

    // Inserts the pieces' rows in file order; "" when every piece was read
    // and applied, otherwise why the serial reader must read the file.
    std::string Insert(ReaderFrame &frame, size_t &pieces);

    // The most bytes a piece's parser was fed before the piece, and how many
    // statement heads were read for the pieces.
    int64_t LongestReplay() const { return longestReplay_.load(); }
    size_t HeadsRead() const { return headsRead_.load(); }

  private:
    void work();
    void parse(const CamtPiece &piece, StatementHead *head);
    void readHead(StatementHead &head);
    // The piece's or the job's stop request.
    bool stopping() const
    {
        return stop_.load(std::memory_order_acquire) || CAMTMT940::StopRequested();
    }
    // Feeds [at, end) of the file to the reader in blocks, looking at the stop
    // request between them, and counts them in fed; false when the parse
    // failed or stopped (why in failure).
    bool feed(Camt053reader &reader, size_t piece, int64_t at, int64_t end, int64_t &fed,
              Utf8Check *utf8, std::string &failure);
    void publish(size_t index, PieceResult &&result)
    {
        {
            std::lock_guard<std::mutex> lock(resultsM_);
            PieceResult &r = results_[index];
            const bool started = r.started;
            Camt053reader::Carried start = std::move(r.start);
            r = std::move(result);
            if (started && !r.started) {
                r.started = true;
                r.start = std::move(start);
            }
        }
        queue_.Finish(index);
    }

    const platform::InputFile &file_;
    const std::string fileName_;
    const std::string encoding_;
    const bool checkUtf8_;
    const int64_t firstNumber_;
    const CamtParallelOptions options_;
    platform::OrderedQueue<std::string> queue_;
    std::mutex splitM_;
    CamtSplit split_;
    std::optional<CamtPiece> first_;
    bool splitDone_ = false;
    // The head of the statement the last piece cut lies in; the pieces of a
    // statement follow each other, so one is enough.
    std::shared_ptr<StatementHead> head_;
    std::mutex resultsM_;
    std::map<size_t, PieceResult> results_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> longestReplay_{0};
    std::atomic<size_t> headsRead_{0};
    std::vector<std::thread> threads_;
};

void PieceReaders::work()
{
    while (!stopping()) {
        CamtPiece piece;
        std::shared_ptr<StatementHead> head;
        {
            std::lock_guard<std::mutex> lock(splitM_);
            if (first_) {
                piece = std::move(*first_);
                first_.reset();
            } else {
                if (splitDone_)
                    return;
                try {
                    if (!split_.Next(piece)) {
                        splitDone_ = true;
                        return;
                    }
                } catch (const std::exception &e) {
                    splitDone_ = true;
                    PieceResult failed;
                    failed.failure = e.what();
                    publish(piece.index, std::move(failed));
                    return;
                }
            }
            if (!piece.replay.empty()) {
                if (!head_ || head_->replay != piece.replay) {
                    head_ = std::make_shared<StatementHead>();
                    head_->replay = piece.replay;
                }
                head = head_;
            }
        }
        parse(piece, head.get());
    }
}

bool PieceReaders::feed(Camt053reader &reader, size_t piece, int64_t at, int64_t end, int64_t &fed,
                        Utf8Check *utf8, std::string &failure)
{
    // piece: the piece's index, or kHead for a statement's head
    const size_t block = options_.feedBytes ? options_.feedBytes : kFeedBlock;
    while (at < end) {
        if (stopping()) {
            failure = "stopped";
            return false;
        }
        const size_t n = size_t(std::min<int64_t>(int64_t(block), end - at));
        char *buffer = reader.Buffer(n);
        if (!buffer)
            return false;
        const size_t got = file_.ReadAt(uint64_t(at), buffer, n);
        if (got != n)
            throw platform::IOException("het bestand kan niet worden gelezen.");
        if (utf8 && !utf8->Feed(std::string_view(buffer, n))) {
            failure = "not UTF-8";
            return false;
        }
        if (!reader.ParseBuffer(n, false))
            return false;
        at += int64_t(n);
        fed += int64_t(n);
        if (options_.fed)
            options_.fed(piece, fed);
    }
    return true;
}

void PieceReaders::readHead(StatementHead &head)
{
    try {
        CamtBatchOutput out(
            fileName_, 0, options_.batchBytes, [](std::string &&) { return true; }, stop_);
        out.SetQuiet(true);
        Camt053reader reader(out, encoding_);
        std::string failure;
        bool ok = true;
        int64_t fed = 0;
        for (const auto &[offset, length] : head.replay)
            if (ok)
                ok = feed(reader, kHead, offset, offset + length, fed, nullptr, failure);
        headsRead_.fetch_add(1);
        if (!failure.empty())
            head.failure = failure;
        else if (!ok || reader.Cancelled())
            head.failure = "the state before the piece could not be read";
        else if (reader.CutTexts() > 0)
            head.failure = "texts cut";
        else
            head.state = reader.CarriedState();
    } catch (const std::exception &e) {
        head.failure = e.what();
    }
}

void PieceReaders::parse(const CamtPiece &piece, StatementHead *head)
{
    PieceResult result;
    result.last = piece.last;
    try {
        CamtBatchOutput out(
            fileName_, firstNumber_ + piece.entriesBefore, options_.batchBytes,
            [this, &piece](std::string &&batch) {
                const size_t bytes = batch.size();
                return queue_.Push(piece.index, std::move(batch), bytes);
            },
            stop_);
        Camt053reader reader(out, encoding_);
        bool ok = true;
        int64_t fed = 0;
        if (head) {
            std::call_once(head->read, [&] { readHead(*head); });
            int64_t starts = 0;
            for (const auto &range : piece.starts)
                starts += range.second;
            if (!head->failure.empty())
                result.failure = head->failure;
            else if (starts > kLongestStarts)
                result.failure = "start tags too long to feed before every piece";
            if (!result.failure.empty()) {
                publish(piece.index, std::move(result));
                return;
            }
            out.SetQuiet(true);
            std::string bytes;
            for (const auto &[offset, length] : piece.starts) {
                bytes.resize(size_t(length));
                bytes.resize(file_.ReadAt(uint64_t(offset), bytes.data(), bytes.size()));
                fed += int64_t(bytes.size());
                if (ok)
                    ok = reader.Parse(bytes, false);
            }
            out.SetQuiet(false);
            if (!ok) {
                result.failure = "the state before the piece could not be read";
                publish(piece.index, std::move(result));
                return;
            }
            reader.ResumeFrom(head->state);
            for (int64_t seen = longestReplay_.load();
                 fed > seen && !longestReplay_.compare_exchange_weak(seen, fed);)
                ;
        }
        out.SetByteShift(piece.begin - fed);
        {
            std::lock_guard<std::mutex> lock(resultsM_);
            PieceResult &r = results_[piece.index];
            r.start = reader.CarriedState();
            r.started = true;
        }
        Utf8Check utf8;
        int64_t fedOfPiece = 0;
        ok = feed(reader, piece.index, piece.begin, piece.end, fedOfPiece,
                  checkUtf8_ ? &utf8 : nullptr, result.failure);
        if (ok && piece.last)
            ok = reader.Parse({}, true);
        // Why the serial reader must read the file instead ("" when the piece holds).
        const auto fault = [&]() -> std::string {
            if (reader.Cancelled())
                return "stopped";
            if (!ok)
                return "the piece has a fault";
            if (checkUtf8_ && !utf8.Complete())
                return "not UTF-8";
            if (reader.CutTexts() > 0)
                return "texts cut";
            if (out.Entries() != piece.entries)
                return "entries not where the cut saw them";
            if (!piece.last && !reader.BetweenEntries())
                return "the piece does not end between entries";
            return out.Flush() ? "" : "stopped";
        };
        if (result.failure.empty())
            result.failure = fault();
        result.ok = result.failure.empty();
        result.end = reader.CarriedState();
    } catch (const std::exception &e) {
        result.ok = false;
        result.failure = e.what();
    }
    publish(piece.index, std::move(result));
}

std::string PieceReaders::Insert(ReaderFrame &frame, size_t &pieces)
{
    CamtFrameOutput out(frame);
    std::vector<int64_t> rowids;
    Camt053reader::Carried previous;
    std::string batch;
    for (size_t index = 0;; ++index) {
        rowids.clear();
        bool checked = index == 0;
        for (;;) {
            const auto got = queue_.Pop(index, batch, kStopCheck);
            if (got == platform::OrderedQueue<std::string>::Got::TimedOut) {
                frame.Checkpoint();
                continue;
            }
            if (got == platform::OrderedQueue<std::string>::Got::Stopped)
                return "stopped";
            if (!checked) {
                // The piece began from the state of its statement's start;
                // the pieces before it must have left the reader there.
                std::lock_guard<std::mutex> lock(resultsM_);
                const PieceResult &r = results_[index];
                if (r.started && !(r.start == previous))
                    return "a piece began in another state than the one before it left";
                checked = true;
            }
            if (got == platform::OrderedQueue<std::string>::Got::Finished)
                break;
            try {
                ApplyCamtBatch(batch, out, rowids);
            } catch (const CAMTMT940::JobCancelled &) {
                throw;
            } catch (const std::exception &e) {
                return e.what();
            }
            frame.Checkpoint();
        }
        PieceResult r;
        {
            std::lock_guard<std::mutex> lock(resultsM_);
            r = std::move(results_[index]);
            results_.erase(index);
        }
        if (!r.ok)
            return r.failure;
        previous = std::move(r.end);
        ++pieces;
        if (r.last)
            return {};
    }
}

// "" when the file can be read in pieces, with the encoding to parse them in.
std::string PieceEncoding(const std::filesystem::path &path, std::string &encoding, bool &checkUtf8)
{
    const std::string declared =
        platform::XmlEventReader::DeclaredEncoding(platform::ReadFileHead(path, 4096));
    if (declared.empty()) {
        // As the serial reader: UTF-8 when every byte is; the pieces check it.
        encoding = "UTF-8";
        checkUtf8 = true;
        return {};
    }
    if (platform::EqualsCI(declared, "UTF-8")) {
        encoding.clear();
        checkUtf8 = false;
        return {};
    }
    return "encoding " + declared;
}

// Reads the file in pieces into the open frame and commits; "" when done,
// otherwise why not, with the frame rolled back.
std::string ReadInPieces(ReaderFrame &frame, const CamtParallelOptions &options,
                         CamtParallelReport &report)
{
    std::string encoding;
    bool checkUtf8 = false;
    std::optional<platform::InputFile> file;
    try {
        if (std::string why = PieceEncoding(frame.FilePath(), encoding, checkUtf8); !why.empty())
            return why;
        file.emplace(frame.FilePath());
    } catch (const std::exception &e) {
        return e.what();
    }
    CAMTMT940::iBANKbytesTotal = int64_t(file->Size());
    const size_t threads = options.threads ? options.threads
                                           : CamtParsingThreads(std::thread::hardware_concurrency(),
                                                                platform::CurrentProcessorLoad());
    CamtParallelOptions chosen = options;
    chosen.pieceBytes =
        options.pieceBytes ? options.pieceBytes : CamtPieceBytes(int64_t(file->Size()), threads);
    PieceReaders readers(*file, frame.FileName(), encoding, checkUtf8,
                         CAMTMT940::iNTRYcount.load() + 1, chosen);
    try {
        if (!readers.FirstPiece())
            return "markup the cut cannot pass over";
    } catch (const std::exception &e) {
        return e.what();
    }
    readers.Start(threads);
    std::string why;
    const auto reported = [&] {
        report.longestReplay = readers.LongestReplay();
        report.headsRead = readers.HeadsRead();
    };
    try {
        why = readers.Insert(frame, report.pieces);
        readers.Stop();
        reported();
        if (why.empty())
            frame.Commit();
    } catch (const CAMTMT940::JobCancelled &) {
        readers.Stop();
        frame.Fail({});
        throw;
    } catch (const std::exception &e) {
        why = e.what();
    }
    readers.Stop();
    reported();
    if (!why.empty()) {
        frame.Fail({});
        // A piece that saw the job's stop first: the job was cancelled, not the cut.
        CAMTMT940::Checkpoint();
    }
    return why;
}

std::atomic<size_t> gThreads{0};
std::atomic<int64_t> gPiecesFrom{kCamtPiecesFrom};

} // namespace

size_t CamtParsingThreads(unsigned cores, const platform::ProcessorLoad &load)
{
    // The others' threads: the running ones but the caller, and no more than
    // the last minute's average, so that a burst of short tasks, or this
    // program's own work of a minute ago, takes no core from the read.
    double busy = 0;
    if (load.runnable)
        busy = std::max(0, *load.runnable - 1);
    if (load.lastMinute) {
        const double minute = std::floor(*load.lastMinute + 0.5);
        busy = load.runnable ? std::min(busy, minute) : minute;
    }
    // The inserting thread takes no core of its own: where cores are few the
    // parse is the bound, and the inserts wait for it much of the time (on
    // four free cores four parsing threads took 0.87 of the time of three).
    // Fewer than kMinThreads would leave the inserts waiting for the parse
    // even where the machine is full, but no more threads than the cores.
    const size_t all = std::max<size_t>(cores, 1);
    const size_t least = std::min(CamtParallelOptions::kMinThreads, all);
    const size_t most = std::min(CamtParallelOptions::kMaxThreads, all);
    const double parsing = double(cores) - busy;
    return std::clamp<size_t>(parsing >= 1 ? size_t(parsing) : 0, least, most);
}

void SetCamtReading(const CamtReading &reading)
{
    gThreads.store(reading.threads);
    gPiecesFrom.store(reading.piecesFrom);
}

CamtReading CurrentCamtReading()
{
    return {gThreads.load(), gPiecesFrom.load()};
}

bool CamtReadInPieces(int64_t fileSize)
{
    const CamtReading reading = CurrentCamtReading();
    return fileSize >= reading.piecesFrom &&
           (reading.threads > 0 || std::thread::hardware_concurrency() >= 2);
}

CamtParallelReport ReadCAMT053Parallel(const platform::FolderItem &file,
                                       const platform::FolderItem &database,
                                       const CamtParallelOptions &options)
{
    CamtParallelReport report;
    {
        ReaderFrame frame(file, database);
        if (!frame.Open())
            return report;
        frame.SetTotal(0);
        CAMTMT940::iXMLfase = 0;
        report.serialBecause = ReadInPieces(frame, options, report);
        if (report.serialBecause.empty()) {
            report.parallel = true;
            return report;
        }
    }
    // The frame rolled back what the pieces wrote; the serial reader starts afresh.
    CAMTMT940::bBANKklaar.store(false);
    report.pieces = 0;
    ReadCAMT053Serial(file, database);
    return report;
}

void ReadCAMT053(const platform::FolderItem &file, const platform::FolderItem &database)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file.Path(), error);
    if (!error && CamtReadInPieces(int64_t(size))) {
        CamtParallelOptions options;
        options.threads = CurrentCamtReading().threads;
        ReadCAMT053Parallel(file, database, options);
    } else
        ReadCAMT053Serial(file, database);
}

} // namespace readers
