#pragma once
// The frame every statement reader runs in: its own connection on the
// statement database, one transaction per input file, one prepared insert per
// table, the job's progress values and stop checks, and the done flag that is
// set on every way out.
//
// A line-based reader hands its line handler to RunLineReader:
//
//   readers::RunLineReader(file, database, [](readers::ReaderFrame &f, const Lines &lines, size_t
//   &i) {
//       if (isEntry(lines[i])) {
//           f.StartEntry();                 // NTRYcount, FileName, Details "false"
//           f.Entry().Set(Col::Amt, Money::AbsoluteAmountText(v));
//           f.EndEntry();                   // counted and inserted
//       }
//   });
//
// Failures never escape: a failing insert, an unreadable file or a database
// that does not open rolls the file back, restores the import's counters and
// appends a message naming the file to CAMTMT940::sERROR. A cancelled job is
// rolled back too and CAMTMT940::JobCancelled passes on to the worker.
// Unset columns go in as NULL (RowInserter).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "readers/RowBatch.h"
#include "readers/StatementLines.h"
#include "statements/RowInserter.h"

namespace readers {

// --- Value forms ---

// "yyyy-mm-dd".
std::string DateText(int year, int month, int day);
// Decimal digits of an integer, "-" in front when negative.
std::string DecimalText(int64_t value);
// Leading blanks, an optional sign, digits and an optional "." fraction; the
// rest is ignored; 0 when the text does not begin with a number.
double NumberValue(std::string_view text);

// Appends a reader's message to CAMTMT940::sERROR, set off from what it
// already holds by two line ends, a rule of 87 "-" and two line ends.
void AppendReaderError(const std::string &message);

// --- The frame ---

class ReaderFrame
{
  public:
    // file is the input, database the statement database it is read into.
    ReaderFrame(const platform::FolderItem &file, const platform::FolderItem &database);
    // A frame for a file parsed beside its inserts: it opens nothing and
    // touches no job state; what it would write, count and report goes in
    // file order into batches for send, and the file's own frame applies
    // them (Apply). firstNumber: the NTRYcount of its first entry. Its
    // checkpoint throws CAMTMT940::JobCancelled once stop is set or send fails.
    struct Beside
    {
        std::function<bool(std::string &&)> send;
        int64_t firstNumber = 1;
        const std::atomic<bool> *stop = nullptr;
    };
    ReaderFrame(const platform::FolderItem &file, Beside beside);
    // Rolls back what was not committed and sets CAMTMT940::bBANKklaar.
    ~ReaderFrame();
    ReaderFrame(const ReaderFrame &) = delete;
    ReaderFrame &operator=(const ReaderFrame &) = delete;

    // A fresh connection on fDatabase becomes CAMTMT940::DBbf; begins the
    // file's transaction and prepares the inserts; status "START", current 0.
    // On failure the message is reported (Fail) and false returned.
    bool Open();

    // Name of the input file with its extension, without the folder.
    const std::string &FileName() const { return fileName_; }
    const std::filesystem::path &FilePath() const { return filePath_; }

    // The pending rows of Transactions and Balansen.
    StatementRow &Entry() { return entry_; }
    StatementRow &Balance() { return balance_; }

    // Entry start: the entry row is emptied, iNTRYcount and iBANKcurrent go
    // up, and NTRYcount, FileName and Details "false" are set; answers the
    // entry's number.
    int64_t StartEntry();
    // Entry end: iDETAILcount goes up and the entry row is inserted.
    void EndEntry();
    // Counts and inserts a Transactions row, the entry row by default (detail
    // rows of a batch). Returns the rowid of the new row.
    int64_t InsertEntryRow() { return InsertEntryRow(entry_); }
    int64_t InsertEntryRow(const StatementRow &row);
    // The same for any row RowInserter::InsertRow takes.
    template <class Row> int64_t InsertEntryCells(const Row &row)
    {
        countEntryRow();
        entryOut_->InsertRow(row);
        return lastRowId();
    }
    template <class Row> void InsertBalanceCells(const Row &row) { balanceOut_->InsertRow(row); }
    // Inserts a Balansen row, the balance row by default.
    void InsertBalance() { InsertBalance(balance_); }
    void InsertBalance(const StatementRow &row);
    // Adds a statement account to CAMTMT940::sIBANread once.
    void AddAccount(const std::string &account);
    // Updates rows the file inserted: sql binds text as ?1 and the id that
    // InsertEntryRow gave as ?2. Throws platform::DatabaseException on failure.
    void UpdateRows(const std::string &sql, std::string_view text, int64_t row);
    // A reader's message for CAMTMT940::sERROR (AppendReaderError).
    void Report(const std::string &message);

