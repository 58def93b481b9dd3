/*
 * Turns what a reader finds in a file into database rows, kept in one transaction per file: Open
 * begins it, Commit ends it, and any other way out rolls rows, counters and accounts back. A frame
 * works in one of two modes. The file's own frame writes to the database and the shared CAMTMT940
 * state directly; one made with a Beside writes each call as a letter and its values into a batch.
 * Those batches travel through a queue to the file's frame, where Apply replays them in order.
 * RunLineReader does everything on one thread, RunLineReaderBeside splits walking and inserting
 * over two, and LineRunnerFor picks between them by file size.
 */
#include "readers/ReaderFrame.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "platform/OrderedQueue.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "readers/RowBatch.h"
#include "statements/CAMTMT940.h"

namespace readers {

namespace {
// A beside frame's batch is sent when it holds this much.
constexpr size_t kBesideBatchBytes = 256 << 10;
// What a batch is made with at once: its size and the row that fills it.
constexpr size_t kBesideBatchRoom = kBesideBatchBytes + (16 << 10);
// The size the queue between walker and inserter is made with: 8 MB against batches of about 256
// KB is some 32 of them.
constexpr size_t kBesideQueueBytes = 8 << 20;
// A beside frame sends the bytes read when they have grown by this much.
constexpr int64_t kBesideReadStep = 64 << 10;
// The inserting thread looks at the stop request at least this often.
constexpr std::chrono::milliseconds kBesideStopCheck{50};
} // namespace

// --- Value forms ---

std::string DateText(int year, int month, int day)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::string DecimalText(int64_t value)
{
    return std::to_string(value);
}

// Reads the number at the start of the text and ignores what follows it: " -12.50 EUR" gives
// -12.5, ".5" gives 0.5, and a text without digits gives 0.
double NumberValue(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    bool any = i > digits;
    if (i < s.size() && s[i] == '.') {
        size_t f = i + 1;
        while (f < s.size() && s[f] >= '0' && s[f] <= '9')
            ++f;
        // A point counts when a digit follows it; of "12." the point stays outside the range and
        // 12 is read.
        if (f > i + 1) {
            any = true;
            i = f;
        }
    }
    if (!any)
        return 0;
    // from_chars, not strtod: a decimal-comma locale would stop it at the point.
    if (s[start] == '+')
        ++start;
    // from_chars leaves value alone when the number does not fit a double, so the 0 set here is
    // then the result.
    double value = 0;
    std::from_chars(s.data() + start, s.data() + i, value);
    return value;
}

// Adds a message to the shared error text, with a dashed rule before it when an earlier message is
// there already. An empty message adds nothing, not even the rule.
void AppendReaderError(const std::string &message)
{
    if (message.empty())
        return;
    if (!CAMTMT940::sERROR.Empty())
        CAMTMT940::AddError("\n\n" + std::string(87, '-') + "\n\n");
    CAMTMT940::AddError(message);
}

// The text says that nothing of the file was stored, so it is true only after a rollback; Fail
// keeps that order.
std::string FileFailureText(const std::string &fileName, const std::string &what)
{
    return "Het bestand \"" + fileName + "\" kon niet worden ingelezen: " + what +
           "\nEr is niets uit dit bestand opgeslagen.";
}

// --- The frame ---

ReaderFrame::ReaderFrame(const platform::FolderItem &file, const platform::FolderItem &database)
    : filePath_(file.Path()), databasePath_(database.Path()), fileName_(file.Name())
{
    // The counts as they stand before this file. rollback puts them back, so the entries and
    // accounts of earlier files stay counted.
    startEntries_ = CAMTMT940::iNTRYcount.load();
    startDetails_ = CAMTMT940::iDETAILcount.load();
    startAccounts_ = CAMTMT940::sIBANread.size();
}

// A beside frame gets no database path and takes no starting counts: it has nothing to roll back.
// It numbers entries itself from firstNumber, which must be the number the file's frame will count
// next.
ReaderFrame::ReaderFrame(const platform::FolderItem &file, Beside beside)
    : filePath_(file.Path()), fileName_(file.Name()), beside_(std::move(beside))
{
    nextNumber_ = beside_->firstNumber;
    batch_.reserve(kBesideBatchRoom);
}

// A frame left without Commit undoes its work here. After Fail this is a second rollback: open_ is
// false by then, so it just sets the counters again. bBANKklaar comes last, when the counters have
// their final values.
ReaderFrame::~ReaderFrame()
{
    if (beside_)
        return;
    if (!committed_)
        rollback();
    CAMTMT940::bBANKklaar.store(true);
}

// Must succeed before rows are written, as it creates the two inserters. Each failure has been
// rolled back and reported through Fail by the time false is returned, so the caller simply stops.
bool ReaderFrame::Open()
{
    CAMTMT940::sBANKstatus.Set("START");
    CAMTMT940::iBANKcurrent.store(0);
    SetBytesRead(0);
    SetBytesTotal(0);
    if (!platform::FolderItem(filePath_).Exists()) {
        Fail("het bestand bestaat niet.");
        return false;
    }
    CAMTMT940::DBbf = platform::Database(databasePath_);
    CAMTMT940::UnsyncedWhenBuilding(CAMTMT940::DBbf);
    if (!CAMTMT940::DBbf.Connect()) {
        Fail("de database kon niet worden geopend (" + CAMTMT940::DBbf.ErrorMessage() + ").");
        return false;
    }
    // Set before Begin, so that a Begin that fails still has its connection closed by rollback.
    open_ = true;
    if (!CAMTMT940::DBbf.Begin()) {
        Fail("de database kon niet worden bijgewerkt (" + CAMTMT940::DBbf.ErrorMessage() + ").");
        return false;
    }
    try {
        entryOut_.emplace(CAMTMT940::DBbf, "Transactions");
        balanceOut_.emplace(CAMTMT940::DBbf, "Balansen");
    } catch (const std::exception &e) {
        Fail(std::string("de database is niet bruikbaar (") + e.what() + ").");
        return false;
    }
    return true;
}

// Begins a new entry: the previous cells are cleared and the entry's number, file name and Details
// are filled in. Beside the inserts the number goes along in an 'E' record, so that Apply can
// compare it with its own count.
int64_t ReaderFrame::StartEntry()
{
    using Col = StatementSchema::Col;
    entry_.Clear();
    int64_t n = 0;
    if (beside_) {
        n = nextNumber_++;
        record('E');
        batch::put(batch_, n);
    } else {
        n = countEntry();
    }
    // 24 characters hold any int64_t, which takes 20 at most with its sign. to_chars writes no
    // closing zero, hence the length taken from done.ptr.
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, n);
    entry_.Set(Col::NTRYcount, std::string_view(digits, size_t(done.ptr - digits)));
    entry_.Set(Col::FileName, fileName_);
    entry_.Set(Col::Details, "false");
    return n;
}

