/*
 * Scans the file forward once and cuts it into adjoining byte ranges that start at entries. Next
 * resumes where the last piece ended and tracks the open elements and the offsets of the current
 * message, group header and statement; each piece after the first gets these as ranges to replay,
 * which bring a parser to the state at its start. The helpers share one buffered block, so a
 * pointer into it holds only until another offset is read. Where the scan cannot go on, the rest
 * of the file becomes the last piece, and safe_ is cleared if the markup rules out cutting.
 */
#include "readers/CamtSplit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/errors.h"
#include "platform/xmlreader.h"
#include "readers/CamtTags.h"

namespace readers {

namespace {
constexpr size_t kReadBlock = 1 << 20;

// A negative c is the end of the file and ends a name too, which stops nameAt there.
bool nameEnd(int c)
{
    return c < 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}
} // namespace

// Skips every "<" that can be neither the entry's tag nor special markup: for first N, Amt tags
// are passed over, while NtryRef is a hit the caller must compare in full. A "<" or "</" cut off
// by the end of the block is a hit as well, because the caller can read on past the block.
const char *FindEntryMarkupPlain(const char *p, const char *end, char first)
{
    for (; p < end; ++p) {
        if (*p != '<')
            continue;
        if (p + 1 == end)
            return p;
        const char c = p[1];
        if (c == '!' || c == '?' || c == first)
            return p;
        if (c == '/' && (p + 2 == end || p[2] == first))
            return p;
    }
    return end;
}

const char *FindEntryMarkup(const char *p, const char *end, char first)
{
#if defined(__SSE2__)
    // Each step looks at the bytes at p, p + 1 and p + 2 of 16 places at once.
    const __m128i lt = _mm_set1_epi8('<'), bang = _mm_set1_epi8('!'), query = _mm_set1_epi8('?'),
                  slash = _mm_set1_epi8('/'), name = _mm_set1_epi8(first);
    // The load at p + 2 reaches byte p + 17, hence 18 bytes at least. The shorter tail goes to the
    // plain search, which also handles markup cut off at the end.
    for (; end - p >= 18; p += 16) {
        const __m128i at0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i opens = _mm_cmpeq_epi8(at0, lt);
        if (_mm_movemask_epi8(opens) == 0)
            continue;
        const __m128i at1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i at2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2));
        const __m128i next = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(at1, bang), _mm_cmpeq_epi8(at1, query)),
            _mm_or_si128(_mm_cmpeq_epi8(at1, name),
                         _mm_and_si128(_mm_cmpeq_epi8(at1, slash), _mm_cmpeq_epi8(at2, name))));
        // Bit k of the mask stands for the byte at p + k, so the lowest set bit is the earliest
        // hit.
        if (const int hits = _mm_movemask_epi8(_mm_and_si128(opens, next)))
            return p + __builtin_ctz(unsigned(hits));
    }
#endif
    return FindEntryMarkupPlain(p, end, first);
}

CamtSplit::CamtSplit(const platform::InputFile &file, int64_t pieceBytes, bool walkEntries)
    : file_(file), size_(int64_t(file.Size())), pieceBytes_(pieceBytes < 1 ? 1 : pieceBytes),
      walkEntries_(walkEntries)
{}

// Makes offset the first byte of the block and returns that byte, or -1 outside the file or when
// nothing could be read. The old block is overwritten.
int CamtSplit::load(int64_t offset)
{
    if (offset < 0 || offset >= size_)
        return -1;
    buf_.resize(kReadBlock);
    buf_.resize(file_.ReadAt(uint64_t(offset), buf_.data(), buf_.size()));
    bufAt_ = offset;
    if (buf_.empty())
        return -1;
    return static_cast<unsigned char>(buf_[size_t(offset - bufAt_)]);
}

int64_t CamtSplit::find(int64_t from, char c)
{
    // at comes first because it brings the block that holds from into buf_; the pointer arithmetic
    // below depends on that.
    while (at(from) >= 0) {
        const char *begin = buf_.data() + (from - bufAt_);
        const size_t left = buf_.size() - size_t(from - bufAt_);
        if (const void *hit = std::memchr(begin, c, left))
            return from + (static_cast<const char *>(hit) - begin);
        from += int64_t(left);
    }
    return -1;
}

int64_t CamtSplit::find(int64_t from, const char *text)
{
    for (;;) {
        const int64_t hit = find(from, text[0]);
        if (hit < 0 || startsWith(hit, text))
            return hit;
        // Goes on one byte after the failed hit, not after the text, so that overlaps are found:
        // in "--->" the search for "-->" fails at the first dash and succeeds at the second.
        from = hit + 1;
    }
}

