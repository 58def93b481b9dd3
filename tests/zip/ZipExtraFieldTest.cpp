// Extra fields: the Mac block, the lone Unix block, malformed blocks.
#include <gtest/gtest.h>

#include "zip/ZipArchive.h"
#include "zip/ZipExtraField.h"

using namespace zip;

namespace {

// One extra field block: id and data size as 16-bit little-endian numbers, then the data. The size
// is always right here, so the cases with a wrong size are written out by hand.
std::string block(uint16_t id, const std::string &data)
{
    std::string b;
    ZipConfig::Append16(b, id);
    ZipConfig::Append16(b, uint32_t(data.size()));
    return b + data;
}

// The short Unix block holds 8 bytes, the access time first and then the modification time.
std::string ux(int32_t atime, int32_t mtime)
{
    std::string d;
    ZipConfig::Append32(d, uint32_t(atime));
    ZipConfig::Append32(d, uint32_t(mtime));
    return block(0x5855, d);
}

} // namespace

TEST(ZipExtraField, MacBlocksAreBuiltAndReadBack)
{
    ZipArchive a;
    auto anon = a.MakeZipExtraField("TEXT", "ttxt", "");
    // The size 0x0C covers "ZPIT", type and creator, 4 bytes each; the 4 bytes of id and size make
    // 16.
    EXPECT_EQ(anon->AsData(), std::string("\x05\x27\x0C\x00ZPITTEXTttxt", 16));
    auto named = a.MakeZipExtraField("TEXT", "ttxt", "ab");
    // Another id, and 3 more bytes for the name length and "ab": size 15, 19 in all. The literal
    // is split because "ab" would otherwise be read as part of the hex escape.
    EXPECT_EQ(named->AsData(), std::string("\x05\x26\x0F\x00ZPIT\x02"
                                           "abTEXTttxt",
                                           19));
    // The name starts with a value of its own, to show that a block without a name clears it
    // instead of leaving it alone.
    std::string t, c, n = "untouched";
    ASSERT_TRUE(anon->GetTypeCreatorName(t, c, n));
    EXPECT_EQ(t, "TEXT");
    EXPECT_EQ(c, "ttxt");
    EXPECT_EQ(n, "");
    ASSERT_TRUE(named->GetTypeCreatorName(t, c, n));
    EXPECT_EQ(n, "ab");
    // Without a name and a Mac type nothing is made for a local item.
    platform::FolderItem item("/tmp");
    EXPECT_EQ(a.MakeZipExtraField(&item, ""), nullptr);
}

TEST(ZipExtraField, BlocksAreReadOnlyWithinTheirSize)
{
    const std::string mac = std::string("\x05\x27\x0C\x00ZPITAAAAbbbb", 16);
    const std::string mac2 = std::string("\x05\x27\x0C\x00ZPITCCCCdddd", 16);
    struct Case
    {
        const char *what;
        std::string raw;
        bool mac;
        std::string type;
        bool uxOnly;
        bool times;
    };
    // Blocks are walked from the front and the last Mac block wins. A block of size 0 ends the
    // walk, and one whose size passes the end is ignored: 255 is claimed where 12 bytes follow.
    // The lone Unix block must have exactly 8 data bytes, and an access time of 0 makes the times
    // unavailable although the block still counts. In the last case a name length of 240 does not
    // fit a block of 13.
    const std::vector<Case> cases = {
        {"empty", "", false, "", false, false},
        {"unix then mac", ux(5, 6) + mac, true, "AAAA", false, false},
        {"two mac blocks", mac + mac2, true, "CCCC", false, false},
        {"zero size hides the rest", block(0x1234, "") + mac, false, "", false, false},
        {"size past the end", std::string("\x05\x27\xFF\x00ZPITAAAAbbbb", 16), false, "", false,
         false},
        {"lone unix block", ux(100, 200), false, "", true, true},
        {"lone unix block without access time", ux(0, 200), false, "", true, false},
        {"unix block with ids", block(0x5855, std::string(12, '\1')), false, "", false, false},
        {"named block whose name overruns it",
         std::string("\x05\x26\x0D\x00ZPIT\xF0"
                     "AAAAbbbb",
                     17),
         false, "", false, false},
    };
    for (const Case &c : cases) {
        ZipExtraField f(nullptr, c.raw);
        std::string t, cr, n;
        EXPECT_EQ(f.GetTypeCreatorName(t, cr, n), c.mac) << c.what;
        if (c.mac) {
            EXPECT_EQ(t, c.type) << c.what;
        }
        EXPECT_EQ(f.IsUnixType1Only(), c.uxOnly) << c.what;
        int64_t at = -1, mt = -1;
        EXPECT_EQ(f.GetUnixTimes(at, mt), c.times) << c.what;
        if (c.times) {
            EXPECT_EQ(at, 100);
            EXPECT_EQ(mt, 200);
        }
        // The raw bytes come back unchanged even when no block could be read, so unknown or
        // malformed fields are not lost.
        EXPECT_EQ(f.AsData(), c.raw);
        EXPECT_FALSE(f.IsLocked());
        f.Lock();
        EXPECT_TRUE(f.IsLocked());
    }
}