void ReaderFrame::EndEntry()
{
    InsertEntryRow();
}

// Returns the handle UpdateRows takes for this row. In the file's frame it is the database's row
// id; in a beside frame, which cannot know that yet, it is the row's ordinal, which Apply later
// exchanges for the id.
int64_t ReaderFrame::InsertEntryRow(const StatementRow &row)
{
    if (beside_) {
        record('T');
        // lastEntry_ lets a row refer to texts of an earlier row in the same batch; Flush must
        // therefore forget them when it starts a new one.
        batch::putRow(batch_, row, &lastEntry_);
        sent();
        return nextRow_++;
    }
    ++CAMTMT940::iDETAILcount;
    entryOut_->Insert(row);
    return CAMTMT940::DBbf.LastRowID();
}

// Gives the count after adding: with 40 entries counted before, the next one is 41.
int64_t ReaderFrame::countEntry()
{
    ++CAMTMT940::iBANKcurrent;
    return ++CAMTMT940::iNTRYcount;
}

void ReaderFrame::countEntryRow()
{
    ++CAMTMT940::iDETAILcount;
}

int64_t ReaderFrame::lastRowId() const
{
    return CAMTMT940::DBbf.LastRowID();
}

void ReaderFrame::InsertBalance(const StatementRow &row)
{
    if (beside_) {
        record('B');
        batch::putRow(batch_, row);
        sent();
        return;
    }
    balanceOut_->Insert(row);
}