bool CamtSplit::quoteIn(int64_t from, int64_t to)
{
    while (from < to && at(from) >= 0) {
        const char *begin = buf_.data() + (from - bufAt_);
        const size_t n =
            size_t(std::min<int64_t>(to - from, int64_t(buf_.size()) - (from - bufAt_)));
        if (std::memchr(begin, '"', n) || std::memchr(begin, '\'', n))
            return true;
        from += int64_t(n);
    }
    return false;
}

bool CamtSplit::startsWith(int64_t offset, const char *text)
{
    // Compares through at, so a text that spans two blocks is still found. The end of the file
    // yields -1, which equals no unsigned char, so a text cut off there does not match.
    for (size_t i = 0; text[i]; ++i)
        if (at(offset + int64_t(i)) != static_cast<unsigned char>(text[i]))
            return false;
    return true;
}

std::string CamtSplit::nameAt(int64_t offset)
{
    std::string name;
    for (int c = at(offset); !nameEnd(c); c = at(++offset))
        name += char(c);
    return name;
}

// Returns the offset of the end tag's "<", not the byte after it, so that Next reads the tag
// itself and lowers depth_. It returns -1 on a comment, CDATA, a processing instruction, a nested
// start tag of the same name or the end of the file; Next then walks the entry tag by tag.
int64_t CamtSplit::entryEnd(int64_t from, const std::string &name)
{
    // Below the statement only the depth counts, and a "<" in a document is
    // always markup: outside comments, CDATA and processing instructions
    // the first end tag of the entry's name ends it.
    const int64_t length = int64_t(name.size());
    for (int64_t lt = from; at(lt) >= 0;) {
        const char *begin = buf_.data() + (lt - bufAt_), *end = buf_.data() + buf_.size();
        const char *hit = FindEntryMarkup(begin, end, name[0]);
        lt += hit - begin;
        if (hit == end)
            continue; // on in the next block
        const int c = at(lt + 1);
        if (c == '!' || c == '?')
            return -1;
        const bool close = c == '/';
        const int64_t named = lt + 1 + close;
        // The byte after the name must end it: NtryRef and NtryDtls begin with Ntry but are passed
        // over.
        if (startsWith(named, name.c_str()) && nameEnd(at(named + length)))
            return close ? lt : -1;
        ++lt;
    }
    return -1;
}

bool CamtSplit::statementEntry(uint8_t tag) const
{
    using namespace camt;
    // Both counts must be 3, which makes the tag a direct child of the statement; an Ntry further
    // down is no place to cut.
    if (tag != tNtry || depth_ != 3 || open_.size() != 3 || open_[0].tag != tDocument)
        return false;
    const uint8_t message = open_[1].tag, statement = open_[2].tag;
    return (message == tBkToCstmrStmt || message == tBkToCstmrAcctRpt ||
            message == tBkToCstmrDbtCdtNtfctn) &&
           (statement == tStmt || statement == tRpt || statement == tNtfctn);
}

