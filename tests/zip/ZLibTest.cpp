// Deflater, inflater and CRC-32 of the zlib wrapper, with Python's zlib as
// the independent consumer and producer of raw deflate data.
#include "zip/MemoryBlock.h"
#include "zip/StringReader.h"
#include "zip/SystemLog.h"
#include "zip/ZLibDeflator.h"
#include "zip/ZLibInflator.h"
#include "zip/ZipBinaryStreamReader.h"

#include "ZipTestUtil.h"

#include <gtest/gtest.h>
#include <random>

using namespace zip;

namespace {

// Collects a deflater's or push inflater's output.
struct Collector
{
    std::string out;
    int calls = 0;
    size_t largest = 0;
    // The returned function keeps a pointer to this object, so the collector must stay in place
    // and outlive the stream that calls it.
    ZLibStream::WriteProc proc()
    {
        return [this](const uint8_t *d, uint32_t n, std::any &) {
            out.append(reinterpret_cast<const char *>(d), n);
            ++calls;
            largest = std::max<size_t>(largest, n);
            // True asks the stream to go on; a false result makes it stop, as the test with the
            // refusing sink shows.
            return true;
        };
    }
};

// Compresses in one go for the tests that need a finished stream. The collector is declared first,
// so that it is still there when the deflater is destroyed.
std::string deflateAll(const std::string &data, int level, int windowBits)
{
    Collector c;
    ZLibDeflator d(c.proc(), level, windowBits);
    d.Write(data);
    d.Finish();
    return c.out;
}

// A source over a string that hands out pieces of fixed size.
struct StringSource : IStreamReader
{
    std::string data;
    size_t pos = 0;
    explicit StringSource(std::string d) : data(std::move(d)) {}
    std::string Read(int64_t count) override
    {
        size_t n = std::min<size_t>(static_cast<size_t>(count), data.size() - pos);
        std::string s = data.substr(pos, n);
        pos += n;
        return s;
    }
};

// The standard fixes the output of mt19937 for a given seed, so each seed yields the same text on
// every platform. Repeated words make it compress well, as real statements would.
std::string sampleText(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    static const char *words[] = {
        "IBAN ",  "NL91ABNA0417164300 ", "EUR ", "1234.56 ", "CRDT ", "DBIT ", "\n",
        "Saldo ", "2026-12-21 "};
    std::string s;
    while (s.size() < n)
        s += words[rng() % 9];
    // The loop may overshoot by part of a word, so the text is cut to exactly n bytes.
    s.resize(n);
    return s;
}

} // namespace

TEST(ZLibStreamTest, CRC32CheckValuesAndEdges)
{
    // This is the published check value of CRC-32 for the nine digits.
    EXPECT_EQ(ZLibStream::CRC32(0, "123456789", 9), 0xCBF43926u);
    // With no input the starting value comes back unchanged, which is what allows a checksum to be
    // continued piece by piece.
    EXPECT_EQ(ZLibStream::CRC32(0x12345678u, "x", 0), 0x12345678u);
    EXPECT_EQ(ZLibStream::CRC32(MemoryBlock(0)), 0u);
    EXPECT_EQ(ZLibStream::CRC32(MemoryBlock::FromString("123456789")), 0xCBF43926u);
    // Continued over two pieces equals one pass.
    uint32_t a = ZLibStream::CRC32(0, "12345", 5);
    EXPECT_EQ(ZLibStream::CRC32(a, "6789", 4), 0xCBF43926u);
}

TEST(ZLibStreamTest, SelfTestPasses)
{
    // An empty result means that the self-test found nothing wrong.
    EXPECT_TRUE(ZLibStream::_SelfTest().empty());
    EXPECT_FALSE(ZLibStream::Version().empty());
}