    // Beside frame: sends what is left; false when the import stopped.
    bool Flush();
    // The file's frame: applies a beside frame's batch; rowids keeps the
    // rowids of the rows it inserted, by their order.
    void Apply(std::string_view batch, std::vector<int64_t> &rowids);
    // The file's frame: the entry rows that follow are a new batch's.
    void BeginBatch();

    // Progress values of the job window.
    void SetStatus(const std::string &status);
    void SetTotal(int64_t total);
    void AddToTotal(int64_t count);
    // A stop check of the job; throws CAMTMT940::JobCancelled.
    void Checkpoint();
    // How far the reader is in its file, for the job window's bar: bytes
    // read (or their part that the lines read stand for) of the file's size.
    void SetBytesRead(int64_t read);
    void SetBytesTotal(int64_t total);
    // Tests look at the job state at every stop check of a reader; an empty
    // function ends that. Not for use while a job runs on another thread.
    static void WatchCheckpoints(std::function<void()> watch);

    // Commits the file's rows and closes the connection; throws
    // platform::DatabaseException when the commit fails.
    void Commit();
    // Rolls the file's rows back, restores the import's counters and account
    // list to their values before this file, and reports the message with the
    // file's name. An empty message reports nothing (a cancel).
    void Fail(const std::string &message);
    // As Fail, with a message that is reported as it stands.
    void FailWithText(const std::string &text);
    bool Committed() const { return committed_; }

  private:
    void rollback();
    // The file's frame: an entry counted; answers its number.
    int64_t countEntry();
    void countEntryRow();
    int64_t lastRowId() const;
    // Beside frame: op is appended to the batch, which is sent when full.
    void record(char op);
    void recordRead();
    void sent();
    std::filesystem::path filePath_;
    std::filesystem::path databasePath_;
    std::string fileName_;
    std::optional<RowInserter> entryOut_;
    std::optional<RowInserter> balanceOut_;
    StatementRow entry_, balance_;
    bool open_ = false;
    bool committed_ = false;
    std::optional<Beside> beside_;
    std::string batch_;
    batch::RepeatedTexts lastEntry_; // beside: the texts of the batch's last entry row
    int64_t nextNumber_ = 0, nextRow_ = 0;
    int64_t readPending_ = 0, readSent_ = 0; // bytes read, beside: the last value and the last sent
    std::map<std::string, platform::Statement, std::less<>> updates_;
    int64_t startEntries_ = 0;
    int64_t startDetails_ = 0;
    size_t startAccounts_ = 0;
};

// Text of a failure to report for a file: what went wrong and that the file's
// rows were not kept.
std::string FileFailureText(const std::string &fileName, const std::string &what);
// What a reader says of the texts it cut at kLongestField: how many, and the
// line of the first.
std::string LongTextsText(const std::string &fileName, size_t count, uint64_t firstLine);

// Runs a line-based reader through the whole frame: open, count the lines
// of the file (status "START"), status "TRAN" with the index of the last line
// as total, the walk (handle is called for the line at index and may move
// index over continuation lines it consumed; the lines are read in blocks as
// the walk needs them), commit. Every failure is caught and reported as
// Fail() does; lines cut at the longest field are reported too.
using LineHandler = std::function<void(ReaderFrame &, const Lines &, size_t &index)>;
struct LineOptions
{
    LineForm form = LineForm::Plain;
    // The encoding the file declares, from its first bytes ("" for none).
    std::function<std::string(std::string_view head)> declaredEncoding;
};
void RunLineReader(const platform::FolderItem &file, const platform::FolderItem &database,
                   const LineHandler &handle, const LineOptions &options = {});
// The same with the lines read and handled on a thread of their own, by a
// Beside frame, and the rows inserted on the calling thread as they come,
// through a queue bounded by bytes: it stores, counts and reports what
// RunLineReader does.
void RunLineReaderBeside(const platform::FolderItem &file, const platform::FolderItem &database,
                         const LineHandler &handle, const LineOptions &options = {});
using LineRunner = void (*)(const platform::FolderItem &, const platform::FolderItem &,
                            const LineHandler &, const LineOptions &);
// RunLineReaderBeside for a file large enough to gain by it, else RunLineReader.
LineRunner LineRunnerFor(const platform::FolderItem &file);

} // namespace readers