bool CamtSplit::Next(CamtPiece &piece)
{
    if (done_)
        return false;
    piece = CamtPiece();
    piece.index = next_++;
    piece.begin = pos_;
    piece.entriesBefore = entries_;
    // A later piece exists only after a cut at an entry, so the root, message, statement and first
    // entry offsets are set by now. The second number of each range is a length; the first range
    // starts at 0 to take in what precedes the root.
    if (piece.index > 0) {
        // The state at an entry of the statement: see the class comment.
        piece.replay.emplace_back(0, rootTagEnd_);
        piece.replay.emplace_back(messageAt_, messageTagEnd_ - messageAt_);
        if (statementGroup_.first >= 0)
            piece.replay.emplace_back(statementGroup_.first,
                                      statementGroup_.second - statementGroup_.first);
        piece.replay.emplace_back(statementAt_, firstEntry_ - statementAt_);
        piece.starts = {{rootAt_, rootTagEnd_ - rootAt_},
                        {messageAt_, messageTagEnd_ - messageAt_},
                        {statementAt_, statementTagEnd_ - statementAt_}};
    }
    const auto cut = [&](int64_t end) {
        piece.end = end;
        pos_ = end;
        return true;
    };
    while (safe_) {
        const int64_t lt = find(pos_, '<');
        if (lt < 0)
            break;
        const int c1 = at(lt + 1);
        if (c1 == '!') {
            const bool comment = startsWith(lt, "<!--");
            // Other "<!" markup, such as a document type declaration, ends the cutting for good.
            if (!comment && !startsWith(lt, "<![CDATA[")) {
                safe_ = false;
                break;
            }
            // The search starts behind the opening mark, so its own dashes cannot close the
            // comment.
            const int64_t close = comment ? find(lt + 4, "-->") : find(lt + 9, "]]>");
            if (close < 0)
                break;
            pos_ = close + 3;
            continue;
        }
        if (c1 == '?') {
            const int64_t close = find(lt + 2, "?>");
            if (close < 0)
                break;
            pos_ = close + 2;
            continue;
        }
        if (c1 == '/') {
            const int64_t close = find(lt + 2, '>');
            if (close < 0 || depth_ == 0) {
                safe_ = false; // not well-formed: the parse of the piece says so
                break;
            }
            // Below the statement only the depth counts; the pieces' parse
            // checks that every end tag matches its start.
            if (depth_ == open_.size()) {
                if (open_.back().name != nameAt(lt + 2)) {
                    safe_ = false;
                    break;
                }
                // The group header's range is complete only at its end tag. An empty one has none
                // and is recorded at its start tag below.
                if (open_.size() == 3 && open_.back().tag == camt::tGrpHdr && groupAt_ >= 0)
                    group_ = {groupAt_, close + 1};
                open_.pop_back();
            }
            --depth_;
            pos_ = close + 1;
            continue;
        }
        // The tag's end: the first ">" unless a quoted value holds one.
        int64_t i = find(lt + 1, '>');
        if (i < 0)
            break;
        // Without a quote before the first ">", that one ends the tag. Otherwise the tag is walked
        // again from its start, so that in a="x>y" the inner ">" is passed over.
        if (quoteIn(lt + 1, i)) {
            int quote = 0;
            for (int c = at(i = lt + 1); c >= 0; c = at(++i)) {
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (at(i) < 0)
                break;
        }
        const bool empty = at(i - 1) == '/';
        const int64_t tagEnd = i + 1;
        // Inside a child of the statement no tag can be a place to cut or one of the named outer
        // elements, so the name is not even read.
        if (depth_ > 3) {
            depth_ += !empty;
            pos_ = tagEnd;
            continue;
        }
        const std::string name = nameAt(lt + 1);
        const uint8_t tag = camt::TagOf(platform::XmlEventReader::LocalName(name));
        const bool entry = statementEntry(tag);
        if (entry) {
            if (firstEntry_ < 0)
                firstEntry_ = lt;
            // The first piece is short: the inserts start early.
            const int64_t want =
                piece.index == 0 ? std::min<int64_t>(pieceBytes_, 1 << 18) : pieceBytes_;
            // With pieces of 2 MiB the first cut falls on the first entry 256 KiB or more into the
            // file, later ones on the first entry 2 MiB or more past the piece's begin. The entry
            // cut at is not counted yet: the next call reads its tag again, at distance 0, and
            // counts it there.
            if (lt > piece.begin && lt - piece.begin >= want)
                return cut(lt);
            ++entries_;
            ++piece.entries;
        }
        // depth_ is at most 3 here and equals open_.size(), so the size gives the tag's level:
        // root, message, then group header or statement.
        switch (open_.size()) {
        case 0:
            rootAt_ = lt;
            rootTagEnd_ = tagEnd;
            break;
        case 1:
            messageAt_ = lt;
            messageTagEnd_ = tagEnd;
            // A group header belongs to its message and must not be replayed for the next one.
            group_ = {-1, -1};
            break;
        case 2:
            if (tag == camt::tGrpHdr) {
                groupAt_ = lt;
                if (empty)
                    group_ = {lt, tagEnd};
            } else {
                // Any child of the message but GrpHdr is noted as a statement; statementEntry
                // checks its tag before an entry in it counts.
                statementAt_ = lt;
                statementTagEnd_ = tagEnd;
                // Fixed at the statement's start, so that a group header coming later in the
                // message is not replayed ahead of it.
                statementGroup_ = group_;
                firstEntry_ = -1;
            }
            break;
        default:
            break;
        }
        pos_ = tagEnd;
        if (!empty) {
            ++depth_;
            if (depth_ <= 3) {
                open_.push_back({name, tag});
            } else if (entry && !walkEntries_) {
                // The entry's inside holds no cut: on to its end tag at once.
                if (const int64_t end = entryEnd(tagEnd, name); end >= 0)
                    pos_ = end;
            }
        }
    }
    // Reached at the end of the file and from each break above. The last piece runs to size_, so
    // the pieces cover the file without a gap; an empty file gives one piece of no bytes.
    done_ = true;
    piece.last = true;
    piece.end = size_;
    pos_ = size_;
    return true;
}

} // namespace readers