void ReaderFrame::AddAccount(const std::string &account)
{
    if (beside_) {
        record('A');
        batch::putText(batch_, account);
        return;
    }
    CAMTMT940::AddIBANread(account);
}

void ReaderFrame::SetStatus(const std::string &status)
{
    if (beside_) {
        record('S');
        batch::putText(batch_, status);
        return;
    }
    CAMTMT940::sBANKstatus.Set(status);
}

void ReaderFrame::SetTotal(int64_t total)
{
    if (beside_) {
        record('N');
        batch::put(batch_, total);
        return;
    }
    CAMTMT940::iBANKtotal.store(total);
}

void ReaderFrame::AddToTotal(int64_t count)
{
    if (beside_) {
        record('+');
        batch::put(batch_, count);
        return;
    }
    CAMTMT940::iBANKtotal += count;
}

namespace {
// One hook shared by all frames, held in a function static so that it exists by its first use,
// whichever caller comes first.
std::function<void()> &checkpointWatch()
{
    static std::function<void()> watch;
    return watch;
}
} // namespace

// A beside frame looks at its stop flag and leaves the watch and the shared checkpoint to the
// file's frame, which runs on the inserting thread.
void ReaderFrame::Checkpoint()
{
    if (beside_) {
        if (beside_->stop && beside_->stop->load(std::memory_order_acquire))
            throw CAMTMT940::JobCancelled();
        return;
    }
    if (const std::function<void()> &watch = checkpointWatch())
        watch();
    CAMTMT940::Checkpoint();
}

void ReaderFrame::WatchCheckpoints(std::function<void()> watch)
{
    checkpointWatch() = std::move(watch);
}

void ReaderFrame::SetBytesRead(int64_t read)
{
    // Beside the inserts the bar follows the rows stored, not the walk: a
    // value goes with the rows once the walk has come this far, and the last
    // one with the batch (Flush).
    if (beside_) {
        readPending_ = read;
        // With 0 sent, a read of 40000 is merely remembered; one of 70000 passes the 65536 step
        // and is recorded.
        if (read - readSent_ >= kBesideReadStep)
            recordRead();
        return;
    }
    // Once a line: a value for the bar, which orders nothing else.
    CAMTMT940::iBANKbytesRead.store(read, std::memory_order_relaxed);
}

void ReaderFrame::SetBytesTotal(int64_t total)
{
    CAMTMT940::iBANKbytesTotal.store(total);
}

// The SQL must take the text as ?1 and the row as ?2. Each distinct SQL text is prepared once and
// kept in updates_. Beside the inserts the row is an ordinal from InsertEntryRow, and the update
// keeps its place among the rows, so it finds the same rows stored as it would on one thread.
void ReaderFrame::UpdateRows(const std::string &sql, std::string_view text, int64_t row)
{
    if (beside_) {
        record('U');
        batch::putText(batch_, sql);
        batch::putText(batch_, text);
        batch::put(batch_, row);
        sent();
        return;
    }
    auto it = updates_.find(sql);
    if (it == updates_.end())
        it = updates_.emplace(sql, CAMTMT940::DBbf.Prepare(sql)).first;
    platform::Statement &st = it->second;
    st.Bind(1, text);
    st.Bind(2, row);
    if (!st.Execute())
        throw platform::DatabaseException(st.ErrorMessage(), st.ErrorCode());
}

void ReaderFrame::Report(const std::string &message)
{
    if (beside_) {
        record('X');
        batch::putText(batch_, message);
        return;
    }
    AppendReaderError(message);
}

// Each letter needs a case in Apply that reads the same values in the same order; the records
// carry nothing else to tell them apart.
void ReaderFrame::record(char op)
{
    batch_ += op;
}

void ReaderFrame::recordRead()
{
    record('R');
    batch::put(batch_, readPending_);
    readSent_ = readPending_;
}

