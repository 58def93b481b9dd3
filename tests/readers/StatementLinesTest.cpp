// Reading a statement file in blocks gives the same lines as decoding the
// whole file and cutting it into lines by hand, whatever the bytes, the line
// ends, the declared encoding and where the blocks fall.
#include "readers/StatementLines.h"
#include "platform/encodings.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using readers::LineForm;

namespace {

struct RefLine
{
    std::string text;
    uint64_t fileLine; // the file's line (from 1) that holds it
};

// The plain character walk over a decoded text: CR, LF or CR LF end a line,
// and with Tags every "<" after a line's first character starts a new one.
std::vector<RefLine> referenceLines(const std::string &t, LineForm form)
{
    std::vector<RefLine> out;
    std::string piece;
    uint64_t line = 1;
    size_t lineBytes = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\r' || c == '\n') {
            out.push_back({piece, line});
            piece.clear();
            lineBytes = 0;
            ++line;
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c == '<' && form == LineForm::Tags && lineBytes > 0) {
            out.push_back({piece, line});
            piece.clear();
        }
        piece += c;
        ++lineBytes;
    }
    if (lineBytes > 0)
        out.push_back({piece, line});
    return out;
}

// The longest start of a UTF-8 text of whole characters within n bytes.
std::string cutAt(const std::string &s, size_t n)
{
    if (s.size() <= n)
        return s;
    size_t k = n;
    while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80)
        --k;
    return s.substr(0, k);
}

struct Read
{
    std::vector<std::string> lines;
    size_t cuts = 0;
    uint64_t firstCut = 0;
};

// Walks the file as a reader does: each line in turn, a look a few lines
// ahead now and then, and the lines behind the walk let go.
Read readInBlocks(const fs::path &file, readers::Lines::FileOptions options, uint32_t seed)
{
    readers::Lines lines = readers::Lines::OfFile(file, std::move(options));
    Read r;
    std::map<size_t, std::string> peeked;
    for (size_t i = 0; i < lines.size(); ++i) {
        r.lines.emplace_back(lines[i]);
        if (peeked.count(i)) {
            EXPECT_EQ(peeked[i], r.lines.back()) << "line " << i << " seen ahead";
        }
        seed = seed * 1103515245u + 12345u;
        const size_t ahead = i + ((seed >> 16) & 7);
        if (ahead < lines.size())
            peeked[ahead] = std::string(lines[ahead]);
        lines.Release(i + 1);
    }
    lines.CheckComplete();
    r.cuts = lines.CutLines();
    r.firstCut = lines.FirstCutLine();
    return r;
}

std::string randomBytes(uint32_t &seed, size_t length, bool utf8Only)
{
    // Line ends, tags, ASCII, and characters of two, three and four bytes;
    // without utf8Only also lone bytes of every value above 0x7F.
    static const char *const kPieces[] = {"\r",
                                          "\n",
                                          "\r\n",
                                          "<",
                                          "a",
                                          "b",
                                          " ",
                                          ":86:",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80"};
    std::string s;
    while (s.size() < length) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t pick = seed >> 16;
        if (!utf8Only && pick % 9 == 0)
            s += char(0x80 + (pick >> 4) % 128);
        else
            s += kPieces[(pick >> 4) % std::size(kPieces)];
    }
    return s;
}

fs::path writeInput(const std::string &bytes)
{
    const fs::path p = testsupport::home() / "lines.txt";
    platform::WriteFileBytes(p, bytes);
    return p;
}

} // namespace

TEST(StatementLines, BlocksGiveTheLinesOfTheWholeDecodedFile)
{
    uint32_t seed = 20261227;
    const char *const encodings[] = {"", "UTF-8", "windows-1252", "ISO-8859-1"};
    for (int round = 0; round < 200; ++round) {
        const bool utf8Only = round % 3 == 0;
        std::string bytes = randomBytes(seed, 1 + (seed >> 20) % 300, utf8Only);
        if (round % 5 == 0)
            bytes.insert(0, "\xEF\xBB\xBF");
        const fs::path file = writeInput(bytes);
        for (const LineForm form : {LineForm::Plain, LineForm::Tags})
            for (const char *declared : encodings)
                for (const size_t block :
                     {size_t(1), size_t(2), size_t(5), size_t(64), size_t(4096)}) {
                    const std::vector<RefLine> want =
                        referenceLines(readers::DecodeStatementText(bytes, declared), form);
                    readers::Lines::FileOptions options;
                    options.form = form;
                    options.declaredEncoding = declared;
                    options.blockBytes = block;
                    const Read got = readInBlocks(file, options, seed);
                    std::vector<std::string> wantTexts;
                    for (const RefLine &l : want)
                        wantTexts.push_back(l.text);
                    ASSERT_EQ(got.lines, wantTexts)
                        << testing::PrintToString(bytes) << " declared " << declared << " block "
                        << block << (form == LineForm::Tags ? " tags" : " plain");
                    EXPECT_EQ(got.cuts, 0u);
                }
    }
}

