// Removing, replacing, compacting, rolling back and fake duplicates.
#include <gtest/gtest.h>

#include "ZipTestUtil.h"
#include "platform/errors.h"
#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipSeqOutputStream.h"

using namespace zip;
using ZipConfig::Get16;
using ZipConfig::Get32;
namespace fs = std::filesystem;

namespace {

// Adds one member with a fixed date and returns its entry number, counted from 1. The reader lives
// only for this call, so the text has to be consumed before the call returns.
int64_t addText(ZipArchive &a, const std::string &name, const std::string &text, bool compress)
{
    StringReader r(text);
    return a.AddItemByStreams(&r, int64_t(text.size()), nullptr, 0, MemoryBlock(), name, nullptr,
                              ZipConfig::DateValue{2022, 5, 6, 7, 8, 10}, compress);
}

// Builds the archive that most tests here start from: a stored, a deflated and a stored member, in
// that order. Several tests rely on the order, on the name lengths and on there being no gaps
// between members.
std::shared_ptr<MemoryBinaryStream> threeMembers()
{
    auto s = std::make_shared<MemoryBinaryStream>();
    ZipArchive a;
    EXPECT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    addText(a, "one", "first member", false);
    addText(a, "two", std::string(2000, '2'), true);
    addText(a, "three", "third member", false);
    EXPECT_TRUE(a.Close());
    // Close closes the stream; callers work on a fresh one over the bytes.
    return std::make_shared<MemoryBinaryStream>(s->Data());
}

// Lists the names found in a copy of the bytes, so it can be used while another archive still has
// the original stream open. If the open fails, the error message becomes the only list item and
// shows up in the failed comparison.
std::vector<std::string> namesOf(const std::string &bytes)
{
    auto s = std::make_shared<MemoryBinaryStream>(bytes);
    ZipArchive a;
    if (!a.Open(s, false, ZipArchive::EncodedAsUnicode(), false, true))
        return {"<" + a.ErrorMessage() + ">"};
    return a.AllEntriesAsRawPaths();
}

// Passes only if both unzip and Python find the archive intact; Python isn't started when unzip
// has already failed. The extra lines run in the same script, where z is the open archive.
bool pythonAccepts(const std::string &bytes, const std::string &extra = "")
{
    fs::path p = ziptest::freshDir("edit-check") / "a.zip";
    ziptest::writeFile(p, bytes);
    return ziptest::runCommand("unzip -tq '" + p.string() + "' >/dev/null") == 0 &&
           ziptest::runPython("import zipfile\nz = zipfile.ZipFile('" + p.string() +
                              "')\nassert z.testzip() is None\n" + extra) == 0;
}

} // namespace

TEST(ZipArchiveEdit, RemoveKeepsTheBytesUntilCompact)
{
    auto s = threeMembers();
    const std::string before = s->Data();
    // Offset 42 of a central record holds the position of the local header. It is read through a
    // second stream, so that s is still unused when the test opens it.
    const uint32_t threeOffsetBefore = [&] {
        auto c = std::make_shared<MemoryBinaryStream>(before);
        ZipArchive a;
        a.Open(c, false, ZipArchive::EncodedAsUnicode(), false, true);
        return a.Entry(3)->z_Header().UInt32Value(42);
    }();
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
        // The distance between two neighbouring local headers is everything the first member
        // occupies: header, name and data.
        const uint32_t twoLength =
            a.Entry(3)->z_Header().UInt32Value(42) - a.Entry(2)->z_Header().UInt32Value(42);
        ASSERT_TRUE(a.RemoveEntry(2));
        ASSERT_TRUE(a.Flush());
        EXPECT_EQ(namesOf(s->Data()), (std::vector<std::string>{"one", "three"}));
        EXPECT_TRUE(pythonAccepts(s->Data()));
        // At this point the directory has lost its record for "two", but the member's bytes are
        // still in the file.
        const size_t removedBytes = s->Data().size();
        ASSERT_TRUE(a.Compact());
        // "three" has become entry 2 and must have moved down by exactly the length of the removed
        // member.
        EXPECT_EQ(a.Entry(2)->z_Header().UInt32Value(42), threeOffsetBefore - twoLength);
        ASSERT_TRUE(a.Close());
        EXPECT_EQ(s->Data().size(), removedBytes - twoLength);
        // Compared with the original, the central record is gone as well: 46 fixed bytes plus the
        // three letters of "two".
        EXPECT_EQ(s->Data().size(), before.size() - twoLength - (46 + 3));
    }
    EXPECT_TRUE(pythonAccepts(s->Data(), "assert z.read('three') == b'third member'\n"));
}

