#pragma once
// Cuts a camt document into pieces that can be parsed on their own. A piece
// ends where an entry of a statement (Document/message/statement/Ntry) starts,
// found by a walk over the markup that passes over comments, CDATA sections,
// processing instructions and attribute values, so a cut is always at a real
// element boundary and never inside an entry. With each piece comes what
// brings a fresh parser to the state the document is in where the piece
// begins: the document's start up to its root's start tag, the message's
// start tag, its group header and the statement's start up to its first entry
// (the head, the same for every piece of a statement), and the start tags of
// the root, the message and the statement alone.
//
// A document type declaration (or any other "<!" markup) ends the cutting:
// the rest of the file is one last piece, and Safe() says false.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace readers {

struct CamtPiece
{
    size_t index = 0;
    int64_t begin = 0, end = 0; // bytes [begin, end) of the file
    // Ranges (offset, length) of the file that bring a parser to the state
    // where the piece begins, in order (none for the first piece).
    std::vector<std::pair<int64_t, int64_t>> replay;
    // The start tags of the root, the message and the statement: the elements
    // open where the piece begins, without what the head holds besides them.
    std::vector<std::pair<int64_t, int64_t>> starts;
    int64_t entriesBefore = 0; // statement entries of the file before the piece
    int64_t entries = 0;       // statement entries that start in it
    bool last = false;
};

// The first "<" in [p, end) that may begin a comment, CDATA, a processing
// instruction, or a start or end tag of a name beginning with first ("<!",
// "<?", "<" first, "</" first, or a "<" whose next bytes lie past end);
// end when there is none. The plain form looks at each byte; the other
// gives the same at 16 bytes a step where the processor has the means.
const char *FindEntryMarkup(const char *p, const char *end, char first);
const char *FindEntryMarkupPlain(const char *p, const char *end, char first);

class CamtSplit
{
  public:
    // A piece of file holds at least pieceBytes unless the file ends first.
    // Inside an entry the walk looks only for what could end it or hide its
    // end (entryEnd); walkEntries walks every tag there too, as a reference.
    CamtSplit(const platform::InputFile &file, int64_t pieceBytes, bool walkEntries = false);

    // The next piece; false when the last one was given. Throws
    // platform::IOException when the file cannot be read.
    bool Next(CamtPiece &piece);
    // No markup was met that the cutting cannot pass over.
    bool Safe() const { return safe_; }

  private:
    struct Open
    {
        std::string name; // as written, prefix and all
        uint8_t tag;      // of its local name
    };
    int at(int64_t offset)
    {
        const uint64_t i = uint64_t(offset - bufAt_);
        return i < buf_.size() ? static_cast<unsigned char>(buf_[i]) : load(offset);
    }
    int load(int64_t offset);
    // Whether a quote stands in [from, to).
    bool quoteIn(int64_t from, int64_t to);
    int64_t find(int64_t from, char c);
    int64_t find(int64_t from, const char *text);
    bool startsWith(int64_t offset, const char *text);
    std::string nameAt(int64_t offset);
    bool statementEntry(uint8_t tag) const;
    // Where the end tag of the entry of that name (as written) whose start
    // tag ends before from lies, found by the name alone; -1 where markup on
    // the way could hide one or fake one (a comment, CDATA, a processing
    // instruction, an element of the same name inside it) or the file ends
    // first: the walk then reads the entry tag by tag.
    int64_t entryEnd(int64_t from, const std::string &name);

    const platform::InputFile &file_;
    int64_t size_;
    int64_t pieceBytes_;
    bool walkEntries_;
    std::string buf_;
    int64_t bufAt_ = 0;
    int64_t pos_ = 0;
    bool safe_ = true;
    bool done_ = false;
    size_t next_ = 0;
    int64_t entries_ = 0;
    std::vector<Open> open_; // the elements open down to the statement
    size_t depth_ = 0;       // elements open
    int64_t rootAt_ = -1, rootTagEnd_ = -1;
    int64_t messageAt_ = -1, messageTagEnd_ = -1;
    int64_t groupAt_ = -1;                      // start of the message's GrpHdr being walked
    std::pair<int64_t, int64_t> group_{-1, -1}; // the message's last whole GrpHdr
    int64_t statementAt_ = -1, statementTagEnd_ = -1, firstEntry_ = -1; // and its first entry
    std::pair<int64_t, int64_t> statementGroup_{-1, -1}; // the GrpHdr before the statement
};

} // namespace readers
