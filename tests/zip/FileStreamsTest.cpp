// File data streams and the string reader over the buffered byte streams.
#include "zip/FileBinaryStream.h"
#include "zip/FileReader.h"
#include "zip/FileWriter.h"
#include "zip/StringReader.h"

#include "ZipTestUtil.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zip;
using ziptest::freshDir;
using ziptest::readFile;
using ziptest::writeFile;

TEST(StringReaderTest, ReadsSkipsAndEndsWithoutFile)
{
    StringReader r("12345");
    EXPECT_TRUE(r.Open());
    EXPECT_EQ(r.Read(3), "123");
    EXPECT_TRUE(r.Skip(1));
    // Asking for more than is left returns the rest and is no error; a failed Skip at the end
    // doesn't count as one either.
    EXPECT_EQ(r.Read(10), "5");
    EXPECT_TRUE(r.Eof());
    EXPECT_FALSE(r.Skip(1));
    EXPECT_FALSE(r.HadError());
    r.Close();
    // A closed reader reports the end, yet reading from it throws, so Eof has to be asked first.
    EXPECT_TRUE(r.Eof());
    EXPECT_THROW(r.Read(1), platform::RuntimeException);

    StringReader empty("");
    EXPECT_TRUE(empty.Open());
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.Read(1), "");
}

TEST(FileReaderTest, ReadSkipEofAndErrors)
{
    auto dir = freshDir("filereader");
    // The length is given because the data holds a zero byte; without it the string would stop at
    // "abc".
    writeFile(dir / "f.bin", std::string("abc\0def", 7));
    FileReader r{platform::FolderItem(dir / "f.bin")};
    // Before Open the reader already reports its end, while Read and Skip throw.
    EXPECT_TRUE(r.Eof());
    EXPECT_THROW(r.Read(1), platform::RuntimeException);
    EXPECT_THROW(r.Skip(1), platform::RuntimeException);
    ASSERT_TRUE(r.Open());
    EXPECT_TRUE(r.Open());
    EXPECT_EQ(r.Read(2), "ab");
    // At position 2 of 7 only five bytes are left. The failed Skip must not move the position,
    // which the next read proves by returning "c".
    EXPECT_FALSE(r.Skip(6)); // one past the end
    EXPECT_EQ(r.Read(1), "c");
    EXPECT_TRUE(r.Skip(4)); // exactly to the end
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.Read(5), "");
    EXPECT_FALSE(r.HadError());
    r.Close();
    r.Close();
    EXPECT_TRUE(r.Eof());
    ASSERT_TRUE(r.Open()); // starts again from the beginning
    EXPECT_EQ(r.Read(100), std::string("abc\0def", 7));

    FileReader missing{platform::FolderItem(dir / "none")};
    EXPECT_FALSE(missing.Open());
    EXPECT_TRUE(missing.HadError());
    // Starts at 0 so that the -1 below can only come from the call.
    int64_t code = 0;
    std::string text;
    missing.GetErrorDescription(code, text);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(text, "open or read error");
    missing.ClearError();
    missing.GetErrorDescription(code, text);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "");
}

TEST(FileWriterTest, OutputTable)
{
    struct Case
    {
        const char *name;
        bool existing;
        uint64_t preAllocate;
        uint64_t skip;
        std::string data;
        std::string expected;
    };
    const Case cases[] = {
        {"existing file is emptied", true, 0, 0, "", ""},
        {"new file is created", false, 0, 0, "abc", "abc"},
        {"preallocated tail is cut", false, 1000, 0, std::string(600, 'p'), std::string(600, 'p')},
        {"skip leaves zeros", false, 0, 10, "abc", std::string(10, '\0') + "abc"},
    };
    auto dir = freshDir("filewriter");
    for (const auto &c : cases) {
        auto p = dir / "out.bin";
        // The cases share one path, so each has to begin without the file the previous one left.
        std::filesystem::remove(p);
        if (c.existing)
            writeFile(p, std::string(100, 'o'));
        FileWriter w{platform::FolderItem(p)};
        ASSERT_TRUE(w.Open()) << c.name;
        // Opening alone empties the file: the 100 old bytes are gone before anything is written.
        EXPECT_EQ(std::filesystem::file_size(p), 0u) << c.name;
        if (c.preAllocate) {
            // The file grows to its full reserved size at once. Closing cuts it to what was
            // written, here from 1000 bytes to 600.
            w.PreAllocate(c.preAllocate);
            EXPECT_EQ(std::filesystem::file_size(p), c.preAllocate);
        }
        if (c.skip) {
            EXPECT_TRUE(w.Skip(c.skip));
        }
        if (!c.data.empty()) {
            EXPECT_TRUE(w.Write(c.data));
        }
        EXPECT_TRUE(w.Flush()) << c.name;
        EXPECT_TRUE(w.Close()) << c.name;
        // A second Close is allowed and reports success again.
        EXPECT_TRUE(w.Close()) << c.name;
        EXPECT_EQ(readFile(p), c.expected) << c.name;
    }
}