TEST(ZipArchiveEdit, CompactOfEverythingRemovedLeavesTheEndRecord)
{
    auto s = threeMembers();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    // Later entries move up after each removal, so removing number 1 over and over empties the
    // list.
    while (a.EntryCount() > 0)
        ASSERT_TRUE(a.RemoveEntry(1));
    ASSERT_TRUE(a.Compact());
    ASSERT_TRUE(a.Close());
    // 22 bytes is an end record without a comment.
    EXPECT_EQ(s->Data().size(), 22u);
}

TEST(ZipArchiveEdit, CompactWithoutGapsWritesNothing)
{
    auto s = threeMembers();
    const std::string before = s->Data();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    ASSERT_TRUE(a.Compact());
    // Checked before Close as well as after it, so that a rewrite by either call would be noticed.
    EXPECT_EQ(s->Data(), before);
    ASSERT_TRUE(a.Close());
    EXPECT_EQ(s->Data(), before);
}

TEST(ZipArchiveEdit, CompactOfASequentialArchiveDropsTheDescriptors)
{
    auto out = std::make_shared<ZipSeqOutputStream>();
    std::string bytes;
    out->SetWriteHandler([&](const MemoryBlock &m, bool &) { bytes += m.ToString(); });
    {
        ZipArchive a;
        ASSERT_TRUE(a.OpenForSequentialWriting(out));
        addText(a, "one", "first member", false);
        addText(a, "two", std::string(2000, '2'), true);
        addText(a, "empty", "", true);
        ASSERT_TRUE(a.Close());
    }
    auto s = std::make_shared<MemoryBinaryStream>(bytes);
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    ASSERT_TRUE(a.Compact());
    ASSERT_TRUE(a.Close());
    const std::string &b = s->Data();
    // Each of the three members, the empty one included, loses a 16-byte descriptor: signature,
    // CRC and two sizes of four bytes each.
    EXPECT_EQ(b.size(), bytes.size() - 3 * 16);
    EXPECT_EQ(b.find(std::string("PK\x07\x08", 4)), std::string::npos);
    EXPECT_EQ(Get16(b, 6), 0); // bit 3 cleared in the local header
    // The end record is 22 bytes long without a comment and holds the directory offset at 16,
    // which is 6 bytes before the end of the file.
    const uint32_t dir = Get32(b, b.size() - 6);
    // With the descriptor gone, the local header has to carry the CRC itself. It is at offset 14
    // there and at 16 in the central record.
    EXPECT_EQ(Get32(b, 14), Get32(b, dir + 16)); // CRC from the central record
    EXPECT_TRUE(pythonAccepts(b, "assert z.read('two') == b'2' * 2000\n"));
    // A second compaction finds everything in place.
    s = std::make_shared<MemoryBinaryStream>(s->Data());
    ZipArchive again;
    ASSERT_TRUE(again.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    const std::string settled = s->Data();
    ASSERT_TRUE(again.Compact());
    ASSERT_TRUE(again.Close());
    EXPECT_EQ(s->Data(), settled);
}

TEST(ZipArchiveEdit, CompactRefusesDamageBeforeMovingAnything)
{
    struct Case
    {
        const char *what;
        // Number of the member in the untouched archive. The test removes the first entry, so the
        // lookup below subtracts 1.
        int member;
        // Byte offset in the central record; width says whether two or four bytes are written
        // there. The overlap case is damaged by code of its own and ignores field, value and
        // width.
        size_t field;
        uint32_t value;
        int width;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"method differs", 3, 10, 8, 2,
         "File Headers mismatch (archive appears to be severely corrupted)"},
        {"no local header", 3, 42, 5, 4,
         "Invalid Local File Header signature (archive appears to be severely corrupted)"},
        {"overlap", 3, 42, 0, 4, "Members overlap (archive appears to be severely corrupted)"},
    };
    for (const Case &c : cases) {
        auto s = threeMembers();
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
        ASSERT_TRUE(a.RemoveEntry(1)); // a gap that a compaction would close
        // The test depends on this block sharing its bytes with the entry's header, because
        // writing through it is what damages the record. In the first case the central record
        // claims method 8 while the local header still says stored; in the second, offset 5 falls
        // inside a local header, where no signature begins.
        MemoryBlock h = a.Entry(c.member - 1)->z_Header();
        // Converting to std::string compares the text; two char pointers would be compared by
        // address.
        if (c.what == std::string("overlap")) {
            // The second member's data, by both of its headers, runs into the third.
            MemoryBlock two = a.Entry(1)->z_Header();
            // The compressed size is at offset 20 in the central record and at 18 in the local
            // header. Both are raised by the same 40 bytes, since a difference between them would
            // be reported as a header mismatch before the overlap is found.
            const uint32_t grown = two.UInt32Value(20) + 40;
            two.SetUInt32Value(20, grown);
            s->SetPosition(two.UInt32Value(42) + 18);
            s->WriteUInt32(grown);
        } else if (c.width == 2) {
            h.SetUInt16Value(c.field, uint16_t(c.value));
        } else {
            h.SetUInt32Value(c.field, c.value);
        }
        // Taken after the damage is done, so any later difference comes from Compact.
        const std::string before = s->Data();
        EXPECT_FALSE(a.Compact()) << c.what;
        EXPECT_EQ(a.ErrorMessage(), c.message) << c.what;
        EXPECT_EQ(s->Data(), before) << c.what;
    }
}

