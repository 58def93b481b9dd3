// Writing members and the central directory: exact layouts, stored and
// deflated data, sequential output, progress, limits and failures.
#include <gtest/gtest.h>

#include <zlib.h>

#include "ZipTestUtil.h"
#include "platform/errors.h"
#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"
#include "zip/ZipSeqOutputStream.h"

using namespace zip;
using ZipConfig::Get16;
using ZipConfig::Get32;

namespace {

// The test shares ownership of the stream with the archive, so the written bytes can still be read
// after Close.
std::shared_ptr<MemoryBinaryStream> newStream()
{
    return std::make_shared<MemoryBinaryStream>();
}

// Returns the index of the new member or an error code. Tests that compare bytes pass a fixed
// date; the others leave it out.
int64_t addText(ZipArchive &a, const std::string &name, const std::string &text, bool compress,
                std::optional<ZipConfig::DateValue> date = std::nullopt)
{
    StringReader r(text);
    return a.AddItemByStreams(&r, int64_t(text.size()), nullptr, 0, MemoryBlock(), name, nullptr,
                              date, compress);
}

// A source that gives fewer bytes than it promises, or fails to open.
class ShortReader : public StringReader
{
  public:
    // The shortfall itself comes from the length given to AddItemByStreams: a reader over "ab" is
    // short as soon as 3 bytes are promised.
    explicit ShortReader(std::string s, bool opens = true)
        : StringReader(std::move(s)), opens_(opens)
    {}
    // With opens_ false the base class is not opened at all, so the archive sees a plain refusal.
    bool Open() override { return opens_ && StringReader::Open(); }

  private:
    bool opens_;
};

// Keeps the byte count of each progress call in order, and can ask for a stop. With stopAt at -1
// it never does; with 0 it does so on the first call.
struct Recorder : ZipProgressNotifier
{
    std::vector<int64_t> done;
    int stopAt = -1;
    void ZipFileError(const platform::FolderItem *, int64_t, const std::string &, bool &) override
    {}
    void ZipFileStarting(const platform::FolderItem *, bool &) override {}
    void ZipProgress(ZipEntry *, int64_t, int64_t d, bool &stop) override
    {
        done.push_back(d);
        // The call has already been recorded here, so the size is 1 on the first call and a stopAt
        // of n stops at call n + 1.
        if (stopAt >= 0 && int(done.size()) > stopAt)
            stop = true;
    }
};

// Computes the checksum with zlib itself, apart from the archive code, for comparison with the CRC
// fields in the records.
uint32_t crcOf(const std::string &s)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(s.data()), uInt(s.size())));
}

// Inflates in a single call and returns a marker text on failure, so that a comparison fails with
// something readable. The output has to fit in the 1 MiB buffer; the largest text used here is
// 248890 bytes.
std::string inflateRaw(const std::string &in)
{
    z_stream zs{};
    // Negative window bits tell zlib to expect raw deflate data with no header or trailer, which
    // is how zip stores it. With 15 the same data would be rejected.
    inflateInit2(&zs, -15);
    std::string out(1 << 20, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    int rc = inflate(&zs, Z_FINISH);
    // The buffer was filled with zero bytes up to its full size; cutting it to total_out leaves
    // just the inflated text.
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string("<bad deflate data>");
}

} // namespace

TEST(ZipArchiveWrite, EmptyArchiveIsTheEndRecordAlone)
{
    auto s = newStream();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_TRUE(a.IsWritable());
    ASSERT_TRUE(a.Close());
    // With no members the counts, the directory's size and offset and the comment length are zero,
    // which leaves the 4-byte signature and 18 zero bytes.
    const std::string expected = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    EXPECT_EQ(s->Data(), expected);
}

