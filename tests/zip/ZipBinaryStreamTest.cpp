// The byte-stream adapters between an archive's byte stream and the zlib
// wrapper, and the sequential output stream for destinations that cannot seek.
#include "zip/ZLibDeflator.h"
#include "zip/ZipBinaryStreamReader.h"
#include "zip/ZipBinaryStreamWriter.h"
#include "zip/ZipSeqOutputStream.h"

#include "platform/errors.h"
#include "support/FailingStream.h"

#include <gtest/gtest.h>

using namespace zip;

using testsupport::FailingStream;

// Remaining counts prefix, body and suffix together: 2 + 5 + 2 = 9 bytes. The reader takes the
// body from wherever the stream stands when it is read, here after the leading "XX".
TEST(ZipBinaryStreamReaderTest, ServesPrefixBodySuffixInOrder)
{
    MemoryBinaryStream s("XXhelloYY");
    s.SetPosition(2);
    ZipBinaryStreamReader r(s, 5, "<<", ">>");
    EXPECT_EQ(r.Remaining(), 9);
    // This read crosses a boundary: both prefix bytes and the first body byte come back in one
    // string, leaving 6.
    EXPECT_EQ(r.Read(3), "<<h");
    EXPECT_EQ(r.Read(100), "ello>>");
    EXPECT_EQ(r.Remaining(), 0);
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.LastError(), 0);
    // Running out is not an error in itself. Read(100) was cut to the 6 bytes left and kept the
    // code at 0; only a read that starts with nothing left sets -39.
    EXPECT_EQ(r.Read(1), "");
    EXPECT_EQ(r.LastError(), -39);
    EXPECT_EQ(s.Position(), 7u); // body only, never past it
    // EndOfFile and ReadError stay false even now, so the end has to be detected with Eof,
    // Remaining or LastError.
    EXPECT_FALSE(r.EndOfFile());
    EXPECT_FALSE(r.ReadError());
}

TEST(ZipBinaryStreamReaderTest, EdgeCases)
{
    MemoryBinaryStream s("abc");
    // With no prefix, body or suffix the reader is at its end from the start, so the very first
    // read already reports -39.
    ZipBinaryStreamReader empty(s, 0);
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.Read(10), "");
    EXPECT_EQ(empty.LastError(), -39);

    ZipBinaryStreamReader fresh(s, 3);
    // A zero or negative count gives an empty string and leaves the error code alone while bytes
    // remain.
    EXPECT_EQ(fresh.Read(0), "");
    EXPECT_EQ(fresh.Read(-5), "");
    EXPECT_EQ(fresh.LastError(), 0);

    // The stream ends before the body does: shorter reads, no error.
    MemoryBinaryStream shortStream("ab");
    // Remaining falls by the count asked for, not by the count delivered: 10 - 4 = 6 after the
    // first read, then the request for 100 is cut to 6 and leaves 0. Truncation therefore shows
    // only as strings shorter than expected.
    ZipBinaryStreamReader cut(shortStream, 10);
    EXPECT_EQ(cut.Read(4), "ab");
    EXPECT_EQ(cut.Read(100), "");
    EXPECT_EQ(cut.Remaining(), 0);
    EXPECT_EQ(cut.LastError(), 0);

    FailingStream failing("abcdef");
    ZipBinaryStreamReader broken(failing, 6, "P");
    // The total is 7 with the one-byte prefix. The failed call returns nothing, not even the "P"
    // it had at hand, and still uses up its 3 bytes.
    EXPECT_EQ(broken.Read(3), "");
    EXPECT_EQ(broken.LastError(), -1);
    EXPECT_EQ(broken.Remaining(), 4); // the bytes of the failed call are gone
}

TEST(ZipBinaryStreamWriterTest, DropsLeadingBytesAcrossPiecesAndKeepsCRC)
{
    MemoryBinaryStream s;
    // The two bytes to drop are counted across calls: "a" goes entirely, then the "b" of "bcd",
    // and 6 of the 8 bytes reach the stream.
    ZipBinaryStreamWriter w(s, 2);
    w.EnableCRCCalculation();
    w.Write("a");
    w.Write("bcd");
    w.Write("efgh");
    EXPECT_EQ(s.Data(), "cdefgh");
    EXPECT_EQ(w.BytesWritten(), 6);
    EXPECT_EQ(w.CRC(), ZLibStream::CRC32(0, "abcdefgh", 8)); // dropped bytes count too

    MemoryBinaryStream t;
    ZipBinaryStreamWriter plain(t, 0);
    plain.EnableCRCCalculation();
    plain.Write("abc");
    EXPECT_EQ(plain.CRC(), ZLibStream::CRC32(0, "abc", 3));
    EXPECT_EQ(plain.BytesWritten(), 3);

    MemoryBinaryStream u;
    ZipBinaryStreamWriter noCrc(u, 0);
    noCrc.Write("abc");
    // Without EnableCRCCalculation the checksum stays 0, which is not a checksum of the data.
    EXPECT_EQ(noCrc.CRC(), 0);
    EXPECT_EQ(noCrc.LastError(), 0);
}