// Called after rows and updates, not after the small records, which wait for the next of these or
// for the final Flush. A refused batch ends the walk as a cancellation.
void ReaderFrame::sent()
{
    if (batch_.size() >= kBesideBatchBytes && !Flush())
        throw CAMTMT940::JobCancelled();
}

// False means that the queue no longer takes batches. The last read position goes in behind the
// rows, so the bar does not run ahead of them.
bool ReaderFrame::Flush()
{
    if (!beside_)
        return true;
    if (readPending_ != readSent_)
        recordRead();
    if (batch_.empty())
        return true;
    std::string full;
    full.swap(batch_);
    // A row repeats texts of its own batch only.
    lastEntry_.ForgetAll();
    // A batch grows to its size at once, not by doubling.
    batch_.reserve(kBesideBatchRoom);
    return beside_->send(std::move(full));
}

// Replays a batch in the file's frame. rowids belongs to the whole file, not to one batch:
// ordinals go on counting, so ordinal 2 is the third row inserted even when an update for it
// arrives batches later.
void ReaderFrame::Apply(std::string_view bytes, std::vector<int64_t> &rowids)
{
    BeginBatch();
    batch::BatchReading in(bytes);
    while (in.More()) {
        switch (in.get<char>()) {
        case 'E': {
            // The entry's cells come with its row: only the counts are kept here.
            if (countEntry() != in.get<int64_t>())
                throw std::runtime_error("entry numbers out of step");
            Checkpoint();
            break;
        }
        case 'T':
            rowids.push_back(InsertEntryCells(in.cells()));
            break;
        case 'B':
            InsertBalanceCells(in.cells());
            break;
        case 'A':
            AddAccount(std::string(in.text()));
            break;
        case 'S':
            SetStatus(std::string(in.text()));
            break;
        case 'N':
            SetTotal(in.get<int64_t>());
            break;
        case '+':
            AddToTotal(in.get<int64_t>());
            break;
        case 'U': {
            const std::string sql(in.text());
            const std::string_view text = in.text();
            const int64_t ordinal = in.get<int64_t>();
            // Rows are appended as they are inserted, so an ordinal at or past the end names a row
            // that has not come by yet.
            if (ordinal < 0 || size_t(ordinal) >= rowids.size())
                throw std::runtime_error("batch names a row it did not insert");
            UpdateRows(sql, text, rowids[size_t(ordinal)]);
            break;
        }
        case 'X':
            Report(std::string(in.text()));
            break;
        case 'R':
            SetBytesRead(in.get<int64_t>());
            break;
        default:
            throw std::runtime_error("unknown batch entry");
        }
    }
}

void ReaderFrame::BeginBatch()
{
    if (entryOut_)
        entryOut_->NewBatch();
}

// The prepared statements and inserters go first, since they were made on the connection closed
// here. If the commit fails, open_ is still true and committed_ false, so the caller's Fail can
// roll back and close.
void ReaderFrame::Commit()
{
    updates_.clear();
    entryOut_.reset();
    balanceOut_.reset();
    if (!CAMTMT940::DBbf.Commit())
        throw platform::DatabaseException("commit: " + CAMTMT940::DBbf.ErrorMessage());
    committed_ = true;
    open_ = false;
    CAMTMT940::DBbf.Close();
}

// Can be run more than once, and after an Open that got only part of the way: the connection is
// touched only while open_, and rolled back only inside a transaction.
void ReaderFrame::rollback()
{
    updates_.clear();
    entryOut_.reset();
    balanceOut_.reset();
    if (open_) {
        if (CAMTMT940::DBbf.InTransaction())
            CAMTMT940::DBbf.Rollback();
        CAMTMT940::DBbf.Close();
        open_ = false;
    }
    CAMTMT940::iNTRYcount.store(startEntries_);
    CAMTMT940::iDETAILcount.store(startDetails_);
    CAMTMT940::sIBANread.Truncate(startAccounts_);
}

// An empty message rolls back without reporting, which is how a cancelled job ends.
void ReaderFrame::Fail(const std::string &message)
{
    rollback();
    committed_ = false;
    if (!message.empty())
        AppendReaderError(FileFailureText(fileName_, message));
}