TEST(ZipArchiveWrite, SingleStoredMemberHasTheExactLayout)
{
    auto s = newStream();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    ZipConfig::DateValue when{2024, 2, 29, 13, 45, 31};
    ASSERT_EQ(addText(a, "a.txt", "abc", false, when), 1);
    ASSERT_TRUE(a.Close());
    const std::string &b = s->Data();
    // Local header, name and data take 30 + 5 + 3 = 38 bytes, the central record 46 + 5 = 51 and
    // the end record 22, together 111. The fixed offsets below follow from these sums.
    ASSERT_EQ(b.size(), 111u);
    const uint32_t crc = crcOf("abc");
    // Local header.
    EXPECT_EQ(Get32(b, 0), 0x04034B50u);
    EXPECT_EQ(Get16(b, 4), 20);
    EXPECT_EQ(Get16(b, 6), 0);
    EXPECT_EQ(Get16(b, 8), 0);
    // DOS time has two-second steps: 31 seconds become 15, with the minutes from bit 5 and the
    // hours from bit 11.
    EXPECT_EQ(Get16(b, 10), 15 + 45 * 32 + 13 * 2048);
    // The year is counted from 1980, so 2024 is 44, from bit 9; the month starts at bit 5.
    EXPECT_EQ(Get16(b, 12), 29 + 2 * 32 + 44 * 512);
    EXPECT_EQ(Get32(b, 14), crc);
    EXPECT_EQ(Get32(b, 18), 3u);
    EXPECT_EQ(Get32(b, 22), 3u);
    EXPECT_EQ(Get16(b, 26), 5);
    EXPECT_EQ(Get16(b, 28), 0);
    EXPECT_EQ(b.substr(30, 8), "a.txtabc");
    // Central record at 38.
    EXPECT_EQ(Get32(b, 38), 0x02014B50u);
    EXPECT_EQ(uint8_t(b[42]), 20);
    EXPECT_EQ(uint8_t(b[43]), 0);
    // Version needed, flags, method, time and date are the same ten bytes in both headers, but sit
    // two bytes further on in the central one, after the version made by.
    EXPECT_EQ(b.substr(44, 10), b.substr(4, 10));
    EXPECT_EQ(Get32(b, 54), crc);
    EXPECT_EQ(Get32(b, 58), 3u);
    EXPECT_EQ(Get32(b, 62), 3u);
    EXPECT_EQ(Get16(b, 66), 5);
    EXPECT_EQ(Get32(b, 76), 0u); // external attributes
    EXPECT_EQ(Get32(b, 80), 0u); // local header offset
    EXPECT_EQ(b.substr(84, 5), "a.txt");
    // End record at 89.
    EXPECT_EQ(Get32(b, 89), 0x06054B50u);
    EXPECT_EQ(Get16(b, 97), 1);
    EXPECT_EQ(Get16(b, 99), 1);
    // The directory is the single record of 46 + 5 = 51 bytes and starts at 38, right after the
    // member's data.
    EXPECT_EQ(Get32(b, 101), 51u);
    EXPECT_EQ(Get32(b, 105), 38u);
    EXPECT_EQ(Get16(b, 109), 0);
}

TEST(ZipArchiveWrite, DeflatedMemberHoldsRawDeflateDataOnly)
{
    auto s = newStream();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    const std::string text(5000, 'x');
    ASSERT_EQ(addText(a, "x.txt", text, true), 1);
    // This member marks the place where the first one's data ends.
    ASSERT_EQ(addText(a, "y.txt", "abc", true), 2);
    auto e1 = a.Entry(1);
    EXPECT_EQ(e1->CompressionMethod(), 8);
    EXPECT_EQ(e1->Size(), 5000u);
    // Taken before Close, while the archive is still open; the central record already holds the
    // offset at which the member was written.
    const MemoryBlock h2 = a.Entry(2)->z_Header();
    ASSERT_TRUE(a.Close());
    const std::string &b = s->Data();
    // The compressed size at offset 18 is read from the file, because it depends on zlib; the
    // checks below build on it. The data starts at 35, after the header and a five-letter name.
    const uint32_t csize = Get32(b, 18);
    EXPECT_EQ(csize, e1->CompressedSize());
    EXPECT_EQ(Get32(b, 14), crcOf(text));
    // The second local header starts right where the raw data ends: no zlib
    // header in front and no Adler-32 trailer behind.
    EXPECT_EQ(h2.UInt32Value(42), 35 + csize);
    EXPECT_EQ(Get32(b, 35 + csize), 0x04034B50u);
    EXPECT_EQ(inflateRaw(b.substr(35, csize)), text);
}

