// MacBinary levels, MacBinary and AppleDouble prefixes, companion pairing names.
#include "zip/MacMetadata.h"
#include "zip/AppleDouble.h"
#include "zip/clsCRC16.h"

#include <gtest/gtest.h>

using namespace zip;

namespace {
// Builds a header whose fields can be varied one by one. The checksum covers bytes 0 to 123, so it
// is computed last, after everything else is in place.
MemoryBlock header(uint8_t nameLen, bool signature, uint8_t minVersion, bool goodCrc)
{
    MemoryBlock h(128);
    h.SetLittleEndian(false);
    h.SetByte(1, nameLen);
    // The name field ends at offset 65, where the file type begins. A length of 64 is therefore
    // stored as given, but just 63 characters are written.
    for (uint8_t i = 0; i < nameLen && i < 63; ++i)
        h.SetByte(2 + i, 'a');
    if (signature)
        h.SetUInt32Value(102, MacMetadata::kMacBinaryIIISignature);
    h.SetByte(123, minVersion);
    uint16_t crc = clsCRC16::CCITT(h, 0, 124);
    // Flipping one bit guarantees a mismatch whatever the right checksum is.
    h.SetUInt16Value(124, goodCrc ? crc : static_cast<uint16_t>(crc ^ 1));
    return h;
}
} // namespace