// Counted in parts on several threads, a file reads as the single pass reads
// it: the parts' ends fall at every place (inside a CR LF, after a CR before
// a "<", inside a character of two to four bytes, right after the byte-order
// mark), whatever the bytes.
TEST(StatementLines, CountedInPartsAFileReadsAsInOnePass)
{
    uint32_t seed = 1227;
    const char *const encodings[] = {"", "windows-1252"};
    for (int round = 0; round < 150; ++round) {
        std::string bytes = randomBytes(seed, 1 + (seed >> 20) % 200, round % 3 == 0);
        if (round % 7 == 0)
            bytes.insert(0, "\xEF\xBB\xBF");
        if (round % 11 == 0)
            bytes[(seed >> 8) % bytes.size()] = char((seed >> 4) & 0xFF);
        const fs::path file = writeInput(bytes);
        for (const LineForm form : {LineForm::Plain, LineForm::Tags})
            for (const char *declared : encodings)
                for (const size_t block : {size_t(1), size_t(3), size_t(17)}) {
                    readers::Lines::FileOptions options;
                    options.form = form;
                    options.declaredEncoding = declared;
                    options.blockBytes = block;
                    options.partsFrom = uint64_t(-1);
                    const Read single = readInBlocks(file, options, seed);
                    for (const unsigned threads : {2u, 3u, 8u}) {
                        options.partsFrom = 1;
                        options.countThreads = threads;
                        const Read parts = readInBlocks(file, options, seed);
                        ASSERT_EQ(parts.lines, single.lines)
                            << testing::PrintToString(bytes) << " declared " << declared
                            << " block " << block << " threads " << threads
                            << (form == LineForm::Tags ? " tags" : " plain");
                    }
                }
    }
}

// Every byte value at every place of a part's end.
TEST(StatementLines, EveryByteAtAPartsEndReadsAsInOnePass)
{
    for (int b = 0; b < 256; ++b)
        for (const char *around : {"\r\n", "<", "\xC3\xA9", "\xF0\x9F\x98\x80", "\r"}) {
            const std::string bytes =
                std::string("ab") + around + char(b) + around + char(b) + char(b) + "\n";
            const fs::path file = writeInput(bytes);
            for (const LineForm form : {LineForm::Plain, LineForm::Tags}) {
                readers::Lines::FileOptions options;
                options.form = form;
                options.blockBytes = 1;
                options.partsFrom = uint64_t(-1);
                const Read single = readInBlocks(file, options, 3);
                options.partsFrom = 1;
                options.countThreads = 8;
                for (size_t block = 1; block <= 2; ++block) {
                    options.blockBytes = block;
                    EXPECT_EQ(readInBlocks(file, options, 3).lines, single.lines)
                        << "byte " << b << " around " << testing::PrintToString(around) << " block "
                        << block;
                }
            }
        }
}

// A stop during a count in parts ends it with the stop, all its threads joined.
TEST(StatementLines, AStopEndsACountInParts)
{
    std::string bytes;
    for (int i = 0; i < 4000; ++i)
        bytes += ":61:2401010101C1,00NTRFNONREF\r\n";
    const fs::path file = writeInput(bytes);
    struct Stop
    {
    };
    int turns = 0;
    readers::Lines::FileOptions options;
    options.blockBytes = 64;
    options.partsFrom = 1;
    options.countThreads = 4;
    options.checkpoint = [&turns] {
        if (++turns == 3)
            throw Stop();
    };
    EXPECT_THROW(readers::Lines::OfFile(file, options), Stop);
    EXPECT_EQ(turns, 3);
    options.checkpoint = [&turns] { ++turns; };
    EXPECT_EQ(readers::Lines::OfFile(file, options).size(), 4000u);
}