TEST(ZipArchiveWrite, EmptyAndFolderMembersAreStored)
{
    struct Case
    {
        std::string name;
        bool unicodeSwitch;
        uint32_t attrs;
    };
    for (const Case &c : {Case{"empty", false, 0}, Case{"dir/", false, 0x10},
                          Case{"dir/", true, 0x11}, Case{"empty", true, 1}}) {
        // The switch adds bit 0 to the external attributes, on top of 0x10 for a folder: 0x10
        // becomes 0x11 and 0 becomes 1. It is global, so it is turned off again after the loop.
        ZipConfig::EnableZipIt2_2_2_UnicodeSupport = c.unicodeSwitch;
        auto s = newStream();
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
        Recorder *rec = new Recorder;
        // The shared pointer takes ownership here; rec stays usable because the archive keeps the
        // monitor.
        a.SetProgressMonitor(std::shared_ptr<ZipProgressNotifier>(rec));
        // Compression is asked for but not used: deflating nothing would still produce two bytes.
        ASSERT_EQ(addText(a, c.name, "", true), 1) << c.name;
        auto e = a.Entry(1);
        EXPECT_EQ(e->CompressionMethod(), 0) << c.name;
        EXPECT_EQ(e->Size(), 0u);
        EXPECT_EQ(e->z_Header().UInt32Value(16), 0u);
        EXPECT_EQ(e->ExternalFileAttributes(), int64_t(c.attrs)) << c.name;
        // With no data there is no progress call at all, not even the opening one with 0.
        EXPECT_TRUE(rec->done.empty());
        ASSERT_TRUE(a.Close());
        EXPECT_EQ(Get32(s->Data(), 14), 0u);
        EXPECT_EQ(Get32(s->Data(), 18), 0u);
    }
    ZipConfig::EnableZipIt2_2_2_UnicodeSupport = false;
}

TEST(ZipArchiveWrite, ProgressIsReportedPerChunkAndCanStop)
{
    {
        auto s = newStream();
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
        auto rec = std::make_shared<Recorder>();
        a.SetProgressMonitor(rec);
        ASSERT_EQ(addText(a, "big", std::string(40000, 'q'), false), 1);
        // Data moves in chunks of 16384 bytes. The first call, with 0, comes before any data, and
        // the last chunk is the remaining 7232 bytes.
        EXPECT_EQ(rec->done, (std::vector<int64_t>{0, 16384, 32768, 40000}));
    }
    {
        auto s = newStream();
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
        auto rec = std::make_shared<Recorder>();
        rec->stopAt = 0;
        a.SetProgressMonitor(rec);
        ShortReader never("data", false); // would fail if it were opened
        // The stop comes with the call for 0 bytes, before the source is opened; otherwise the
        // result would be -38 for a failed open. An abort gives 0 instead of a negative code.
        EXPECT_EQ(a.AddItemByStreams(&never, 4, nullptr, 0, MemoryBlock(), "a", nullptr,
                                     std::nullopt, true),
                  0);
        EXPECT_EQ(a.ErrorMessage(), "Aborted");
        EXPECT_EQ(a.EntryCount(), 0);
        ASSERT_TRUE(a.Close());
        // Just the end record: the aborted member did not leave even a local header.
        EXPECT_EQ(s->Data().size(), 22u);
    }
}