TEST(ZipArchiveEdit, MarkAndRollback)
{
    auto s = threeMembers();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_FALSE(a.Rollback()); // no mark yet
    a.Mark();
    // Start of the central directory, and so the end of the last member's data, at the time of the
    // mark.
    const uint32_t dirAtMark = Get32(s->Data(), s->Data().size() - 6);
    addText(a, "four", "4", false);
    addText(a, "five", "5", true);
    ASSERT_TRUE(a.Rollback());
    EXPECT_EQ(a.EntryCount(), 3);
    EXPECT_TRUE(a.Rollback()); // the same mark again
    ASSERT_EQ(addText(a, "six", "6", false), 4);
    // The new member begins where the directory stood at the mark, so the space of "four" and
    // "five" is used again.
    EXPECT_EQ(a.Entry(4)->z_Header().UInt32Value(42), dirAtMark);
    a.Mark();
    // Removing an entry makes the mark invalid: the rollback then fails and the removal stands, as
    // the names after Close show.
    ASSERT_TRUE(a.RemoveEntry(1));
    EXPECT_FALSE(a.Rollback());
    ASSERT_TRUE(a.Close());
    EXPECT_EQ(namesOf(s->Data()), (std::vector<std::string>{"two", "three", "six"}));
    EXPECT_TRUE(pythonAccepts(s->Data()));
}

TEST(ZipArchiveEdit, RemoveAndReplaceCheckTheIndexFirst)
{
    auto s = threeMembers();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    a.Mark();
    EXPECT_THROW(a.RemoveEntry(0), platform::OutOfBoundsException);
    EXPECT_THROW(a.RemoveEntry(4), platform::OutOfBoundsException);
    EXPECT_THROW(a.ReplaceEntry(4, a.Entry(1)), platform::OutOfBoundsException);
    EXPECT_EQ(a.EntryCount(), 3);
    EXPECT_TRUE(a.Rollback()); // the mark survived the refused calls
    auto one = a.Entry(1);
    // The same entry now fills places 1 and 2. The replaced one is handed back to the caller and
    // no longer has an index, which reads as 0.
    auto old = a.ReplaceEntry(2, one);
    EXPECT_EQ(old->RawPath(), "two");
    EXPECT_EQ(a.EntryCount(), 3);
    EXPECT_EQ(a.IndexOfEntry(old), 0);
}