TEST(ZipBinaryStreamWriterTest, ZlibSinkChecksTheHeaderOfTheFirstPiece)
{
    std::any ctx;
    MemoryBinaryStream s;
    ZipBinaryStreamWriter w(s, 2);
    // Both arrays start with a valid zlib header, but a writer that strips two bytes accepts 78 9C
    // and throws on 78 DA.
    const uint8_t best[] = {0x78, 0xDA, 1, 2};
    EXPECT_THROW(w.WriteFromZLib(best, 4, ctx), platform::UnsupportedFormatException);
    EXPECT_EQ(s.Data(), "");
    const uint8_t def[] = {0x78, 0x9C, 1, 2};
    // The same writer is used again after the exception. The rejected piece used up none of the
    // bytes to drop, so these two header bytes are still removed.
    EXPECT_TRUE(w.WriteFromZLib(def, 4, ctx));
    EXPECT_EQ(s.Data(), "\x01\x02");

    MemoryBinaryStream t;
    // With nothing to drop there is no header check either, and the 78 DA that was refused above
    // passes through whole.
    ZipBinaryStreamWriter all(t, 0);
    EXPECT_TRUE(all.WriteFromZLib(best, 4, ctx));
    EXPECT_EQ(t.Data().size(), 4u);

    // Wired to a real deflater: the archive gets deflate data without header.
    MemoryBinaryStream m;
    // The deflater writes through the sink of this object, so the writer has to outlive it; the
    // declaration order ensures that.
    ZipBinaryStreamWriter sink(m, 2);
    ZLibDeflator d(sink.Sink(), -1);
    d.Write("hello hello hello");
    d.Finish();
    // BytesWritten leaves out the two dropped header bytes, so it equals the size of what is
    // stored in the archive.
    EXPECT_EQ(static_cast<int64_t>(m.Data().size()), sink.BytesWritten());
    EXPECT_NE(static_cast<uint8_t>(m.Data()[0]), 0x78);
}

TEST(ZipSeqOutputStreamTest, HandsEveryWriteToItsHandlerLittleEndian)
{
    ZipSeqOutputStream s;
    EXPECT_FALSE(s.IsEventImplemented("Write"));
    std::string got;
    std::vector<size_t> calls;
    s.SetWriteHandler([&](const MemoryBlock &b, bool &) {
        got += b.ToString();
        calls.push_back(b.Size());
    });
    EXPECT_TRUE(s.IsEventImplemented("Write"));
    s.WriteUInt32(0x04034B50);
    s.WriteUInt16(20);
    // The explicit length 6 is needed because the expected text ends in a zero byte: 20 is written
    // as 14 00.
    EXPECT_EQ(got, std::string("\x50\x4B\x03\x04\x14\x00", 6));
    EXPECT_EQ(s.SeqStreamLength(), 6u);
    // The byte order setter does not affect the integer writes: 1 still goes out as 01 00.
    s.SetLittleEndian(false);
    s.WriteUInt16(1);
    EXPECT_EQ(got.substr(6), std::string("\x01\x00", 2));
    s.Write("");
    EXPECT_EQ(s.SeqStreamLength(), 8u);
    s.Write("abc");
    // Each integer arrives as a single block, and the empty write reaches the handler too, as a
    // block of size 0 that adds nothing to the length.
    EXPECT_EQ(calls, (std::vector<size_t>{4, 2, 2, 0, 3}));
    EXPECT_FALSE(s.SeqStreamHadError());
}

TEST(ZipSeqOutputStreamTest, FailuresLatchAndUncountedBytes)
{
    ZipSeqOutputStream s;
    bool failNext = true;
    // Only the first call fails. The error flag must still be set after the second one succeeds,
    // and the 4 bytes of "lost" must be missing from the length.
    s.SetWriteHandler([&](const MemoryBlock &, bool &hadError) {
        hadError = failNext;
        failNext = false;
    });
    s.Write("lost");
    s.Write("kept");
    EXPECT_TRUE(s.SeqStreamHadError());
    EXPECT_EQ(s.SeqStreamLength(), 4u);

    ZipSeqOutputStream quiet; // no handler: counted, no error
    quiet.Write("abcdef");
    EXPECT_EQ(quiet.SeqStreamLength(), 6u);
    EXPECT_FALSE(quiet.SeqStreamHadError());
    quiet.Close(); // no Close handler: nothing happens

    int closes = 0;
    // Close does not remember that it has run: the handler is called once per call, so a handler
    // that must act only once has to guard itself.
    quiet.SetCloseHandler([&] { ++closes; });
    quiet.Close();
    quiet.Close();
    EXPECT_EQ(closes, 2);
}