TEST(ZipArchiveWrite, FailuresLeaveNoMember)
{
    // data is what the source can give and length what the archive is told to expect; most of the
    // failures come from the two disagreeing or from a length beyond the format.
    struct Case
    {
        const char *what;
        std::string name;
        std::string data;
        int64_t length;
        bool opens;
        int64_t result;
        std::string message;
    };
    // The 4 GiB case needs no such data: the promised length alone does not fit the 32-bit size
    // field, and its message shows that this is noticed before the source runs short. A name of
    // 65536 bytes is one too long for its 16-bit length field.
    const std::vector<Case> cases = {
        {"empty name", "", "abc", 3, true, -50, "Name must not be empty"},
        {"source does not open", "a", "abc", 3, false, -38,
         "Opening the source data stream failed"},
        {"short source stored", "a", "ab", 3, true, -2,
         "Read error, the archived item may be corrupted"},
        {"short source deflated", "b", "ab", 300, true, -2,
         "Read error, the archived item may be corrupted"},
        {"4 GiB member", "c", "abc", int64_t(1) << 32, true, -2,
         "The item is 4 GiB or larger, which zip archives cannot hold"},
        {"64 KiB name", std::string(65536, 'n'), "abc", 3, true, -2,
         "The name is 64 KiB or longer, which zip archives cannot hold"},
    };
    for (const Case &c : cases) {
        auto s = newStream();
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
        ShortReader r(c.data, c.opens);
        // Compression is on for the case named "b" alone, so a short source is tried on both the
        // stored and the deflated path.
        EXPECT_EQ(a.AddItemByStreams(&r, c.length, nullptr, 0, MemoryBlock(), c.name, nullptr,
                                     std::nullopt, c.name == "b"),
                  c.result)
            << c.what;
        EXPECT_EQ(a.ErrorMessage(), c.message) << c.what;
        EXPECT_EQ(a.EntryCount(), 0) << c.what;
        // The archive stays sound: the next member and the directory go over
        // whatever the failed member left.
        EXPECT_EQ(addText(a, "ok", "fine", false), 1) << c.what;
        ASSERT_TRUE(a.Close()) << c.what;
        // The sum counts just the "ok" member, its central record and the end record, 106 bytes.
        // Any leftover of the failed member, before or after them, would make it larger.
        EXPECT_EQ(s->Data().size(), 30u + 2 + 4 + 46 + 2 + 22) << c.what;
    }
}

TEST(ZipArchiveWrite, ExtraFieldTooLongIsRefusedBeforeWriting)
{
    auto s = newStream();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    StringReader r("abc");
    // The length field of an extra field has 16 bits, so 70000 bytes can't be described.
    auto extra = a.MakeZipExtraField(std::string(70000, 'e'));
    EXPECT_EQ(a.AddItemByStreams(&r, 3, nullptr, 0, MemoryBlock(), "a", extra, std::nullopt, false),
              -2);
    // The stream is still empty, so the length is checked before the local header goes out.
    EXPECT_EQ(s->Length(), 0u);
}

