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
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "statements/RowInserter.h"

namespace readers {

// The lines of a statement: one text and where each line stands in it, so a
// file is held once and its lines cost a few bytes each. A line is a view that
// lives as long as the Lines.
class Lines
{
  public:
    Lines() = default;
    // Copies the texts (for small inputs and tests).
    Lines(std::initializer_list<std::string_view> lines);
    explicit Lines(std::string text) : text_(std::move(text)) {}

    // Adds a line: a piece of Text().
    void Add(std::string_view piece) { AddAt(size_t(piece.data() - text_.data()), piece.size()); }
    void AddAt(size_t offset, size_t length);
    void Reserve(size_t count);
    void ShrinkToFit();

    const std::string &Text() const { return text_; }
    size_t size() const { return wide_.empty() ? narrow_.size() / 2 : wide_.size() / 2; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](size_t i) const
    {
        if (wide_.empty())
            return std::string_view(text_.data() + narrow_[2 * i], narrow_[2 * i + 1]);
        return std::string_view(text_.data() + wide_[2 * i], wide_[2 * i + 1]);
    }

    class const_iterator
    {
      public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        const_iterator(const Lines *lines, size_t i) : lines_(lines), i_(i) {}
        std::string_view operator*() const { return (*lines_)[i_]; }
        const_iterator &operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return i_ == o.i_; }

      private:
        const Lines *lines_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    bool operator==(const Lines &o) const;
    // The lines as separate texts (tests and messages).
    std::vector<std::string> Copy() const;

  private:
    std::string text_;
    // Offset and length pairs: 32 bits while the text is under 4 GiB.
    std::vector<uint32_t> narrow_;
    std::vector<uint64_t> wide_;
};

// --- Value forms ---

// "yyyy-mm-dd".
std::string DateText(int year, int month, int day);
// Decimal digits of an integer, "-" in front when negative.
std::string DecimalText(int64_t value);
// Leading blanks, an optional sign, digits and an optional "." fraction; the
// rest is ignored; 0 when the text does not begin with a number.
double NumberValue(std::string_view text);

// --- Text of the input ---

// Statement bytes as UTF-8: in the declared encoding when one is given and
// known, otherwise UTF-8 when the bytes are valid UTF-8, else windows-1252.
// A UTF-8 byte-order mark is dropped.
std::string DecodeStatementText(std::string_view bytes, std::string_view declaredEncoding = {});
// The same, reusing the bytes' memory when they are already UTF-8.
std::string TakeStatementText(std::string &&bytes, std::string_view declaredEncoding = {});
// Lines without their ends (CR, LF or CR LF); the text becomes the lines' own.
Lines SplitLines(std::string text);
// The lines of a statement file decoded as DecodeStatementText does; the file
// is held once, as the lines' text.
Lines ReadStatementLines(const std::filesystem::path &file);

// Appends a reader's message to CAMTMT940::sERROR, set off from what it
// already holds by two line ends, a rule of 87 "-" and two line ends.
void AppendReaderError(const std::string &message);

// --- The frame ---

class ReaderFrame
{
  public:
    // file is the input, database the statement database it is read into.
    ReaderFrame(const platform::FolderItem &file, const platform::FolderItem &database);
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

    // Reads the whole input file; throws platform::IOException when it is
    // missing or unreadable.
    std::string ReadBytes() const;

    // The pending rows of Transactions and Balansen.
    StatementRow &Entry() { return entry_; }
    StatementRow &Balance() { return balance_; }

    // Entry start: the entry row is emptied, iNTRYcount and iBANKcurrent go
    // up, and NTRYcount, FileName and Details "false" are set.
    void StartEntry();
    // Entry end: iDETAILcount goes up and the entry row is inserted.
    void EndEntry();
    // Counts and inserts a Transactions row, the entry row by default (detail
    // rows of a batch). Returns the rowid of the new row.
    int64_t InsertEntryRow() { return InsertEntryRow(entry_); }
    int64_t InsertEntryRow(const StatementRow &row);
    // Inserts a Balansen row, the balance row by default.
    void InsertBalance() { InsertBalance(balance_); }
    void InsertBalance(const StatementRow &row);
    // Adds a statement account to CAMTMT940::sIBANread once.
    void AddAccount(const std::string &account);

    // Progress values of the job window.
    void SetStatus(const std::string &status);
    void SetTotal(int64_t total);
    void AddToTotal(int64_t count);
    // A stop check of the job; throws CAMTMT940::JobCancelled.
    void Checkpoint();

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
    std::filesystem::path filePath_;
    std::filesystem::path databasePath_;
    std::string fileName_;
    std::optional<RowInserter> entryOut_;
    std::optional<RowInserter> balanceOut_;
    StatementRow entry_, balance_;
    bool open_ = false;
    bool committed_ = false;
    int64_t startEntries_ = 0;
    int64_t startDetails_ = 0;
    size_t startAccounts_ = 0;
};

// Text of a failure to report for a file: what went wrong and that the file's
// rows were not kept.
std::string FileFailureText(const std::string &fileName, const std::string &what);

// Runs a line-based reader through the whole frame: open, load the lines
// (prepare turns the file's bytes into lines; by default decoded and split),
// status "TRAN" with the index of the last line as total, the walk (handle is
// called for the line at index and may move index over continuation lines it
// consumed), commit. Every failure is caught and reported as Fail() does.
using LineHandler = std::function<void(ReaderFrame &, const Lines &, size_t &index)>;
// A preparer receives the bytes themselves, so it can let them go once decoded.
using LinePreparer = std::function<Lines(std::string bytes)>;
void RunLineReader(const platform::FolderItem &file, const platform::FolderItem &database,
                   const LineHandler &handle, const LinePreparer &prepare = {});

} // namespace readers