TEST(FileWriterTest, MisuseAndUnopenableTarget)
{
    auto dir = freshDir("filewriter2");
    FileWriter w{platform::FolderItem(dir / "x")};
    EXPECT_THROW(w.Write("a"), platform::RuntimeException);
    EXPECT_THROW(w.Flush(), platform::RuntimeException);
    EXPECT_THROW(w.PreAllocate(1), platform::RuntimeException);
    ASSERT_TRUE(w.Open());
    // One more than the largest signed 64-bit value, refused even though the writer is open.
    EXPECT_THROW(w.PreAllocate(1ull << 63), platform::RuntimeException);
    EXPECT_TRUE(w.Close());

    // Open doesn't create missing parent folders; it returns false and keeps the error for
    // GetErrorDescription.
    FileWriter bad{platform::FolderItem(dir / "no" / "such" / "folder")};
    EXPECT_FALSE(bad.Open());
    int64_t code = 0;
    std::string text;
    bad.GetErrorDescription(code, text);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(text, "open or write error");
}

TEST(FileWriterTest, AbandonedWriterStillCutsItsFile)
{
    auto dir = freshDir("filewriter3");
    {
        // The inner block ends without Close, so the destructor has to cut the 5000 reserved bytes
        // to the two written.
        FileWriter w{platform::FolderItem(dir / "a")};
        w.Open();
        w.PreAllocate(5000);
        w.Write("12");
    }
    EXPECT_EQ(readFile(dir / "a"), "12");
}

TEST(FileBinaryStreamTest, FullDeviceRaisesOnWrite)
{
    // On Linux /dev/full opens normally but fails each write as if the disk were full. The short
    // data first stays in the buffer, so the exception is expected from Flush and not from Write.
    auto s = FileBinaryStream::Open("/dev/full", true);
    ASSERT_TRUE(s);
    s->Write("data that cannot land");
    EXPECT_THROW(s->Flush(), platform::IOException);

    FileWriter w{platform::FolderItem("/dev/full")};
    ASSERT_TRUE(w.Open());
    w.Write(std::string(100, 'x'));
    EXPECT_THROW(w.Flush(), platform::IOException);
}

TEST(FileBinaryStreamTest, MixedReadsWritesPositionsAndTypedValues)
{
    auto dir = freshDir("binstream");
    auto s = FileBinaryStream::Create(dir / "b");
    ASSERT_TRUE(s);
    EXPECT_FALSE(FileBinaryStream::Create(dir / "b")); // never overwrites
    s->SetLittleEndian(true);
    // Four, two and three bytes make the length of 9 and put the 16-bit value at position 4.
    s->WriteUInt32(0x04034B50);
    s->WriteUInt16(20);
    s->Write("xyz");
    EXPECT_EQ(s->Length(), 9u);
    s->SetPosition(4);
    EXPECT_EQ(s->ReadUInt16(), 20);
    s->SetPosition(0);
    s->WriteUInt32(0x01020304); // patch in place, then read through the buffer
    s->SetPosition(0);
    EXPECT_EQ(s->Read(4), std::string("\x04\x03\x02\x01", 4));
    s->SetLittleEndian(false);
    s->SetPosition(0);
    // The patch stored the bytes 04 03 02 01, which read in big-endian order give 0x04030201.
    EXPECT_EQ(s->ReadUInt32(), 0x04030201u);
    s->SetPosition(7);
    // Only "y" and "z" are left at position 7. The missing bytes count as zero at the low end, and
    // the short read sets the end of file.
    EXPECT_EQ(s->ReadUInt32(), static_cast<uint32_t>('y') << 24 | static_cast<uint32_t>('z') << 16);
    EXPECT_TRUE(s->EndOfFile());
    s->SetLength(3);
    EXPECT_EQ(s->Length(), 3u);
    // A large write and a read across the buffer size.
    s->SetPosition(3);
    std::string big(200000, 'q');
    big[150000] = 'R';
    s->Write(big);
    // The text starts at position 3, so its index 150000 lies at 150003 and the file ends up
    // 200003 bytes long.
    s->SetPosition(150003);
    EXPECT_EQ(s->Read(1), "R");
    s->Close();
    EXPECT_EQ(std::filesystem::file_size(dir / "b"), 200003u);
    EXPECT_THROW(s->Read(1), platform::IOException);
}
