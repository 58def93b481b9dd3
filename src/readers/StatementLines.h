#pragma once
// The lines of a statement file, as the line-based readers walk them. A file
// is read in blocks: a line is asked for by its index, the blocks ahead of
// the walk are read as they are needed and those behind it are let go, so an
// import holds a few blocks whatever the size of its file. The text is UTF-8
// (see DecodeStatementText); a line that is longer than a column may hold is
// cut there before it is decoded, and the rest of it is passed over unread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"

namespace readers {

// The longest text a statement column keeps, in bytes of UTF-8: what a
// database from outside may hold per value, so a data set always survives
// its own export and import.
inline constexpr size_t kLongestField = platform::kLongestOutsideValue;

// Where lines end: at CR, LF or CR LF; the end of the text ends the last one.
// Tags also starts a line at every "<" that does not open its line, so that a
// file written on one line reads like one written element by element (OFX).
enum class LineForm { Plain, Tags };

// Statement bytes as UTF-8: in the declared encoding when one is given and
// known, otherwise UTF-8 when the bytes are valid UTF-8, else windows-1252.
// A UTF-8 byte-order mark is dropped.
std::string DecodeStatementText(std::string_view bytes, std::string_view declaredEncoding = {});

// Appends as much of more to text as keeps the text from offset from on
// within longest bytes, ending on a whole character (that part of text is
// UTF-8); false when not all of more fitted.
bool AppendWithin(std::string &text, size_t from, std::string_view more, size_t longest);

// Checks UTF-8 block by block: a character may be cut by a block's end.
class Utf8Check
{
  public:
    bool Feed(std::string_view bytes);
    // Valid so far and no character left open.
    bool Complete() const { return valid_ && tail_.empty(); }

  private:
    bool valid_ = true;
    std::string tail_; // the bytes of a character the last block cut
};

class Lines
{
  public:
    struct FileOptions
    {
        LineForm form = LineForm::Plain;
        std::string declaredEncoding;
        size_t blockBytes = size_t(1) << 20; // bytes read at a time
        size_t longestLine = kLongestField;
        // Called after every block of the first pass over the file (the
        // count): a place for the job's stop check.
        std::function<void()> checkpoint;
        // A file of at least partsFrom bytes is counted in parts, on up to
        // countThreads threads (0: one a core, at most 8), which give the
        // count and the check of the single pass.
        uint64_t partsFrom = uint64_t(16) << 20;
        unsigned countThreads = 0;
    };

    Lines();
    ~Lines();
    Lines(Lines &&other) noexcept;
    Lines &operator=(Lines &&other) noexcept;
    Lines(const Lines &) = delete;
    Lines &operator=(const Lines &) = delete;

    // Lines held in memory (small texts and tests): the texts are copied.
    Lines(std::initializer_list<std::string_view> lines);
    // A text whose lines are then added as pieces of it with AddAt.
    explicit Lines(std::string text);
    void AddAt(size_t offset, size_t length);

    // The lines of a file: a first pass counts them (and checks the UTF-8),
    // the walk then reads the file again block by block. Throws
    // platform::IOException when the file cannot be read, or when it is no
    // longer what the first pass counted.
    static Lines OfFile(const std::filesystem::path &file, FileOptions options);

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](size_t i) const
    {
        const Block *b = last_;
        if (b && i - b->first < b->count())
            return b->line(i - b->first);
        return fetch(i);
    }
    // The walk has passed the lines before index: their blocks may go.
    void Release(size_t index)
    {
        if (!blocks_.empty() && blocks_.front()->first + blocks_.front()->count() <= index)
            releaseBefore(index);
    }
    // Throws platform::IOException when the file ended elsewhere than its
    // count said (a file that changed while it was read).
    void CheckComplete() const;

    // Lines that were cut at the longest line, and the number (from 1) of
    // the file's line that held the first of them; 0 when none was cut.
    size_t CutLines() const;
    uint64_t FirstCutLine() const;
    // The number (from 1) of the file's line that line i stands on: the same
    // as i + 1 but where the line form splits a file's line (Tags).
    uint64_t FileLine(size_t i) const;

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
    struct Block
    {
        size_t first = 0; // index of its first line
        std::string text;
        std::vector<uint64_t> spans;     // offset and length of each line in text
        std::vector<uint64_t> fileLines; // the file's line of each, kept in the Tags form only
        size_t count() const { return spans.size() / 2; }
        std::string_view line(size_t k) const
        {
            return std::string_view(text.data() + spans[2 * k], size_t(spans[2 * k + 1]));
        }
    };
    class Source;
    friend Lines SplitLines(std::string_view text, LineForm form);
    std::string_view fetch(size_t i) const;
    void releaseBefore(size_t index);

    mutable std::deque<std::unique_ptr<Block>> blocks_;
    mutable const Block *last_ = nullptr; // the block of the line asked for last
    mutable std::unique_ptr<Source> source_;
    mutable std::unique_ptr<Block> spare_; // a block let go, kept for its memory
    mutable size_t loaded_ = 0;            // lines read from the file so far
    size_t count_ = 0;
};

// Lines of a text in memory (CR, LF or CR LF; see LineForm).
Lines SplitLines(std::string_view text, LineForm form = LineForm::Plain);
// The lines of a statement file decoded as DecodeStatementText does, read in blocks.
Lines ReadStatementLines(const std::filesystem::path &file);

} // namespace readers