TEST(MacMetadataTest, HeaderLevels)
{
    struct Case
    {
        const char *name;
        MemoryBlock h;
        // Passed on to HeaderLevel; when set, a header that fails the checksum may still count as
        // level 1.
        bool mb1;
        int level;
    };
    MemoryBlock byte82 = header(5, false, 0, true);
    // The checksum is renewed after the change, so that rejection comes from byte 82 and not from
    // a stale checksum.
    byte82.SetByte(82, 1);
    byte82.SetUInt16Value(124, clsCRC16::CCITT(byte82, 0, 124));
    MemoryBlock negative = header(5, false, 0, true);
    // The top bit makes the length negative when read as signed. The case also allows level 1,
    // showing that the fallback does not admit it either.
    negative.SetUInt32Value(87, 0x80000000u);
    negative.SetUInt16Value(124, clsCRC16::CCITT(negative, 0, 124));
    // Level 0 means that the header is not accepted. The rows with name lengths 31 and 32 differ
    // in nothing else that matters, which puts the limit for level 1 at 31.
    const Case cases[] = {
        {"II", header(5, false, 0, true), false, 2},
        {"III", header(5, true, 129, true), false, 3},
        {"later than III", header(5, true, 131, true), false, 4},
        {"bad CRC", header(5, false, 0, false), false, 0},
        {"bad CRC, I accepted", header(31, false, 0, false), true, 1},
        {"bad CRC, name too long for I", header(32, false, 0, false), true, 0},
        {"name length 0", header(0, false, 0, true), false, 0},
        {"name length 64", header(64, false, 0, true), false, 0},
        {"byte 82 set", byte82, false, 0},
        {"negative fork length", negative, true, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MacMetadata::HeaderLevel(c.h, c.mb1), c.level) << c.name;
}

TEST(MacMetadataTest, ResourceOffsetRoundsDataForkUp)
{
    EXPECT_EQ(MacMetadata::ResourceOffset(0), 128u);
    EXPECT_EQ(MacMetadata::ResourceOffset(1), 256u);
    EXPECT_EQ(MacMetadata::ResourceOffset(128), 256u);
    // The 128-byte header is followed by the data fork, rounded up to a multiple of 128: 129
    // becomes 256, and 128 + 256 gives 384.
    EXPECT_EQ(MacMetadata::ResourceOffset(129), 384u);
    // The largest 32-bit length rounds up to a value that no longer fits in 32 bits, so the sum
    // must be done in 64 bits.
    EXPECT_EQ(MacMetadata::ResourceOffset(0xFFFFFFFFu), 128u + 0x100000000ull);
}

TEST(MacMetadataTest, AppleDoublePrefixDecoding)
{
    // Finder info entry at offset 50, length 32, in 82 bytes: usable; in 81: not.
    std::string ad(82, '\0');
    ad.replace(0, 4, std::string("\x00\x05\x16\x07", 4));
    // Bytes 24 and 25 hold the entry count, high byte first. The one descriptor follows from 26:
    // id 9, offset 0x32 = 50, length 0x20 = 32, so the entry ends at 82.
    ad[25] = 1;
    ad.replace(26, 12, std::string("\x00\x00\x00\x09\x00\x00\x00\x32\x00\x00\x00\x20", 12));
    ad.replace(50, 4, "TEXT");
    struct Case
    {
        const char *name;
        std::string data;
        bool ok;
        std::string error;
    };
    std::string shortInfo = ad;
    shortInfo[37] = 31;
    // 38 bytes are the 26 before the descriptors plus one descriptor of 12. The entry it points to
    // lies beyond them, hence "Inaccessible".
    std::string many = ad.substr(0, 38);
    many[25] = 50; // more entries than fit: stops after the last complete one
    const Case cases[] = {
        {"fits", ad, true, ""},
        {"one byte short", ad.substr(0, 81), false, "Inaccessible AppleDouble FInfo entry"},
        {"entry below 32", shortInfo, false, "Invalid AppleDouble FInfo entry"},
        {"not AppleDouble", std::string(40, 'x'), false, "Invalid AppleDouble header"},
        {"count larger than descriptors", many, false, "Inaccessible AppleDouble FInfo entry"},
    };
    for (const auto &c : cases) {
        MemoryBlock h;
        int64_t rsrc = -1;
        auto r = MacMetadata::DecodePrefix(true, c.data, h, rsrc, false, std::nullopt, 0);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // A header block is handed out even when decoding fails, so callers must go by ok and not
        // by the block being nil.
        EXPECT_FALSE(h.IsNil()) << c.name;
        if (c.ok) {
            EXPECT_EQ(h.StringValue(65, 4), "TEXT");
        }
    }
    // No entries: a header of zeros, dates from the Unix time.
    std::string empty = AppleDouble::Build({});
    // With the count at zero, whatever descriptors Build wrote are passed over.
    empty[25] = 0;
    MemoryBlock h;
    int64_t rsrc = 0;
    auto r = MacMetadata::DecodePrefix(true, empty, h, rsrc, false, 0, 60);
    EXPECT_TRUE(r.ok);
    // The last argument is an offset in minutes: Unix time 0 plus 60 minutes gives 3600 seconds,
    // moved to the Mac epoch. Offset 91 receives the same date.
    EXPECT_EQ(h.UInt32Value(95), static_cast<uint32_t>(MacMetadata::kMacEpochOffset + 3600));
    EXPECT_EQ(h.UInt32Value(91), h.UInt32Value(95));
    EXPECT_EQ(h.StringValue(65, 16), std::string(16, '\0'));
}

TEST(MacMetadataTest, MacBinaryPrefixLeavesPlainDataAlone)
{
    MemoryBlock h;
    int64_t rsrc = 7;
    // Data that is no MacBinary header is not an error: the result is ok, the block stays nil and
    // the offset keeps the 7 it came with.
    EXPECT_TRUE(MacMetadata::DecodePrefix(false, std::string(128, 'x'), h, rsrc, true, {}, 0).ok);
    EXPECT_TRUE(h.IsNil());
    EXPECT_EQ(rsrc, 7);
    MemoryBlock good = header(5, false, 0, true);
    // The data fork length is stored at 83. A length of 129 takes up 256 bytes, so the resource
    // fork starts at 384; the checksum must be renewed after this change.
    good.SetUInt32Value(83, 129);
    good.SetUInt16Value(124, clsCRC16::CCITT(good, 0, 124));
    EXPECT_TRUE(MacMetadata::DecodePrefix(false, good.ToString(), h, rsrc, false, {}, 0).ok);
    EXPECT_FALSE(h.IsNil());
    EXPECT_EQ(rsrc, 384);
}

TEST(MacMetadataTest, CompanionNamesAndPairing)
{
    struct Case
    {
        const char *stored;
        bool ditto;
        bool dropFolder;
        const char *dataName;
    };
    // The marker "._" counts at the start of the last path component, so "a._b" is an ordinary
    // name. The folder name counts at the start of the path, so "a/__MACOSX" is ordinary too.
    const Case cases[] = {
        {"._file", true, false, "file"},
        {"dir/._file", true, false, "dir/file"},
        {"__MACOSX/dir/._file", true, false, "dir/file"},
        {"__macosx/dir/._file", true, false, "dir/file"}, // prefix removal ignores case
        {"__MACOSX/", true, true, ""},
        {"__MACOSX/dir/", true, true, ""},
        {"__macosx/a", false, false, ""},
        {"a/__MACOSX", false, false, ""},
        {"docs/a.txt", false, false, ""},
        {"a._b", false, false, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MacMetadata::HasDittoName(c.stored), c.ditto) << c.stored;
        auto p = MacMetadata::PairingName(c.stored);
        EXPECT_EQ(p.dropFolder, c.dropFolder) << c.stored;
        // For the other rows dataName is a placeholder and is not compared.
        if (c.ditto && !c.dropFolder) {
            EXPECT_EQ(p.dataName, c.dataName) << c.stored;
        }
    }
}
