// Name rules and services of the shared archive state.
#include <gtest/gtest.h>

#include "zip/BinaryStream.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"

using namespace zip;

namespace {

// Adds an entry to the shared state without a real archive. The state then owns the entry and the
// entry refers back to the state, so a test that calls this must finish with cleanup() to break
// the cycle.
std::shared_ptr<ZipEntry> member(const std::shared_ptr<ZipArchiveData> &d, const std::string &name,
                                 uint16_t flags = 0)
{
    // 46 bytes is the fixed part of a central directory record; the flags are at offset 8. Byte
    // order has to be set before the value is written, so that 0x0800 is stored as 00 08.
    MemoryBlock rec(46);
    rec.SetLittleEndian(true);
    rec.SetUInt16Value(8, flags);
    auto e = std::make_shared<ZipEntry>();
    e->Constructor(d, rec, name, nullptr, "");
    d->entries_1.push_back(e);
    return e;
}

} // namespace

TEST(ZipArchiveData, NewObjectState)
{
    ZipArchiveData d;
    EXPECT_EQ(d.archiveEncoding, ZipTextEncoding::UTF8);
    EXPECT_EQ(d.EntryCount(), 0);
    EXPECT_EQ(d.copyChunkSize, 0);
    // None is refused without an error, and the encoding set before stays in force.
    d.setArchiveEncoding(ZipTextEncoding::None);
    EXPECT_EQ(d.archiveEncoding, ZipTextEncoding::UTF8);
}

TEST(ZipArchiveData, CleanNameAndLastInStr)
{
    ZipArchiveData d;
    // Without the renaming both kinds of slash turn into a dash.
    EXPECT_EQ(d.cleanName("a/b\\c"), "a-b-c");
    EXPECT_EQ(d.cleanName("a:b"), "a:b");
    // With the renaming only "/" changes, to a colon, and the backslash is kept. The switch is
    // global to the process, so it must be turned off again below or later tests would see it.
    ZipConfig::EmulateOSXRenaming = true;
    EXPECT_EQ(d.cleanName("a/b\\c"), "a:b\\c");
    EXPECT_EQ(d.cleanName("a:b"), "a:b");
    ZipConfig::EmulateOSXRenaming = false;
    // Positions count from 1 and 0 means not found. The last "/._" begins at the sixth character.
    EXPECT_EQ(d.lastInStr("a/._b/._c", "/._"), 6);
    EXPECT_EQ(d.lastInStr("abc", "/._"), 0);
}

TEST(ZipArchiveData, EncodingOfNames)
{
    ZipArchiveData d;
    EXPECT_EQ(d.encodeForZip("\xC3\xA9"), "\xC3\xA9");
    d.setArchiveEncoding(ZipTextEncoding::DOSLatinUS);
    // 0x82 is the single byte for this letter in the DOS Latin US code page, against two bytes in
    // UTF-8.
    EXPECT_EQ(d.encodeForZip("\xC3\xA9"), "\x82");
    EXPECT_EQ(d.decodeFromZip("\x82"), "\xC3\xA9");
    // Bit 11 of a member's flags wins over the archive encoding.
    auto shared = std::make_shared<ZipArchiveData>();
    shared->setArchiveEncoding(ZipTextEncoding::DOSLatinUS);
    EXPECT_EQ(member(shared, "\xC3\xA9", 0x0800)->RawPath(), "\xC3\xA9");
    EXPECT_EQ(member(shared, "\x82")->RawPath(), "\xC3\xA9");
    shared->cleanup(); // members and shared state refer to each other until then
}

TEST(ZipArchiveData, LookupByStoredName)
{
    auto d = std::make_shared<ZipArchiveData>();
    EXPECT_EQ(d->lookup("a", 1), 0);
    member(d, "a");
    member(d, "b/");
    member(d, "A");
    EXPECT_EQ(d->lookup("a", 1), 1);
    // The search begins at the given index, includes it and ignores case: from 2 on, the first
    // match for "a" is "A" at 3. A start beyond the last entry gives 0.
    EXPECT_EQ(d->lookup("a", 2), 3);
    EXPECT_EQ(d->lookup("a", 4), 0);
    EXPECT_EQ(d->lookup("B/", 1), 2);
    d->cleanup();
}

TEST(ZipArchiveData, FakeEntryTest)
{
    ZipArchiveData d;
    struct Case
    {
        uint16_t central;
        int64_t local;
        bool fake;
    };
    // An entry is fake when bit 3 (0x0008) is set in the central flags but not in the local ones.
    // The third case has bit 11 on both sides, which must not hide the difference; the last has
    // bit 3 on both, as a genuine member may.
    for (const Case &c : {Case{0x0000, 0x0000, false}, Case{0x0008, 0x0000, true},
                          Case{0x0808, 0x0800, true}, Case{0x0008, 0x0008, false}}) {
        MemoryBlock rec(46);
        rec.SetLittleEndian(true);
        rec.SetUInt16Value(8, c.central);
        EXPECT_EQ(d.isFakeEntry(rec, c.local), c.fake) << c.central << " " << c.local;
    }
}

TEST(ZipArchiveData, MergeDittoEntries)
{
    auto d = std::make_shared<ZipArchiveData>();
    ZipArchiveData::NameDictionary dict;
    for (const char *n :
         {"dir/", "dir/file", "__MACOSX/", "__MACOSX/dir/", "__MACOSX/dir/._file", "._x"}) {
        auto e = member(d, n);
        dict[ZipArchiveData::DictionaryKey(n)] = e;
    }
    // Kept to prove that merging leaves this very object in the list rather than a replacement.
    auto file = d->entries_1[2];
    // Six entries become three: the companion and both "__MACOSX" folders go, while "._x" stays
    // because there is no "x" for it to describe.
    d->mergeDittoEntries(dict);
    ASSERT_EQ(d->EntryCount(), 3);
    EXPECT_EQ(d->entries_1[1]->RawPath(), "dir/");
    EXPECT_EQ(d->entries_1[2], file);
    EXPECT_EQ(d->entries_1[3]->RawPath(), "._x");
    EXPECT_TRUE(d->dittoFormat);
    // The dictionary and the local pointer own entries too, so they let go before the shared state
    // is torn down.
    dict.clear();
    file.reset();
    d->cleanup();
}

TEST(ZipArchiveData, ShiftsAndCleanup)
{
    EXPECT_EQ(ZipArchiveData::ShiftLeft16(1), 65536);
    // 0x8000 moved up by 16 lands on bit 31, the sign bit of a 32-bit integer, so the result is
    // negative.
    EXPECT_LT(ZipArchiveData::ShiftLeft16(0x8000), 0);
    EXPECT_EQ(ZipArchiveData::ShiftRight16(65536), 1);
    // The low 16 bits are dropped, not rounded: 131071 still gives 1.
    EXPECT_EQ(ZipArchiveData::ShiftRight16(65536 + 65535), 1);
    auto d = std::make_shared<ZipArchiveData>();
    member(d, "a");
    auto s = std::make_shared<MemoryBinaryStream>("x");
    d->zipStream = s;
    d->cleanup();
    EXPECT_EQ(d->EntryCount(), 0);
    EXPECT_EQ(d->zipStream, nullptr);
    EXPECT_TRUE(s->IsClosed());
}