// Every byte value, alone and beside line ends, in every encoding.
TEST(StatementLines, EveryByteReadsAsTheWholeFileDecodesIt)
{
    for (int b = 0; b < 256; ++b) {
        const std::string c(1, char(b));
        const std::string bytes = "x" + c + "\r\n" + c + c + "\n<" + c + "<\r" + c;
        const fs::path file = writeInput(bytes);
        for (const char *declared : {"", "UTF-8", "windows-1252", "ISO-8859-1"})
            for (const LineForm form : {LineForm::Plain, LineForm::Tags}) {
                std::vector<std::string> want;
                for (const RefLine &l :
                     referenceLines(readers::DecodeStatementText(bytes, declared), form))
                    want.push_back(l.text);
                readers::Lines::FileOptions options;
                options.form = form;
                options.declaredEncoding = declared;
                options.blockBytes = 3;
                EXPECT_EQ(readInBlocks(file, options, 7).lines, want)
                    << "byte " << b << " declared " << declared;
            }
    }
}

// A line longer than a column keeps is cut at whole characters of its
// decoded text; the rest of it is passed over, the lines after it are whole.
TEST(StatementLines, LongLinesAreCutAtWholeCharacters)
{
    uint32_t seed = 4711;
    for (int round = 0; round < 200; ++round) {
        const std::string bytes = randomBytes(seed, 20 + (seed >> 20) % 400, round % 2 == 0);
        const fs::path file = writeInput(bytes);
        for (const char *declared : {"", "windows-1252"})
            for (const LineForm form : {LineForm::Plain, LineForm::Tags})
                for (const size_t longest : {size_t(1), size_t(3), size_t(4), size_t(9)}) {
                    std::vector<std::string> want;
                    size_t cuts = 0;
                    uint64_t firstCut = 0;
                    for (const RefLine &l :
                         referenceLines(readers::DecodeStatementText(bytes, declared), form)) {
                        want.push_back(cutAt(l.text, longest));
                        if (l.text.size() > longest && cuts++ == 0)
                            firstCut = l.fileLine;
                    }
                    readers::Lines::FileOptions options;
                    options.form = form;
                    options.declaredEncoding = declared;
                    options.blockBytes = 1 + round % 13;
                    options.longestLine = longest;
                    const Read got = readInBlocks(file, options, seed);
                    ASSERT_EQ(got.lines, want) << testing::PrintToString(bytes) << " longest "
                                               << longest << " declared " << declared;
                    EXPECT_EQ(got.cuts, cuts);
                    EXPECT_EQ(got.firstCut, firstCut);
                    for (const std::string &l : got.lines)
                        EXPECT_TRUE(platform::IsValidUTF8(l));
                }
    }
}

TEST(StatementLines, LineByLineEqualsDecodeThenSplit)
{
    const std::string block(1 << 20, 'a');
    struct Case
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"plain", ":20:X\r\n:25:NL91\r\n\r\n:86:end"},
        {"bom", "\xEF\xBB\xBF:20:X\n:86:Caf\xC3\xA9\n"},
        {"cp1252", ":86:Caf\xE9 \x80 M\xFCller\r:62F:C\n"},
        {"lone cr lf", "a\rb\nc\r\nd\n\n"},
        // A two-byte character cut by the reader's block boundary stays UTF-8.
        {"split char", block.substr(0, block.size() - 1) + "\xC3\xA9\nnext"},
        // A lead byte at the very end is not UTF-8: the whole file is windows-1252.
        {"cut at end", "abc\xC3"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        const fs::path p = writeInput(c.bytes);
        EXPECT_EQ(readers::ReadStatementLines(p),
                  readers::SplitLines(readers::DecodeStatementText(c.bytes)))
            << c.name;
    }
}

// The file is read twice (the count, then the walk): a file written over in
// between is refused, not read half old and half new.
TEST(StatementLines, AFileWrittenOverWhileItIsReadIsRefused)
{
    const std::string text = ":20:A\r\n:25:B\r\n:28C:1\r\n";
    const std::string changes[] = {
        text + ":61:X\r\n",              // grown
        ":20:A\r\n",                     // shrunk
        ":20:A\n\n:25:B\r\n:28C:1\r\n",  // as long, with a line more
        ":20:A\r\n:25:B\r\n:28C:1\r\n:", // a line more by one byte
    };
    for (const std::string &changed : changes) {
        const fs::path p = writeInput(text);
        readers::Lines::FileOptions options;
        options.blockBytes = 4;
        readers::Lines lines = readers::Lines::OfFile(p, options);
        ASSERT_EQ(lines.size(), 3u);
        {
            std::ofstream over(p, std::ios::binary | std::ios::trunc);
            over << changed;
        }
        EXPECT_THROW(
            {
                for (size_t i = 0; i < lines.size(); ++i)
                    (void)lines[i];
                lines.CheckComplete();
            },
            platform::IOException)
            << testing::PrintToString(changed);
    }
}