TEST(ZipArchiveEdit, FakeDuplicatesShareTheLocalHeader)
{
    auto s = threeMembers();
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
        // A missing source entry is reported as index 0 with a message, not as an exception.
        EXPECT_EQ(a.AddFakeDuplicate(nullptr, "x", std::nullopt, nullptr), 0);
        EXPECT_EQ(a.ErrorMessage(), "no entry reference given");
        auto one = a.Entry(1);
        ASSERT_EQ(a.AddFakeDuplicate(one, "copy.txt", std::nullopt, nullptr), 4);
        ASSERT_EQ(a.AddFakeDuplicate(one, "dated.txt",
                                     ZipConfig::DateValue{2023, 7, 14, 13, 45, 30}, nullptr),
                  5);
        auto dup = a.Entry(4);
        const MemoryBlock h1 = one->z_Header(), h4 = dup->z_Header();
        // Offsets 10, 12 and 14 are two-byte fields, so the mask drops the neighbouring field that
        // a four-byte read also picks up.
        for (size_t off : {10, 12, 14, 16, 20, 24, 42})
            EXPECT_EQ(h4.UInt32Value(off) & 0xFFFF, h1.UInt32Value(off) & 0xFFFF) << off;
        // The extra bit 3, set in the central record only, is what marks a duplicate as fake.
        EXPECT_EQ(h4.UInt16Value(8), h1.UInt16Value(8) | 8);
        EXPECT_TRUE(a.Data()->isFakeEntry(h4, -1));
        EXPECT_FALSE(a.Data()->isFakeEntry(h1, -1));
        // DOS time counts two-second steps: 30 seconds become 15, minutes start at bit 5 and hours
        // at bit 11, giving 15 + 1440 + 26624 = 28079.
        EXPECT_EQ(a.Entry(5)->z_Header().UInt16Value(12), 15 + 45 * 32 + 13 * 2048);
        // The day fills the low five bits, the month starts at bit 5 and the years since 1980 at
        // bit 9, so 2023 is stored as 43.
        EXPECT_EQ(a.Entry(5)->z_Header().UInt16Value(14), 14 + 7 * 32 + 43 * 512);
        // Remove the first member: compaction moves the shared data once and
        // points all three records at its new place.
        ASSERT_TRUE(a.RemoveEntry(2));
        ASSERT_TRUE(a.Compact()) << a.ErrorMessage();
        // The entries are now "one", "three", "copy.txt" and "dated.txt", so number 3 must still
        // share its offset with number 1.
        EXPECT_EQ(a.Entry(3)->z_Header().UInt32Value(42), a.Entry(1)->z_Header().UInt32Value(42));
        ASSERT_TRUE(a.Close());
    }
    EXPECT_EQ(namesOf(s->Data()),
              (std::vector<std::string>{"one", "three", "copy.txt", "dated.txt"}));
    // Read back, the duplicates still point at the first member's local header.
    auto again = std::make_shared<MemoryBinaryStream>(s->Data());
    ZipArchive b;
    ASSERT_TRUE(b.Open(again, false, ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_EQ(b.Entry(3)->z_Header().UInt32Value(42), 0u);
    EXPECT_EQ(b.Entry(4)->z_Header().UInt32Value(42), 0u);
    EXPECT_TRUE(b.Data()->isFakeEntry(b.Entry(3)->z_Header(), -1));
}

TEST(ZipArchiveEdit, CopyMovesDataInChunks)
{
    // Records the size of each write and passes the data on, so the copied bytes can be checked as
    // well as the chunking.
    struct Spy : MemoryBinaryStream
    {
        using MemoryBinaryStream::MemoryBinaryStream;
        std::vector<size_t> writes;
        void Write(std::string_view data) override
        {
            writes.push_back(data.size());
            MemoryBinaryStream::Write(data);
        }
    };
    std::string bytes(50000, '\0');
    // The pattern repeats every 256 bytes. The copy moves data by 9900, which is no multiple of
    // 256, so bytes left where they were would not match.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    auto spy = std::make_shared<Spy>(bytes);
    ZipArchive a;
    a.Data()->zipStream = spy; // the copy needs only the byte stream
    // Arguments are source, target and length. The two ranges overlap with the target lower, so
    // the copy has to run from front to back or it would overwrite bytes it has yet to read.
    a.z_copy(10000, 100, 40000);
    // Two full chunks of 16384 make 32768, which leaves 7232 of the 40000 bytes.
    EXPECT_EQ(spy->writes, (std::vector<size_t>{16384, 16384, 7232}));
    EXPECT_EQ(spy->Data().substr(100, 40000), bytes.substr(10000, 40000));
    // The stream was put in without Open, so it is taken out by hand before the archive is
    // destroyed.
    a.Data()->zipStream.reset();
}
