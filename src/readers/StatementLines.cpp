#include "readers/StatementLines.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/encodings.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"

namespace readers {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// --- Encodings ---

enum class Decoding { AsIs, Windows1252, Latin1 };

std::string normalised(std::string_view declared)
{
    return platform::Lowercase(platform::Trim(declared));
}

bool declaresUtf8(const std::string &enc)
{
    return enc == "utf-8" || enc == "utf8";
}
bool declaresLatin1(const std::string &enc)
{
    return enc == "iso-8859-1" || enc == "latin-1" || enc == "latin1" || enc == "8859-1";
}
bool declares1252(const std::string &enc)
{
    return enc == "windows-1252" || enc == "cp1252" || enc == "1252";
}

// Whether the bytes must be checked for UTF-8 to know how to read them.
bool needsUtf8Check(const std::string &enc)
{
    return !declaresLatin1(enc) && !declares1252(enc);
}

Decoding decodingFor(const std::string &enc, bool validUtf8)
{
    if (declaresLatin1(enc))
        return Decoding::Latin1;
    if (declares1252(enc))
        return Decoding::Windows1252;
    return validUtf8 ? Decoding::AsIs : Decoding::Windows1252;
}

// Length of the ASCII run at the start of s.
size_t asciiRun(std::string_view s)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t i = 0;
    for (uint64_t w; i + 8 <= s.size() && (std::memcpy(&w, s.data() + i, 8), (w & kHigh) == 0);)
        i += 8;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

// Bytes of the UTF-8 sequence that a lead byte opens.
size_t sequenceLength(unsigned char lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// --- Cutting into lines ---

// Finds where lines end in a stream of bytes fed block by block: CR, LF or
// CR LF (one end, even when a block's end falls between the CR and the LF),
// and with Tags before every "<" that does not open its line. A sink gets
// the bytes of the current line (Add) and each line's end (End).
class Splitter
{
  public:
    explicit Splitter(LineForm form) : tags_(form == LineForm::Tags) {}

    template <class Sink> void Feed(std::string_view bytes, Sink &sink)
    {
        const char *p = bytes.data();
        const char *const e = p + bytes.size();
        // Each delimiter's next place is searched for once and kept, so a
        // file that never holds one of them is not scanned again per line.
        auto find = [e](const char *from, char c) {
            const void *at = std::memchr(from, c, size_t(e - from));
            return at ? static_cast<const char *>(at) : e;
        };
        const char *lf = find(p, '\n'), *cr = find(p, '\r'), *lt = tags_ ? find(p, '<') : e;
        while (p < e) {
            if (afterCR_) {
                afterCR_ = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            if (lf < p)
                lf = find(p, '\n');
            if (cr < p)
                cr = find(p, '\r');
            if (lt < p)
                lt = find(p, '<');
            if (lt == p && lineBytes_ == 0)
                lt = find(p + 1, '<'); // a "<" that opens its line starts no new one
            const char *d = std::min(std::min(lf, cr), lt);
            if (d > p) {
                sink.Add(std::string_view(p, size_t(d - p)));
                lineBytes_ += uint64_t(d - p);
                p = d;
                if (p == e)
                    break;
            }
            sink.End();
            if (*p == '<') {
                sink.Add(std::string_view(p, 1));
                ++lineBytes_;
            } else {
                lineBytes_ = 0;
                ++line_;
                afterCR_ = *p == '\r';
            }
            ++p;
        }
    }

    // The end of the input ends a line that holds anything.
    template <class Sink> void Finish(Sink &sink)
    {
        if (lineBytes_ > 0)
            sink.End();
        lineBytes_ = 0;
    }

    // Number (from 1) of the input's line that the bytes fed last are in.
    uint64_t Line() const { return line_; }
    bool Tags() const { return tags_; }

  private:
    bool tags_;
    bool afterCR_ = false;
    uint64_t lineBytes_ = 0; // bytes of the input's current line so far
    uint64_t line_ = 1;
};

struct LineCounter
{
    size_t lines = 0;
    void Add(std::string_view) {}
    void End() { ++lines; }
};

// Writes lines into a block, decoded, each cut at the longest line: the rest
// of a cut line is not decoded and not kept.
class BlockWriter
{
  public:
    BlockWriter(Decoding decoding, size_t longest, const Splitter &splitter)
        : decoding_(decoding), longest_(longest), splitter_(splitter)
    {}

    // Lines go into text (which may begin with an unfinished line) and spans.
    void Into(std::string &text, std::vector<uint64_t> &spans, std::vector<uint64_t> &fileLines)
    {
        text_ = &text;
        spans_ = &spans;
        fileLines_ = splitter_.Tags() ? &fileLines : nullptr;
        start_ = 0;
    }
    // Where the unfinished line begins in the text.
    size_t Unfinished() const { return start_; }

    void Add(std::string_view bytes)
    {
        if (cut_)
            return;
        std::string &t = *text_;
        size_t room = longest_ - (t.size() - start_);
        if (decoding_ == Decoding::AsIs) {
            if (!AppendWithin(t, start_, bytes, longest_))
                cut();
            return;
        }
        while (!bytes.empty()) {
            const size_t run = std::min(asciiRun(bytes), room);
            t.append(bytes.substr(0, run));
            room -= run;
            bytes.remove_prefix(run);
            if (bytes.empty())
                return;
            const auto c = static_cast<unsigned char>(bytes[0]);
            const uint32_t cp =
                decoding_ == Decoding::Windows1252 ? platform::kWindows1252High[c - 0x80] : c;
            const size_t need = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
            if (need > room) {
                cut();
                return;
            }
            platform::AppendUTF8(t, cp);
            room -= need;
            bytes.remove_prefix(1);
        }
    }

    void End()
    {
        spans_->push_back(start_);
        spans_->push_back(text_->size() - start_);
        if (fileLines_)
            fileLines_->push_back(splitter_.Line());
        start_ = text_->size();
        cut_ = false;
    }

    size_t cuts = 0;
    uint64_t firstCut = 0;

  private:
    void cut()
    {
        cut_ = true;
        if (cuts++ == 0)
            firstCut = splitter_.Line();
    }

    Decoding decoding_;
    size_t longest_;
    const Splitter &splitter_;
    std::string *text_ = nullptr;
    std::vector<uint64_t> *spans_ = nullptr;
    std::vector<uint64_t> *fileLines_ = nullptr;
    size_t start_ = 0;
    bool cut_ = false;
};

// Reads up to n bytes, fewer only at the end of the file.
size_t readFull(platform::InputFile &in, std::string &into, size_t n)
{
    into.resize(n);
    size_t got = 0;
    while (got < n) {
        const size_t r = in.Read(into.data() + got, n - got);
        if (r == 0)
            break;
        got += r;
    }
    into.resize(got);
    return got;
}

const char *const kChanged = "het bestand is veranderd terwijl het werd gelezen.";

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the UTF-8 check of a part starts: past the continuation bytes (at
// most three) of a character that the part before it holds the start of.
uint64_t characterStart(const platform::InputFile &in, uint64_t at)
{
    char head[3];
    const size_t got = in.ReadAt(at, head, sizeof head);
    size_t k = 0;
    while (k < got && isContinuation(head[k]))
        ++k;
    return at + k;
}

// What the first pass finds in one part of a file, counted from a fresh
// start: its lines, its first and last byte, and whether its UTF-8 is valid.
struct PartCount
{
    size_t lines = 0;
    char first = 0, last = 0;
    bool valid = true;
};

// Counts the lines of bytes [from, to) and checks the UTF-8 of [checkFrom,
// checkTo) (checkFrom >= from, checkTo >= to, both at most 3 bytes apart);
// turn is called after every block and may throw. last: the last part of the
// file, whose unended line counts.
PartCount countPart(const platform::InputFile &in, uint64_t from, uint64_t to, uint64_t checkFrom,
                    uint64_t checkTo, bool checking, bool last, LineForm form, size_t blockBytes,
                    const std::function<void()> &turn)
{
    PartCount part;
    Splitter splitter(form);
    LineCounter counter;
    Utf8Check check;
    std::string raw(blockBytes, '\0');
    const uint64_t end = std::max(to, checking ? checkTo : to);
    for (uint64_t at = from; at < end;) {
        const size_t want = size_t(std::min<uint64_t>(blockBytes, end - at));
        const size_t got = in.ReadAt(at, raw.data(), want);
        if (got < want)
            throw platform::IOException(kChanged);
        const std::string_view bytes(raw.data(), got);
        if (at < to) {
            const std::string_view lines =
                bytes.substr(0, size_t(std::min<uint64_t>(got, to - at)));
            if (at == from)
                part.first = lines.front();
            part.last = lines.back();
            splitter.Feed(lines, counter);
        }
        if (checking && at + got > checkFrom && at < checkTo) {
            const uint64_t a = std::max(at, checkFrom), b = std::min(at + got, checkTo);
            check.Feed(bytes.substr(size_t(a - at), size_t(b - a)));
        }
        at += got;
        if (turn)
            turn();
    }
    if (last)
        splitter.Finish(counter);
    part.lines = counter.lines;
    part.valid = !checking || check.Complete();
    return part;
}

// The first pass in parts on threads of their own: the count and the check
// of the single pass over bytes [start, size). A part is counted as if a
// line began there; where the part before it ended in a CR and it begins
// with the LF, or (Tags) it begins with a "<" in the middle of a line, the
// count is mended.
struct FirstPass
{
    size_t lines = 0;
    bool valid = true;
};
FirstPass countInParts(const platform::InputFile &in, uint64_t start, uint64_t size,
                       unsigned threads, bool checking, LineForm form, size_t blockBytes,
                       const std::function<void()> &checkpoint)
{
    const uint64_t parts = std::clamp<uint64_t>((size - start) / blockBytes, 1, threads);
    std::vector<uint64_t> at(parts + 1), checkAt(parts + 1);
    for (uint64_t k = 0; k <= parts; ++k)
        at[k] = start + (size - start) / parts * k;
    at[parts] = size;
    checkAt[0] = start;
    checkAt[parts] = size;
    for (uint64_t k = 1; k < parts; ++k)
        checkAt[k] = checking ? characterStart(in, at[k]) : at[k];
    std::vector<PartCount> counts(parts);
    std::vector<std::exception_ptr> failures(parts);
    std::atomic<bool> abandon{false};
    const auto count = [&](uint64_t k, const std::function<void()> &turn) {
        counts[k] = countPart(in, at[k], at[k + 1], checkAt[k], checkAt[k + 1], checking,
                              k + 1 == parts, form, blockBytes, turn);
    };
    std::vector<std::thread> workers;
    for (uint64_t k = 1; k < parts; ++k)
        workers.emplace_back([&, k] {
            try {
                count(k, [&abandon] {
                    if (abandon)
                        throw platform::IOException(kChanged);
                });
            } catch (...) {
                failures[k] = std::current_exception();
            }
        });
    try {
        count(0, checkpoint);
    } catch (...) {
        failures[0] = std::current_exception();
        abandon = true;
    }
    for (std::thread &w : workers)
        w.join();
    // A stop or a failure of the first part is the one the single pass met first.
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    FirstPass pass;
    for (uint64_t k = 0; k < parts; ++k) {
        pass.lines += counts[k].lines;
        pass.valid = pass.valid && counts[k].valid;
        if (k == 0)
            continue;
        const char before = counts[k - 1].last, first = counts[k].first;
        if (before == '\r' && first == '\n')
            --pass.lines;
        else if (form == LineForm::Tags && first == '<' && before != '\r' && before != '\n')
            ++pass.lines;
    }
    // The single pass reads to the end, wherever that is now.
    char more;
    if (in.ReadAt(size, &more, 1) != 0)
        throw platform::IOException(kChanged);
    return pass;
}

} // namespace

// --- Text of the input ---

std::string DecodeStatementText(std::string_view bytes, std::string_view declared)
{
    if (bytes.substr(0, 3) == kBom)
        bytes.remove_prefix(3);
    const std::string enc = normalised(declared);
    if (declaresUtf8(enc)) {
        if (platform::IsValidUTF8(bytes))
            return std::string(bytes);
        return platform::Windows1252ToUTF8(bytes);
    }
    if (declaresLatin1(enc))
        return platform::Latin1ToUTF8(bytes);
    if (declares1252(enc))
        return platform::Windows1252ToUTF8(bytes);
    return platform::DecodeUTF8OrWindows1252(bytes);
}

bool AppendWithin(std::string &text, size_t from, std::string_view more, size_t longest)
{
    const size_t room = longest - std::min(longest, text.size() - from);
    if (more.size() <= room) {
        text.append(more);
        return true;
    }
    text.append(more.substr(0, room));
    // Of a character that the cut falls into, nothing stays.
    size_t k = text.size();
    while (k > from && text.size() - k < 3 &&
           (static_cast<unsigned char>(text[k - 1]) & 0xC0) == 0x80)
        --k;
    if (k > from && sequenceLength(static_cast<unsigned char>(text[k - 1])) > text.size() - k + 1)
        text.resize(k - 1);
    return false;
}

bool Utf8Check::Feed(std::string_view bytes)
{
    if (!valid_)
        return false;
    if (!tail_.empty()) {
        // The open character takes what it lacks from this block.
        const size_t need = sequenceLength(static_cast<unsigned char>(tail_[0])) - tail_.size();
        const size_t take = std::min(need, bytes.size());
        tail_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (take < need)
            return true;
        valid_ = platform::IsValidUTF8(tail_);
        tail_.clear();
        if (!valid_)
            return false;
    }
    // A character that the block's end cuts waits for the next block.
    size_t k = bytes.size();
    while (k > 0 && bytes.size() - k < 3 &&
           (static_cast<unsigned char>(bytes[k - 1]) & 0xC0) == 0x80)
        --k;
    if (k > 0 && static_cast<unsigned char>(bytes[k - 1]) >= 0xC0 &&
        sequenceLength(static_cast<unsigned char>(bytes[k - 1])) > bytes.size() - k + 1) {
        tail_.assign(bytes.substr(k - 1));
        bytes = bytes.substr(0, k - 1);
    }
    valid_ = platform::IsValidUTF8(bytes);
    return valid_;
}

// --- Lines read from a file ---

class Lines::Source
{
  public:
    // in has been read to its end by the count.
    Source(std::unique_ptr<platform::InputFile> in, const FileOptions &options, Decoding decoding,
           uint64_t size, size_t count)
        : in_(std::move(in)), blockBytes_(std::max<size_t>(options.blockBytes, 1)), size_(size),
          count_(count), splitter_(options.form),
          writer_(decoding, std::max<size_t>(options.longestLine, 1), splitter_)
    {
        in_->Rewind();
    }

    // Fills block with the next lines: at least one, and about a block's
    // bytes. False at the end of the file.
    bool Next(Block &block)
    {
        // The block keeps its memory from the last time it was used.
        block.text.assign(carry_);
        carry_.clear();
        block.spans.clear();
        block.fileLines.clear();
        writer_.Into(block.text, block.spans, block.fileLines);
        while ((block.spans.empty() || block.text.size() < blockBytes_) && !ended_) {
            if (readFull(*in_, raw_, read_ == 0 ? std::max<size_t>(blockBytes_, 3) : blockBytes_) ==
                0) {
                ended_ = true;
                splitter_.Finish(writer_);
                break;
            }
            std::string_view bytes(raw_);
            if (read_ == 0 && bytes.substr(0, 3) == kBom)
                bytes.remove_prefix(3);
            read_ += raw_.size();
            splitter_.Feed(bytes, writer_);
        }
        carry_.assign(block.text, writer_.Unfinished(), std::string::npos);
        block.text.resize(writer_.Unfinished());
        produced_ += block.count();
        if (produced_ > count_ || read_ > size_)
            throw platform::IOException(kChanged);
        return !block.spans.empty();
    }

    // The file ended where the first pass said.
    bool Complete() const { return ended_ && produced_ == count_ && read_ == size_; }
    size_t Cuts() const { return writer_.cuts; }
    uint64_t FirstCut() const { return writer_.firstCut; }

  private:
    std::unique_ptr<platform::InputFile> in_;
    size_t blockBytes_;
    uint64_t size_;
    size_t count_;
    Splitter splitter_;
    BlockWriter writer_;
    std::string raw_, carry_;
    uint64_t read_ = 0;
    size_t produced_ = 0;
    bool ended_ = false;
};

Lines::Lines() = default;
Lines::~Lines() = default;

Lines::Lines(Lines &&o) noexcept
{
    *this = std::move(o);
}

Lines &Lines::operator=(Lines &&o) noexcept
{
    if (this != &o) {
        blocks_ = std::move(o.blocks_);
        source_ = std::move(o.source_);
        spare_ = std::move(o.spare_);
        last_ = o.last_;
        loaded_ = o.loaded_;
        count_ = o.count_;
        o.blocks_.clear();
        o.last_ = nullptr;
        o.loaded_ = 0;
        o.count_ = 0;
    }
    return *this;
}

Lines::Lines(std::initializer_list<std::string_view> lines)
{
    std::string all;
    for (std::string_view l : lines)
        all += l;
    *this = Lines(std::move(all));
    size_t at = 0;
    for (std::string_view l : lines) {
        AddAt(at, l.size());
        at += l.size();
    }
}

Lines::Lines(std::string text)
{
    blocks_.push_back(std::make_unique<Block>());
    blocks_.back()->text = std::move(text);
}

void Lines::AddAt(size_t offset, size_t length)
{
    if (blocks_.empty())
        blocks_.push_back(std::make_unique<Block>());
    Block &b = *blocks_.back();
    b.spans.push_back(offset);
    b.spans.push_back(length);
    count_ = b.count();
}

Lines Lines::OfFile(const std::filesystem::path &file, FileOptions options)
{
    const std::string enc = normalised(options.declaredEncoding);
    const size_t blockBytes = std::max<size_t>(options.blockBytes, 1);
    // First pass: the lines are counted, and the bytes checked for UTF-8
    // where that decides how they are read.
    Splitter splitter(options.form);
    LineCounter counter;
    Utf8Check check;
    const bool checking = needsUtf8Check(enc);
    uint64_t size = 0;
    // Both passes read one open file, so a file put in its place meanwhile
    // changes nothing; one written over is found out by its count.
    auto in = std::make_unique<platform::InputFile>(file);
    const unsigned threads = options.countThreads > 0
                                 ? options.countThreads
                                 : std::min(std::max(std::thread::hardware_concurrency(), 1u), 8u);
    if (threads > 1 && in->Size() >= std::max<uint64_t>(options.partsFrom, 1)) {
        char head[3];
        const size_t got = in->ReadAt(0, head, sizeof head);
        const uint64_t start = std::string_view(head, got) == kBom ? 3 : 0;
        size = in->Size();
        const FirstPass pass = countInParts(*in, start, size, threads, checking, options.form,
                                            blockBytes, options.checkpoint);
        Lines lines;
        lines.count_ = pass.lines;
        lines.source_ = std::make_unique<Source>(
            std::move(in), options, decodingFor(enc, checking && pass.valid), size, pass.lines);
        return lines;
    }
    {
        std::string raw;
        // The first read takes at least a byte-order mark's three bytes.
        for (; readFull(*in, raw, size == 0 ? std::max<size_t>(blockBytes, 3) : blockBytes) > 0;
             size += raw.size()) {
            std::string_view bytes(raw);
            if (size == 0 && bytes.substr(0, 3) == kBom)
                bytes.remove_prefix(3);
            if (checking)
                check.Feed(bytes);
            splitter.Feed(bytes, counter);
            if (options.checkpoint)
                options.checkpoint();
        }
        splitter.Finish(counter);
    }
    Lines lines;
    lines.count_ = counter.lines;
    lines.source_ = std::make_unique<Source>(std::move(in), options,
                                             decodingFor(enc, checking && check.Complete()), size,
                                             counter.lines);
    return lines;
}

std::string_view Lines::fetch(size_t i) const
{
    if (i >= count_)
        throw std::out_of_range("line " + std::to_string(i) + " of " + std::to_string(count_));
    for (const auto &b : blocks_)
        if (i - b->first < b->count()) {
            last_ = b.get();
            return b->line(i - b->first);
        }
    const size_t next = blocks_.empty() ? loaded_ : blocks_.back()->first + blocks_.back()->count();
    if (!source_ || i < next)
        throw std::logic_error("line " + std::to_string(i) + " was let go");
    // Ahead of the blocks held: read on.
    for (;;) {
        std::unique_ptr<Block> b = spare_ ? std::move(spare_) : std::make_unique<Block>();
        b->first = blocks_.empty() ? loaded_ : blocks_.back()->first + blocks_.back()->count();
        if (!source_->Next(*b))
            throw platform::IOException(kChanged);
        loaded_ = b->first + b->count();
        blocks_.push_back(std::move(b));
        const Block &got = *blocks_.back();
        if (i - got.first < got.count()) {
            last_ = &got;
            return got.line(i - got.first);
        }
    }
}

void Lines::releaseBefore(size_t index)
{
    if (!source_)
        return;
    while (!blocks_.empty() && blocks_.front()->first + blocks_.front()->count() <= index) {
        if (last_ == blocks_.front().get())
            last_ = nullptr;
        spare_ = std::move(blocks_.front());
        blocks_.pop_front();
    }
}

void Lines::CheckComplete() const
{
    if (!source_)
        return;
    Block rest;
    while (source_->Next(rest)) {
    }
    if (!source_->Complete())
        throw platform::IOException(kChanged);
}

size_t Lines::CutLines() const
{
    return source_ ? source_->Cuts() : 0;
}

uint64_t Lines::FirstCutLine() const
{
    return source_ ? source_->FirstCut() : 0;
}

uint64_t Lines::FileLine(size_t i) const
{
    (void)(*this)[i]; // the block of line i becomes the last one asked for
    const size_t k = i - last_->first;
    return k < last_->fileLines.size() ? last_->fileLines[k] : uint64_t(i) + 1;
}

bool Lines::operator==(const Lines &o) const
{
    if (size() != o.size())
        return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != o[i])
            return false;
    return true;
}

std::vector<std::string> Lines::Copy() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (std::string_view l : *this)
        out.emplace_back(l);
    return out;
}

Lines SplitLines(std::string_view text, LineForm form)
{
    Lines lines(std::string{});
    Splitter splitter(form);
    BlockWriter writer(Decoding::AsIs, std::string::npos, splitter);
    Lines::Block &b = *lines.blocks_.back();
    b.text.reserve(text.size());
    writer.Into(b.text, b.spans, b.fileLines);
    splitter.Feed(text, writer);
    splitter.Finish(writer);
    lines.count_ = b.count();
    return lines;
}

Lines ReadStatementLines(const std::filesystem::path &file)
{
    return Lines::OfFile(file, {});
}

} // namespace readers
