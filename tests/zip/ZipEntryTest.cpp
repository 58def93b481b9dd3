// The member record: path rules, accessors and setters, the local extra field.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

using namespace zip;

namespace {

// Makes an entry without an archive behind it, from a zeroed central record of 46 bytes.
// Constructor is an ordinary method here and has to be called before the entry is used. Passing
// the archive data in lets a test watch its dirty flag.
std::shared_ptr<ZipEntry>
make(const std::string &name,
     std::shared_ptr<ZipArchiveData> d = std::make_shared<ZipArchiveData>())
{
    MemoryBlock rec(46);
    rec.SetLittleEndian(true);
    auto e = std::make_shared<ZipEntry>();
    e->Constructor(d, rec, name, nullptr, "");
    return e;
}

} // namespace

TEST(ZipEntry, PathRule)
{
    struct Case
    {
        std::string raw;
        std::vector<std::string> path;
        bool folder;
        bool ditto;
    };
    // A trailing slash marks a folder and adds no component. A "." in the middle is dropped but
    // kept at the end, and empty components stay, so "/a" starts with one. A colon becomes "-".
    // The ditto flag needs "__MACOSX" as the first component, in exactly that case, or a last
    // component that starts with "._".
    const std::vector<Case> cases = {
        {"docs/a.txt", {"docs", "a.txt"}, false, false},
        {"docs/", {"docs"}, true, false},
        {"a/./b", {"a", "b"}, false, false},
        {"a//b", {"a", "", "b"}, false, false},
        {"/a", {"", "a"}, false, false},
        {"a/.", {"a", "."}, false, false},
        {"x:y.txt", {"x-y.txt"}, false, false},
        {"__MACOSX/docs/._a.txt", {"__MACOSX", "docs", "._a.txt"}, false, true},
        {"docs/._a.txt", {"docs", "._a.txt"}, false, true},
        {"__MACOSX/", {"__MACOSX"}, true, true},
        {"__macosx/a", {"__macosx", "a"}, false, false},
        {"a/__MACOSX", {"a", "__MACOSX"}, false, false},
    };
    for (const Case &c : cases) {
        auto e = make(c.raw);
        std::vector<std::string> p;
        e->GetPath(p);
        EXPECT_EQ(p, c.path) << c.raw;
        EXPECT_EQ(e->IsDirectory(), c.folder) << c.raw;
        EXPECT_EQ(e->z_hasDittoName, c.ditto) << c.raw;
        EXPECT_EQ(e->RawPath(), c.raw);
    }
    // The setting is static and affects every entry, so it is put back below before other tests
    // run. With it a colon becomes "/" inside a single component, which is no longer a separator.
    ZipConfig::EmulateOSXRenaming = true;
    std::vector<std::string> p;
    make("x:y.txt")->GetPath(p);
    EXPECT_EQ(p, (std::vector<std::string>{"x/y.txt"}));
    ZipConfig::EmulateOSXRenaming = false;
    EXPECT_EQ(make("docs/")->Name(), "docs");
}

TEST(ZipEntry, FieldsAndSetters)
{
    auto d = std::make_shared<ZipArchiveData>();
    auto e = make("Docs/a.txt", d);
    // The block shares its memory with the entry: what is written through h is seen by the
    // accessors at once.
    MemoryBlock h = e->z_Header();
    EXPECT_FALSE(e->Time().has_value());
    // A zero date means no time at all. 0x0021 is year 0 counted from 1980, month 1 in the bits
    // from 5 up, and day 1.
    h.SetUInt16Value(14, 0x0021);
    ASSERT_TRUE(e->Time().has_value());
    EXPECT_EQ(*e->Time(), (ZipConfig::DateValue{1980, 1, 1, 0, 0, 0}));
    h.SetUInt16Value(12, 31); // odd two-second steps double
    // The value is not limited to a valid clock time: 31 steps come back as 62 seconds.
    EXPECT_EQ(e->Time()->second, 62);
    // Larger than a signed 32-bit number can hold, so a signed read would turn the size negative.
    h.SetUInt32Value(24, 3000000000u);
    EXPECT_EQ(e->Size(), 3000000000u);
    // A neighbouring bit is set first, to show that the text flag changes only the lowest bit: 2
    // becomes 3 and then 2 again.
    h.SetUInt16Value(36, 2);
    e->SetTextFileFlag(true);
    EXPECT_EQ(h.UInt16Value(36), 3);
    e->SetTextFileFlag(false);
    EXPECT_EQ(h.UInt16Value(36), 2);
    // Values wider than their field are cut, not refused: 33 bits keep the lower 32, and the
    // system 0x103 keeps its low byte 3.
    e->SetExternalFileAttributes(0x1FFFFFFFFLL);
    EXPECT_EQ(e->ExternalFileAttributes(), 0xFFFFFFFFLL);
    e->SetOSMadeBy(0x103);
    EXPECT_EQ(e->OSMadeBy(), 3);
    EXPECT_TRUE(e->SameRawPath("docs/A.TXT"));
    d->dirty = false;
    e->SetComment("\xC3\xA9\xC3\xBC");
    // The two characters take two bytes each in UTF-8, hence 4 bytes.
    EXPECT_EQ(e->z_origEncodedComment().size(), 4u);
    EXPECT_EQ(e->Comment(), "\xC3\xA9\xC3\xBC");
    EXPECT_TRUE(d->dirty);
    d->dirty = false;
    // Null removes the field: the length at 30 becomes 0, but the getter still returns an object,
    // locked against changes.
    e->SetExtraFieldInCentralDir(nullptr);
    EXPECT_EQ(h.UInt16Value(30), 0);
    EXPECT_TRUE(e->ExtraFieldInCentralDir()->IsLocked());
    EXPECT_TRUE(d->dirty);
}

TEST(ZipEntry, LocalExtraFieldIsReadFromTheArchive)
{
    auto s = std::make_shared<MemoryBinaryStream>();
    ZipArchive a;
    ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsUnicode(), false, true));
    StringReader r("data");
    // 40000 fits an unsigned 16-bit length but not a signed one, so a sign error in reading the
    // length would show.
    auto extra = a.MakeZipExtraField(std::string(40000, 'e'));
    ASSERT_EQ(a.AddItemByStreams(&r, 4, nullptr, 0, MemoryBlock(), "m", extra, std::nullopt, false),
              1);
    auto e = a.Entry(1);
    // An arbitrary position that reading the extra field must restore, on failure as well as on
    // success, since the stream is shared with the archive.
    s->SetPosition(7);
    auto local = e->ExtraField();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->AsData().size(), 40000u);
    EXPECT_EQ(s->Position(), 7u);
    // Offset 3 points into the middle of the first local header, so no signature is found there.
    e->z_Header().SetUInt32Value(42, 3); // not a local header
    EXPECT_EQ(e->ExtraField(), nullptr);
    EXPECT_EQ(e->ErrorMessage(),
              "Invalid Local File Header signature (archive appears to be severely corrupted)");
    EXPECT_EQ(s->Position(), 7u);
    // The valid offset is restored, so the next failure can only come from the closed archive.
    e->z_Header().SetUInt32Value(42, 0);
    ASSERT_TRUE(a.Close());
    EXPECT_EQ(e->ExtraField(), nullptr);
    EXPECT_EQ(e->ErrorMessage(), "Archive is closed");
}