// As Fail, but the text is reported as it stands, without the file name and the closing sentence
// around it.
void ReaderFrame::FailWithText(const std::string &text)
{
    rollback();
    committed_ = false;
    AppendReaderError(text);
}

// --- Line-based readers ---

std::string LongTextsText(const std::string &fileName, size_t count, uint64_t firstLine)
{
    const std::string limit = std::to_string(kLongestField >> 20) + " MB";
    if (count == 1)
        return "Het bestand \"" + fileName + "\": de tekst op regel " + std::to_string(firstLine) +
               " is langer dan " + limit + " en is ingekort; de rest ervan is niet opgeslagen.";
    return "Het bestand \"" + fileName + "\": " + std::to_string(count) +
           " teksten zijn langer dan " + limit + " en zijn ingekort (de eerste op regel " +
           std::to_string(firstLine) + "); de rest ervan is niet opgeslagen.";
}

namespace {

// The walk of a line file through frame, the file's own or one beside its
// inserts: the lines read in blocks, handle for each, the bar following the
// part of the file the lines read stand for, the cut texts reported.
void walkLines(ReaderFrame &frame, const LineHandler &handle, const LineOptions &options,
               const std::function<void()> &checkpoint, uintmax_t size, bool sized)
{
    Lines::FileOptions read;
    read.form = options.form;
    // The encoding has to be known before the lines are decoded, so it is looked up in the first
    // 1024 bytes, read separately.
    if (options.declaredEncoding)
        read.declaredEncoding =
            options.declaredEncoding(platform::ReadFileHead(frame.FilePath(), 1024));
    read.checkpoint = checkpoint;
    Lines lines = Lines::OfFile(frame.FilePath(), std::move(read));
    frame.SetTotal(int64_t(lines.size()) - 1);
    // Lines stand for an average share of the file: 1000 bytes in 40 lines is 25 each, so the bar
    // is at 250 after the tenth. The last line is given the full size, leaving no rounding behind.
    const double bytesPerLine = !sized || lines.empty() ? 0.0 : double(size) / double(lines.size());
    frame.SetStatus("TRAN");
    for (size_t i = 0; i < lines.size(); ++i) {
        // The handler gets i by reference and may move it on over lines it has used; the bar and
        // Release then follow. It may look ahead, as the OFX reader does for a balance date, but
        // should not keep views of lines already handled.
        handle(frame, lines, i);
        frame.SetBytesRead(i + 1 == lines.size() ? int64_t(size)
                                                 : int64_t(bytesPerLine * double(i + 1)));
        checkpoint();
        lines.Release(i + 1);
    }
    lines.CheckComplete();
    // A shortened text is reported but is no failure: the rows are still committed.
    if (lines.CutLines() > 0)
        frame.Report(LongTextsText(frame.FileName(), lines.CutLines(), lines.FirstCutLine()));
}

} // namespace

// Runs the whole reading on the calling thread. A cancellation is passed on to the caller after
// the rollback; other failures end here as a reported text, so the caller sees a normal return.
void RunLineReader(const platform::FolderItem &file, const platform::FolderItem &database,
                   const LineHandler &handle, const LineOptions &options)
{
    ReaderFrame frame(file, database);
    try {
        if (!frame.Open())
            return;
        std::error_code noSize;
        const uintmax_t size = std::filesystem::file_size(frame.FilePath(), noSize);
        frame.SetBytesRead(0);
        frame.SetBytesTotal(noSize ? 0 : int64_t(size));
        walkLines(
            frame, handle, options, [&frame] { frame.Checkpoint(); }, size, !noSize);
        frame.Commit();
    } catch (const CAMTMT940::JobCancelled &) {
        frame.Fail({});
        throw;
    } catch (const std::exception &e) {
        frame.Fail(e.what());
    } catch (...) {
        frame.Fail("onbekende fout.");
    }
}