TEST(ZipArchiveWrite, ReadOnlyArchiveRefusesChanges)
{
    auto s = newStream();
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
        addText(a, "a", "abc", false);
        ASSERT_TRUE(a.Close());
    }
    // The archive gets its own copy of the bytes, so that the original can show at the end that
    // nothing was changed.
    auto copy = std::make_shared<MemoryBinaryStream>(s->Data());
    ZipArchive a;
    ASSERT_TRUE(a.Open(copy, false, ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_FALSE(a.IsWritable());
    // A read-only archive answers with 0, not with one of the negative codes for a failed write.
    EXPECT_EQ(addText(a, "b", "x", false), 0);
    EXPECT_EQ(a.ErrorMessage(), "Archive was opened read-only");
    EXPECT_FALSE(a.Flush());
    EXPECT_FALSE(a.SetComment("x"));
    EXPECT_FALSE(a.RemoveEntry(1));
    EXPECT_FALSE(a.Compact());
    EXPECT_FALSE(a.Rollback());
    EXPECT_EQ(a.AddFakeDuplicate(a.Entry(1), "c", std::nullopt, nullptr), 0);
    EXPECT_EQ(a.ErrorMessage(), "Archive was opened read-only");
    ASSERT_TRUE(a.Close());
    EXPECT_EQ(copy->Data(), s->Data());
}

TEST(ZipArchiveWrite, MacBinaryMemberIsHeaderForkAndPadding)
{
    auto s = newStream();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    const std::string fork(300, 'f');
    // The two lengths are those of the data and resource forks; the first must equal the length
    // given when the member is added.
    MemoryBlock h =
        a.MakeMacBinaryHeader(300, 0, "file", "TEXT", "ttxt", std::nullopt, std::nullopt);
    StringReader r(fork);
    ASSERT_EQ(a.AddItemByStreams(&r, 300, nullptr, 0, h, "file.bin", nullptr, std::nullopt, false),
              1);
    // The header takes 128 bytes and the fork is padded to a multiple of 128: 300 + 84 = 384, and
    // 128 + 384 = 512.
    EXPECT_EQ(a.Entry(1)->Size(), 512u);
    ASSERT_TRUE(a.Close());
    // The data starts at 38, after the 30-byte header and the eight letters of "file.bin"; the
    // padding is 84 zero bytes.
    EXPECT_EQ(s->Data().substr(38, 512), h.ToString() + fork + std::string(84, '\0'));

    // A header whose fork length disagrees is refused.
    auto s2 = newStream();
    ZipArchive b;
    ASSERT_TRUE(b.Open(s2, true, ZipArchive::EncodedAsUnicode(), false, true));
    StringReader r2(fork);
    EXPECT_EQ(b.AddItemByStreams(&r2, 299, nullptr, 0, h, "x", nullptr, std::nullopt, false), -2);
    // Searching backwards from position 0 can match only at the start, so this compares the prefix
    // and leaves the detail after it open.
    EXPECT_EQ(b.ErrorMessage().rfind("An unexpected error occured while storing an item: ", 0), 0u);
}

TEST(ZipArchiveWrite, ResourceStreamWithoutHeaderIsMisuse)
{
    auto s = newStream();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    StringReader r("abc"), rs("rsrc");
    // A resource fork can only be stored in a MacBinary member. Leaving out the header is treated
    // as a mistake of the caller, so it throws instead of returning a code.
    EXPECT_THROW(
        a.AddItemByStreams(&r, 3, &rs, 4, MemoryBlock(), "a", nullptr, std::nullopt, false),
        platform::RuntimeException);
}

TEST(ZipArchiveWrite, SequentialMembersCarryDescriptors)
{
    auto out = std::make_shared<ZipSeqOutputStream>();
    std::string delivered;
    // Joins the delivered blocks in order, so offsets in the joined string are offsets in the
    // output.
    out->SetWriteHandler([&](const MemoryBlock &m, bool &) { delivered += m.ToString(); });
    ZipArchive a;
    ASSERT_TRUE(a.OpenForSequentialWriting(out));
    ASSERT_EQ(addText(a, "s.txt", "abc", false), 1);
    ASSERT_EQ(addText(a, "d.txt", std::string(3000, 'z'), true), 2);
    ASSERT_EQ(addText(a, "e", "", true), 3);
    ASSERT_TRUE(a.Close());
    const std::string &b = delivered;
    // Member 1: flags 8, CRC 0 in the local header, descriptor after the data.
    EXPECT_EQ(Get16(b, 6), 8);
    // The header has left before the data is read and can't be filled in afterwards, so the CRC is
    // 0 here and the real one follows in the descriptor.
    EXPECT_EQ(Get32(b, 14), 0u);
    EXPECT_EQ(Get32(b, 30 + 5 + 3), 0x08074B50u);
    EXPECT_EQ(Get32(b, 30 + 5 + 3 + 4), crcOf("abc"));
    // A descriptor is 16 bytes: signature, CRC, compressed size and size. The second member thus
    // starts at 30 + 5 + 3 + 16 = 54.
    const uint32_t off2 = 30 + 5 + 3 + 16;
    EXPECT_EQ(Get32(b, off2), 0x04034B50u);
    EXPECT_EQ(Get16(b, off2 + 6), 8);
    EXPECT_EQ(Get32(b, off2 + 18), 0u);
    // The descriptor of the deflated member follows the raw data directly.
    const size_t dsc2 = b.find(std::string("PK\x07\x08", 4), off2 + 30);
    ASSERT_NE(dsc2, std::string::npos);
    // The compressed size at offset 8 must equal the distance from the start of the data to the
    // descriptor.
    EXPECT_EQ(Get32(b, dsc2 + 8), dsc2 - (off2 + 30 + 5));
    EXPECT_EQ(inflateRaw(b.substr(off2 + 35, dsc2 - off2 - 35)), std::string(3000, 'z'));
    // The empty member has a descriptor too.
    const uint32_t off3 = uint32_t(dsc2 + 16);
    EXPECT_EQ(Get32(b, off3 + 30 + 1), 0x08074B50u);
    // The directory lists the members at the offsets they have in the output.
    const size_t end = b.size() - 22;
    EXPECT_EQ(Get32(b, end), 0x06054B50u);
    const uint32_t dir = Get32(b, end + 16);
    // The third member has a one-letter name, no data and a descriptor, and the directory follows
    // it directly.
    EXPECT_EQ(dir, off3 + 30 + 1 + 16);
    EXPECT_EQ(Get32(b, dir + 42), 0u);
    // Skips the first central record, 46 bytes plus the name "s.txt", and reads the offset field
    // of the second.
    EXPECT_EQ(Get32(b, dir + 46 + 5 + 42), off2);
}

TEST(ZipArchiveWrite, SequentialCloseFailsWhenTheDestinationFailed)
{
    auto out = std::make_shared<ZipSeqOutputStream>();
    int calls = 0;
    out->SetWriteHandler([&](const MemoryBlock &, bool &err) {
        // The error is raised on call 40 alone, so it has to be remembered: Close must fail even
        // if later blocks are accepted. The members and the directory together must need at least
        // 40 calls.
        if (++calls == 40)
            err = true;
    });
    ZipArchive a;
    ASSERT_TRUE(a.OpenForSequentialWriting(out));
    for (int i = 0; i < 5; ++i)
        addText(a, "m" + std::to_string(i), "data", false);
    EXPECT_FALSE(a.Close());
}

TEST(ZipArchiveWrite, UTF8NamesSetBit11)
{
    auto s = newStream();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    addText(a, "caf\xC3\xA9.txt", "x", false);
    addText(a, "plain.txt", "x", false);
    ASSERT_EQ(addText(a, "noted.txt", "x", false), 3);
    // The comment is set after the member was written, so its local header can no longer show that
    // UTF-8 is used.
    a.Entry(3)->SetComment("r\xC3\xA9sum\xC3\xA9");
    ASSERT_TRUE(a.Close());
    const std::string &b = s->Data();
    EXPECT_EQ(Get16(b, 6), 0x0800);
    // The accented letter takes two bytes, so the name is 9 bytes long, and with one stored byte
    // the second member starts at 40.
    const size_t second = 30 + 9 + 1;
    EXPECT_EQ(Get16(b, second + 6), 0);
    // There is no archive comment, so the end record is the last 22 bytes; the directory's offset
    // is at 16 in it.
    const uint32_t dir = Get32(b, b.size() - 22 + 16);
    EXPECT_EQ(Get16(b, dir + 8), 0x0800);
    const size_t dir2 = dir + 46 + 9;
    EXPECT_EQ(Get16(b, dir2 + 8), 0);
    // An ASCII name with a non-ASCII comment: the flag is in the central
    // header, where the comment is, and decides how it is read back.
    const size_t dir3 = dir2 + 46 + 9;
    EXPECT_EQ(Get16(b, dir3 + 8), 0x0800);
    ZipArchive r;
    ASSERT_TRUE(r.Open(std::make_shared<MemoryBinaryStream>(b), false,
                       ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_EQ(r.Entry(3)->Comment(), "r\xC3\xA9sum\xC3\xA9");
}

TEST(ZipArchiveWrite, DatesOutsideTheDosRange)
{
    struct Case
    {
        ZipConfig::DateValue d;
        uint16_t time, date;
    };
    // Years before 1980 become 1980, and the rest is kept: 0x00CF is day 15 + 6 * 32, and 0x4000
    // is 8 hours * 2048. Years after 2107 turn into the last moment that can be stored, 31
    // December 2107 at 23:59:58, whatever the month or time was.
    const std::vector<Case> cases = {
        {{1975, 6, 15, 8, 0, 0}, 0x4000, 0x00CF},
        {{1980, 1, 1, 0, 0, 0}, 0, 0x0021},
        {{2107, 12, 31, 23, 59, 59}, 29 + 59 * 32 + 23 * 2048, 31 + 12 * 32 + 127 * 512},
        {{2150, 3, 1, 10, 0, 0}, 29 + 59 * 32 + 23 * 2048, 31 + 12 * 32 + 127 * 512},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZipConfig::DosTime(c.d), c.time) << c.d.year;
        EXPECT_EQ(ZipConfig::DosDate(c.d), c.date) << c.d.year;
    }
}

// A member written in pieces as it is stored is the member stored from its
// whole bytes: the same archive, stored or deflated; on a sequential output
// it carries its descriptor; a producer's own failure passes on and leaves
// no member.
TEST(ZipArchiveWrite, StreamedMembersAreTheMembersOfTheirBytes)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "regel " + std::to_string(i) + "\r\n";
    const ZipConfig::DateValue when{2024, 2, 29, 13, 45, 31};
    // Hands over the text in 32 pieces of 7777 bytes and a last one of 26; substr clips that one
    // at the end. The piece size does not divide the 16384-byte chunk, so the two kinds of
    // boundaries fall in different places.
    auto inPieces = [&](const ZipArchiveBase::MemberWrite &write) {
        for (size_t at = 0; at < text.size(); at += 7777)
            write(std::string_view(text).substr(at, 7777));
    };
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        auto whole = newStream(), streamed = newStream();
        ZipArchive a, b;
        ASSERT_TRUE(a.Open(whole, true, ZipArchive::EncodedAsUnicode(), false, true));
        ASSERT_TRUE(b.Open(streamed, true, ZipArchive::EncodedAsUnicode(), false, true));
        ASSERT_EQ(addText(a, "content.xml", text, compress, when), 1);
        ASSERT_EQ(addText(a, "na", "abc", compress, when), 2);
        ASSERT_EQ(b.z_zipStream("content.xml", when, compress, inPieces), 1) << b.ErrorMessage();
        // A second member follows in both archives, so an error in where the streamed one ends
        // would show in its offset too.
        ASSERT_EQ(addText(b, "na", "abc", compress, when), 2);
        EXPECT_EQ(b.Entry(1)->Size(), text.size());
        ASSERT_TRUE(a.Close());
        ASSERT_TRUE(b.Close());
        // Equal bytes mean the local header holds the final CRC and sizes as well, although they
        // were not known when the pieces began to arrive.
        EXPECT_EQ(streamed->Data(), whole->Data());
    }

    auto out = std::make_shared<ZipSeqOutputStream>();
    std::string delivered;
    out->SetWriteHandler([&](const MemoryBlock &m, bool &) { delivered += m.ToString(); });
    ZipArchive s;
    ASSERT_TRUE(s.OpenForSequentialWriting(out));
    ASSERT_EQ(s.z_zipStream("c", when, true, inPieces), 1);
    ASSERT_TRUE(s.Close());
    EXPECT_EQ(Get16(delivered, 6), 8);
    // The data starts at 31, after the header and the one-letter name, so the search begins there.
    const size_t descriptor = delivered.find(std::string("PK\x07\x08", 4), 31);
    ASSERT_NE(descriptor, std::string::npos);
    EXPECT_EQ(Get32(delivered, descriptor + 4), crcOf(text));
    EXPECT_EQ(Get32(delivered, descriptor + 12), text.size());
    EXPECT_EQ(inflateRaw(delivered.substr(31, descriptor - 31)), text);

    auto failing = newStream();
    ZipArchive f;
    ASSERT_TRUE(f.Open(failing, true, ZipArchive::EncodedAsUnicode(), false, true));
    // The producer has already delivered some bytes when it throws. The exception must reach the
    // caller unchanged, and the archive must still be usable afterwards.
    EXPECT_THROW(f.z_zipStream("weg", when, true,
                               [](const ZipArchiveBase::MemberWrite &write) {
                                   write("begin");
                                   throw platform::RuntimeException("afgebroken");
                               }),
                 platform::RuntimeException);
    EXPECT_EQ(f.EntryCount(), 0);
    ASSERT_EQ(addText(f, "na", "abc", false, when), 1);
    ASSERT_TRUE(f.Close());
    // A reference archive that never saw the failure, with the same member and date.
    auto only = newStream();
    ZipArchive o;
    ASSERT_TRUE(o.Open(only, true, ZipArchive::EncodedAsUnicode(), false, true));
    ASSERT_EQ(addText(o, "na", "abc", false, when), 1);
    ASSERT_TRUE(o.Close());
    // The bytes agree from offset 0 on: the next member was written over what the failed one had
    // left, and its central record and end record match the reference too.
    EXPECT_EQ(failing->Data().substr(0, only->Data().size()), only->Data());
}