TEST(ZLibDeflatorTest, EmptyStreamAtDefaultLevelIsZlibsOwnBytes)
{
    Collector c;
    ZLibDeflator d(c.proc(), -1);
    std::any ctx;
    EXPECT_TRUE(d.Deflate(nullptr, 0, ZLibStream::NoFlush, ctx));
    d.Finish();
    // Two header bytes, two for an empty final block and four for the Adler-32 checksum, which is
    // 1 for no data. The length 8 is explicit because of the zero bytes.
    EXPECT_EQ(c.out, std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
}

TEST(ZLibDeflatorTest, RawModeIsZlibStreamWithoutHeaderAndTrailer)
{
    std::string data = sampleText(200000, 1);
    for (int level : {-1, 9}) {
        std::string wrapped = deflateAll(data, level, ZLibStream::kZlibWindowBits);
        std::string raw = deflateAll(data, level, ZLibStream::kRawWindowBits);
        ASSERT_GT(wrapped.size(), 6u);
        // The wrapping is 2 bytes in front and 4 behind, 6 in total. What lies between must be
        // identical, because window bits change the framing and not the compression.
        EXPECT_EQ(raw, wrapped.substr(2, wrapped.size() - 6)) << "level " << level;
        // The second header byte reflects the level, which proves that the level argument reaches
        // zlib.
        EXPECT_EQ(static_cast<uint8_t>(wrapped[1]), level == 9 ? 0xDA : 0x9C);
    }
}

TEST(ZLibDeflatorTest, PiecesCRCResetAndLargeOutput)
{
    Collector c;
    ZLibDeflator d(c.proc(), 0); // stored blocks: output larger than the buffer
    // Written before the checksum is switched on, so these bytes are in the output but not in the
    // CRC. The comparison below therefore uses big alone.
    d.Write("ignored by the CRC ");
    d.EnableCRCCalculation();
    std::string big = sampleText(300000, 2);
    d.Write(big.substr(0, 100000));
    d.Write(MemoryBlock::FromString(big.substr(100000)));
    d.Finish();
    EXPECT_EQ(d.CRC(), ZLibStream::CRC32(0, big));
    // Together the two checks show that more than 300000 bytes of output arrive in several calls,
    // none larger than the stream's buffer.
    EXPECT_GE(c.calls, 5);
    EXPECT_LE(c.largest, ZLibStream::kBufferSize);
    std::string expected = "ignored by the CRC " + big;
    std::string back;
    ZLibInflator inf([&](const uint8_t *p, uint32_t n, std::any &) {
        back.append(reinterpret_cast<const char *>(p), n);
        return true;
    });
    std::any ctx;
    uint32_t consumed = 0;
    bool finished = false;
    // The whole output is pushed in one call, and the inflater must return both the text before
    // the checksum and the text after it.
    EXPECT_TRUE(
        inf.Inflate(c.out.data(), static_cast<uint32_t>(c.out.size()), consumed, finished, ctx));
    EXPECT_TRUE(finished);
    EXPECT_EQ(back, expected);

    // Reset starts a new stream with the same sink and level, but clears the checksum and switches
    // it off. The collected output is emptied so that the new header can be checked from its first
    // byte.
    d.Reset();
    EXPECT_EQ(d.CRC(), 0);
    c.out.clear();
    d.Write("abc"); // CRC is off again after Reset
    d.Finish();
    EXPECT_EQ(d.CRC(), 0);
    EXPECT_EQ(c.out.substr(0, 2), "\x78\x01");
    EXPECT_EQ(d.LastError(), 0);
}

TEST(ZLibDeflatorTest, RefusingSinkStopsWithoutException)
{
    int calls = 0;
    ZLibDeflator d(
        [&](const uint8_t *, uint32_t, std::any &) {
            ++calls;
            return false;
        },
        -1);
    std::string data = sampleText(1000, 3);
    std::any ctx;
    // The refusal comes back as false and not as an exception, and the count of one shows that the
    // sink isn't called again after it.
    EXPECT_FALSE(
        d.Deflate(data.data(), static_cast<uint32_t>(data.size()), ZLibStream::Finish, ctx));
    EXPECT_EQ(calls, 1);
    Collector c;
    ZLibDeflator fresh(c.proc(), -1);
    std::any ctx2;
    // A refused write has no effect on other deflaters.
    EXPECT_TRUE(fresh.Deflate(nullptr, 0, ZLibStream::NoFlush, ctx2));
}

TEST(ZLibStreamTest, ExceptionsCarryCodeAndMessage)
{
    try {
        Collector c;
        // Levels run from 0 to 9, with -1 for the default, so zlib rejects 12 in the constructor.
        // Its Z_STREAM_ERROR is the -2 in the message.
        ZLibDeflator bad(c.proc(), 12);
        FAIL() << "level 12 accepted";
    } catch (const ZLibStreamException &e) {
        EXPECT_EQ(e.ErrorCode(), Z_STREAM_ERROR);
        EXPECT_EQ(std::string(e.what()), "Code -2");
    }
    Collector c;
    ZLibDeflator d(c.proc(), -1);
    EXPECT_EQ(d.Message(), "");
    // The stream has no message of its own here, so the text is just the code. With code 0 there
    // is nothing to say and the text is empty.
    EXPECT_EQ(std::string(ZLibStreamException(&d, 101).what()), "Code 101");
    EXPECT_EQ(std::string(ZLibStreamException(&d, 0).what()), "");
}

TEST(ZLibStreamTest, MissingLibraryIsLoggedOnceAndRaises)
{
    std::vector<std::string> log;
    // The sink refers to the local log, so it must be replaced before the test ends.
    SystemLog::SetSink([&](const std::string &l) { log.push_back(l); });
    ZLibStream::SimulateMissingLibraryForTest(true);
    // With false the check reports the missing library by its result and the log; with true,
    // further down, it throws.
    EXPECT_FALSE(ZLibStream::IsZLibAvailable(false));
    EXPECT_EQ(ZLibStream::Version(), "");
    ASSERT_EQ(log.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix. The part after "at" varies and is left out.
    EXPECT_EQ(log[0].rfind("ZLibStream fatal error: zlib library is missing at ", 0), 0u);
    try {
        ZLibStream::IsZLibAvailable(true);
        ADD_FAILURE() << "no exception";
    } catch (const ZLibStreamException &e) {
        EXPECT_EQ(std::string(e.what()), "zlib missing, Code -1");
        EXPECT_EQ(e.ErrorCode(), -1);
    }
    EXPECT_THROW(ZLibDeflator(Collector().proc(), -1), ZLibStreamException);
    EXPECT_TRUE(ZLibStream::_SelfTest().empty()); // does nothing without zlib
    int fatal = 0;
    // Counted at the end, after the further calls and exceptions, so that a second log entry from
    // any of them would be noticed.
    for (const auto &l : log)
        fatal += l.find("fatal error") != std::string::npos;
    EXPECT_EQ(fatal, 1);
    // The simulation is global too: left on, it would make the zlib tests that run later fail.
    ZLibStream::SimulateMissingLibraryForTest(false);
    SystemLog::SetSink({});
    EXPECT_TRUE(ZLibStream::IsZLibAvailable(false));
}

TEST(ZLibInflatorTest, PushModeSplitMidStreamAndEmptyInput)
{
    std::string stream = deflateAll("abcdef", 9, ZLibStream::kZlibWindowBits);
    int calls = 0;
    // The writer appends to the string held in the context, so the context must contain a string
    // before the first call.
    std::any ctx = std::string();
    ZLibInflator inf([&](const uint8_t *p, uint32_t n, std::any &c) {
        ++calls;
        return ZLibStream::_SelfTestWriter(p, n, c);
    });
    // Both results start with wrong values to prove that a call without input still sets them, and
    // it does so without calling the writer.
    uint32_t consumed = 7;
    bool finished = true;
    EXPECT_TRUE(inf.Inflate(stream.data(), 0, consumed, finished, ctx));
    EXPECT_EQ(consumed, 0u);
    EXPECT_FALSE(finished);
    EXPECT_EQ(calls, 0);
    // Five bytes are the header and the start of the block, enough to deliver "ab". The inflater
    // keeps its state, so the next call goes on at offset 5 in the middle of the block.
    EXPECT_TRUE(inf.Inflate(stream.data(), 5, consumed, finished, ctx));
    EXPECT_FALSE(finished);
    EXPECT_EQ(std::any_cast<std::string>(ctx), "ab");
    EXPECT_TRUE(inf.Inflate(stream.data() + 5, static_cast<uint32_t>(stream.size() - 5), consumed,
                            finished, ctx));
    EXPECT_TRUE(finished);
    EXPECT_EQ(std::any_cast<std::string>(ctx), "abcdef");

    // The header is valid, so the failure comes from the block after it, and it is reported as
    // false instead of an exception.
    std::string garbage = "\x78\x9C\xFF\xFF\xFF\xFF";
    ZLibInflator bad(&ZLibStream::_SelfTestWriter);
    EXPECT_FALSE(bad.Inflate(garbage.data(), static_cast<uint32_t>(garbage.size()), consumed,
                             finished, ctx));
}

TEST(ZLibInflatorTest, PullModeOverCompleteCorruptAndTruncatedStreams)
{
    std::string data = sampleText(5000, 4);
    std::string raw = deflateAll(data, -1, ZLibStream::kRawWindowBits);

    struct Case
    {
        const char *name;
        std::string input;
        bool finished;
        bool dataError;
    };
    std::string corrupt = raw;
    // In binary the low bits are 111: the last-block flag followed by block type 3, which deflate
    // does not allow.
    corrupt[0] = static_cast<char>(0x07); // reserved block type
    // Corrupt data ends the stream and counts as finished, with the error flag set. A truncated
    // stream is neither: it just runs dry, so callers must check IsFinished to notice it.
    const Case cases[] = {
        {"complete", raw, true, false},
        {"corrupt", corrupt, true, true},
        {"truncated", raw.substr(0, raw.size() / 2), false, false},
    };
    for (const auto &c : cases) {
        MemoryBinaryStream s(c.input);
        ZipBinaryStreamReader src(s, static_cast<int64_t>(c.input.size()));
        // The inflater holds a pointer to the source, and the source reads from the stream, so
        // they are declared in this order and destroyed in reverse.
        ZLibInflator inf(&src, ZLibStream::kRawWindowBits);
        inf.EnableCRCCalculation();
        std::string out;
        // For the complete stream, five pieces of 1000 bytes are followed by an empty one. The
        // bound keeps a reader that makes no progress from hanging the test.
        for (int guard = 0; guard < 100; ++guard) {
            std::string piece = inf.Read(1000);
            out += piece;
            if (piece.size() < 1000)
                break;
            // The end must not be reported while decompressed bytes are still waiting to be handed
            // out.
            EXPECT_FALSE(inf.IsFinished() && c.finished && out.size() < data.size()) << c.name;
        }
        EXPECT_EQ(inf.IsFinished(), c.finished) << c.name;
        EXPECT_EQ(inf.HadDataError(), c.dataError) << c.name;
        EXPECT_EQ(inf.LastError(), c.dataError ? -1 : 0) << c.name;
        // The checksum covers the bytes handed out so far, which makes it meaningful for the
        // truncated and corrupt cases as well.
        EXPECT_EQ(inf.CRC(), ZLibStream::CRC32(0, out)) << c.name;
        if (!c.dataError) {
            // What comes out of a truncated stream must be a correct beginning of the data.
            EXPECT_EQ(out, data.substr(0, out.size())) << c.name;
        }
        if (c.finished && !c.dataError) {
            EXPECT_EQ(out, data);
            EXPECT_EQ(inf.TotalIn(), raw.size());
        }
    }
    MemoryBinaryStream s(raw);
    ZipBinaryStreamReader src(s, static_cast<int64_t>(raw.size()));
    ZLibInflator inf(&src, ZLibStream::kRawWindowBits);
    EXPECT_EQ(inf.Read(0), "");
    // A read of zero bytes must not touch the source, which would otherwise lose position for no
    // output.
    EXPECT_EQ(src.Remaining(), static_cast<int64_t>(raw.size())); // nothing fetched
}

TEST(ZLibInflatorTest, WrappedInflaterNeverSeesTheEndOfAMember)
{
    // A member's raw data behind the 2-byte header decompresses in full but,
    // lacking the Adler-32 trailer, never reports its end: the reason members
    // are read with the raw inflater.
    std::string data = sampleText(3000, 5);
    std::string raw = deflateAll(data, -1, ZLibStream::kRawWindowBits);
    MemoryBinaryStream s(raw);
    // The third argument is delivered ahead of the stream's own bytes and supplies the header that
    // an inflater with default window bits expects.
    ZipBinaryStreamReader src(s, static_cast<int64_t>(raw.size()), "\x78\x9C");
    ZLibInflator inf(&src);
    std::string out = inf.Read(10000);
    EXPECT_EQ(out, data);
    EXPECT_FALSE(inf.IsFinished());
}

TEST(ZLibInflatorTest, RandomChunkSplitsGiveTheSameBytes)
{
    std::string data = sampleText(150000, 6);
    std::string raw = deflateAll(data, 6, ZLibStream::kRawWindowBits);
    std::mt19937 rng(42);
    for (int round = 0; round < 20; ++round) {
        // Pull mode with random read sizes and read-ahead.
        MemoryBinaryStream s(raw);
        ZipBinaryStreamReader src(s, static_cast<int64_t>(raw.size()));
        ZLibInflator inf(&src, ZLibStream::kRawWindowBits);
        std::string out;
        // Between 1 and 9000 bytes of read-ahead, so that the limit sometimes splits the input
        // finely and sometimes covers much of it.
        uint32_t ahead = 1 + rng() % 9000;
        while (!inf.IsFinished()) {
            std::string buf(1 + rng() % 20000, '\0');
            uint32_t n = inf.Read(reinterpret_cast<uint8_t *>(buf.data()),
                                  static_cast<uint32_t>(buf.size()), ahead);
            // Only the first n bytes were filled; the rest of the buffer is still zeros.
            out.append(buf, 0, n);
            // No output and no end means that nothing further will come. Without this exit the
            // loop would run forever, whereas now the comparison below reports the loss.
            if (n == 0 && !inf.IsFinished())
                break;
        }
        ASSERT_EQ(out, data) << "round " << round;

        // Push mode with random input splits.
        std::string pushed;
        ZLibInflator push(
            [&](const uint8_t *p, uint32_t n, std::any &) {
                pushed.append(reinterpret_cast<const char *>(p), n);
                return true;
            },
            ZLibStream::kRawWindowBits);
        size_t pos = 0;
        bool finished = false;
        std::any ctx;
        while (pos < raw.size() && !finished) {
            // Between 1 and 3000 bytes, limited to what is left of the input.
            uint32_t len =
                static_cast<uint32_t>(std::min<size_t>(1 + rng() % 3000, raw.size() - pos));
            uint32_t consumed = 0;
            ASSERT_TRUE(push.Inflate(raw.data() + pos, len, consumed, finished, ctx));
            // The position advances by what was consumed and not by the length offered, so input
            // left over is offered again.
            pos += consumed;
        }
        // The loop also ends when the input runs out, so the end marker needs its own check.
        EXPECT_TRUE(finished);
        ASSERT_EQ(pushed, data);
    }
}

TEST(ZLibInteropTest, OurDeflateInflatesInPythonAndPythonsInflatesHere)
{
    auto dir = ziptest::freshDir("zlibinterop");
    // The run of zeros adds long matches to the varied text, so both kinds of data cross between
    // the two implementations.
    std::string data = sampleText(100000, 7) + std::string(5000, '\0');
    ziptest::writeFile(dir / "plain.bin", data);
    ziptest::writeFile(dir / "ours.raw", deflateAll(data, -1, ZLibStream::kRawWindowBits));
    std::string wrapped = deflateAll(data, 9, ZLibStream::kZlibWindowBits);
    ziptest::writeFile(dir / "ours.zlib", wrapped);
    std::string d = dir.string();
    // Python's asserts decide the first direction: a mismatch ends the script with a non-zero
    // code. The value -15 selects raw deflate there, for reading and writing alike.
    ASSERT_EQ(
        ziptest::runPython("import zlib\n"
                           "d='" +
                           d +
                           "'\n"
                           "plain=open(d+'/plain.bin','rb').read()\n"
                           "assert zlib.decompress(open(d+'/ours.raw','rb').read(), -15) == plain\n"
                           "assert zlib.decompress(open(d+'/ours.zlib','rb').read()) == plain\n"
                           "c=zlib.compressobj(9, zlib.DEFLATED, -15)\n"
                           "open(d+'/py.raw','wb').write(c.compress(plain)+c.flush())\n"
                           "open(d+'/py.crc','w').write(str(zlib.crc32(plain)))\n"),
        0);
    std::string pyRaw = ziptest::readFile(dir / "py.raw");
    // The checksum arrives as decimal text and can exceed a signed 32-bit number, hence the
    // unsigned conversion.
    uint32_t pyCrc = static_cast<uint32_t>(std::stoul(ziptest::readFile(dir / "py.crc")));
    MemoryBinaryStream s(pyRaw);
    ZipBinaryStreamReader src(s, static_cast<int64_t>(pyRaw.size()));
    ZLibInflator inf(&src, ZLibStream::kRawWindowBits);
    inf.EnableCRCCalculation();
    std::string out;
    // The 105000 bytes make exactly 15 full pieces, so the end shows as a sixteenth, empty one.
    for (std::string piece; !(piece = inf.Read(7000)).empty();)
        out += piece;
    EXPECT_TRUE(inf.IsFinished());
    EXPECT_FALSE(inf.HadDataError());
    EXPECT_EQ(inf.CRC(), pyCrc);
    EXPECT_EQ(out, data);
}