// The same reading over two threads: the walker runs the handler on a beside frame, while this
// thread alone uses the database and applies the batches. The handler therefore runs on the
// walker's thread.
void RunLineReaderBeside(const platform::FolderItem &file, const platform::FolderItem &database,
                         const LineHandler &handle, const LineOptions &options)
{
    ReaderFrame frame(file, database);
    platform::OrderedQueue<std::string> queue(kBesideQueueBytes);
    std::atomic<bool> stop{false};
    // What the walker leaves here outlives it: every way out joins it first.
    std::string failure;
    // Written by the walker and read here after finish has joined it, which is why neither this
    // nor failure is atomic.
    bool cancelled = false;
    std::thread walker;
    // The flag and the queue are told before the join, because the walker may be between two lines
    // or handing over a batch. A second call finds nothing left to join, so the catch blocks can
    // call it regardless of how far things got.
    const auto finish = [&] {
        stop = true;
        queue.Stop();
        if (walker.joinable())
            walker.join();
    };
    try {
        if (!frame.Open())
            return;
        // RunLineReader's steps on the walker's thread; what it throws is
        // kept for the file's frame to report here, after the rows before it.
        ReaderFrame::Beside beside;
        beside.send = [&queue](std::string &&batch) {
            // Taken before the move: within one call the arguments have no fixed order, and the
            // batch could be empty by the time its size is asked.
            const size_t bytes = batch.size();
            return queue.Push(0, std::move(batch), bytes);
        };
        std::error_code noSize;
        const uintmax_t size = std::filesystem::file_size(frame.FilePath(), noSize);
        frame.SetBytesRead(0);
        frame.SetBytesTotal(noSize ? 0 : int64_t(size));
        // The number countEntry will give next: 41 when 40 are counted. It is read before any
        // batch is applied, or the check on 'E' records would fail.
        beside.firstNumber = CAMTMT940::iNTRYcount.load() + 1;
        beside.stop = &stop;
        // beside is moved into the thread, and mutable lets it be moved on into walk. The rest is
        // held by reference, so this function must not leave before the join.
        walker = std::thread([&, beside = std::move(beside)]() mutable {
            ReaderFrame walk(file, std::move(beside));
            const auto checkpoint = [&] {
                walk.Checkpoint();
                if (CAMTMT940::StopRequested())
                    throw CAMTMT940::JobCancelled();
            };
            try {
                walkLines(walk, handle, options, checkpoint, size, !noSize);
                if (!walk.Flush())
                    cancelled = true;
            } catch (const CAMTMT940::JobCancelled &) {
                cancelled = true;
            } catch (const std::exception &e) {
                // Sends what was gathered before the failure, so that messages reported earlier
                // come out ahead of it; the rows are rolled back with the file.
                walk.Flush();
                failure = e.what();
            } catch (...) {
                walk.Flush();
                failure = "onbekende fout.";
            }
            // Reached after success and after each of the catches, since the loop below waits for
            // it to know that no batch follows.
            queue.Finish(0);
        });
        std::vector<int64_t> rowids;
        std::string batch;
        for (;;) {
            const auto got = queue.Pop(0, batch, kBesideStopCheck);
            // With no batch ready the loop still wakes every 50 ms, so a stop request is noticed
            // while the walker is busy with a long stretch.
            if (got == platform::OrderedQueue<std::string>::Got::TimedOut) {
                frame.Checkpoint();
                continue;
            }
            if (got != platform::OrderedQueue<std::string>::Got::Item)
                break;
            frame.Apply(batch, rowids);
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
        // The walker is joined before Fail and before the rethrow, as it still uses the locals of
        // this function.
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

// A file of 4194304 bytes or more is read with the second thread. One whose size cannot be read,
// or a machine that reports fewer than two processors, including 0 for unknown, gets the
// single-threaded way.
LineRunner LineRunnerFor(const platform::FolderItem &file)
{
    // Below this the thread costs more than it gives.
    constexpr uintmax_t kBesideFrom = 4 << 20;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file.Path(), error);
    return !error && size >= kBesideFrom && std::thread::hardware_concurrency() >= 2
               ? &RunLineReaderBeside
               : &RunLineReader;
}

} // namespace readers
