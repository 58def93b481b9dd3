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
    ZLibStream::WriteProc proc()
    {
        return [this](const uint8_t *d, uint32_t n, std::any &) {
            out.append(reinterpret_cast<const char *>(d), n);
            ++calls;
            largest = std::max<size_t>(largest, n);
            return true;
        };
    }
};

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

std::string sampleText(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    static const char *words[] = {
        "IBAN ",  "NL91ABNA0417164300 ", "EUR ", "1234.56 ", "CRDT ", "DBIT ", "\n",
        "Saldo ", "2026-12-21 "};
    std::string s;
    while (s.size() < n)
        s += words[rng() % 9];
    s.resize(n);
    return s;
}

} // namespace

TEST(ZLibStreamTest, CRC32CheckValuesAndEdges)
{
    EXPECT_EQ(ZLibStream::CRC32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(ZLibStream::CRC32(0x12345678u, "x", 0), 0x12345678u);
    EXPECT_EQ(ZLibStream::CRC32(MemoryBlock(0)), 0u);
    EXPECT_EQ(ZLibStream::CRC32(MemoryBlock::FromString("123456789")), 0xCBF43926u);
    // Continued over two pieces equals one pass.
    uint32_t a = ZLibStream::CRC32(0, "12345", 5);
    EXPECT_EQ(ZLibStream::CRC32(a, "6789", 4), 0xCBF43926u);
}

TEST(ZLibStreamTest, SelfTestPasses)
{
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
    EXPECT_EQ(c.out, std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
}

TEST(ZLibDeflatorTest, RawModeIsZlibStreamWithoutHeaderAndTrailer)
{
    std::string data = sampleText(200000, 1);
    for (int level : {-1, 9}) {
        std::string wrapped = deflateAll(data, level, ZLibStream::kZlibWindowBits);
        std::string raw = deflateAll(data, level, ZLibStream::kRawWindowBits);
        ASSERT_GT(wrapped.size(), 6u);
        EXPECT_EQ(raw, wrapped.substr(2, wrapped.size() - 6)) << "level " << level;
        EXPECT_EQ(static_cast<uint8_t>(wrapped[1]), level == 9 ? 0xDA : 0x9C);
    }
}
