// The archive object's life: opening, creating, flushing and closing, its
// state queries, and the member queries.
#include <gtest/gtest.h>

#include "ZipTestUtil.h"
#include "platform/errors.h"
#include "zip/BinaryStream.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"
#include "zip/ZipSeqOutputStream.h"

using namespace zip;
namespace fs = std::filesystem;

namespace {

// Wraps the text in a reader that lives only for this call, so the archive has to take in the data
// before it returns. There is no second stream, no header block, no extra field and no date, and
// compression is asked for. The result is the new member's index, counted from 1, or 0 or a
// negative code on failure.
int64_t addText(ZipArchive &a, const std::string &name, const std::string &text)
{
    StringReader r(text);
    return a.AddItemByStreams(&r, int64_t(text.size()), nullptr, 0, MemoryBlock(), name, nullptr,
                              std::nullopt, true);
}

} // namespace

TEST(ZipArchive, StatesThroughItsLife)
{
    // freshDir gives the test a folder of its own, so the later check that no file exists isn't
    // upset by an earlier run.
    fs::path zip = ziptest::freshDir("life") / "a.zip";
    platform::FolderItem f(zip);
    ZipArchive a;
    EXPECT_FALSE(a.IsOpen());
    EXPECT_FALSE(a.IsWritable());
    EXPECT_FALSE(a.IsCorrupted());
    EXPECT_EQ(a.ErrorMessage(), "");
    // Before Open the member queries throw, while the path list just comes back empty and Close
    // succeeds; callers can't treat them alike.
    EXPECT_THROW(a.EntryCount(), platform::RuntimeException);
    EXPECT_THROW(a.Entry(1), platform::RuntimeException);
    EXPECT_TRUE(a.AllEntriesAsRawPaths().empty());
    EXPECT_TRUE(a.Close()); // nothing open: nothing written
    EXPECT_FALSE(fs::exists(zip));

    ASSERT_TRUE(a.Open(&f, true));
    EXPECT_TRUE(a.IsWritable());
    // The refused second Open must not disturb the archive that is already open: it stays writable
    // and the adds below go into it.
    EXPECT_FALSE(a.Open(&f, true)); // already open
    EXPECT_EQ(a.ErrorMessage(), "Unexpected error (exception)");
    EXPECT_TRUE(a.IsWritable());
    ASSERT_EQ(addText(a, "one", "1"), 1);
    ASSERT_TRUE(a.Flush());
    // After Flush the reported size has to match the file on disk, so nothing may still be held
    // back in a buffer.
    EXPECT_EQ(a.ArchiveSize(), int64_t(fs::file_size(zip)));
    // Flush is not an end state: the next member is added after it and gets index 2, and both
    // members are found when the file is read again below.
    ASSERT_EQ(addText(a, "two", "2"), 2);
    ASSERT_TRUE(a.Close());
    EXPECT_FALSE(a.IsOpen());
    // With the archive closed there is no stream to measure, so the size query throws instead of
    // giving 0.
    EXPECT_THROW(a.ArchiveSize(), platform::NilObjectException);
    EXPECT_EQ(a.ProgressMonitor(), nullptr);
    EXPECT_TRUE(a.Close()); // a second Close writes nothing

    // Opened for reading, Close writes nothing; opened for changing, Close
    // rewrites the directory where it began and the file stays valid.
    const std::string written = ziptest::readFile(zip);
    ZipArchive r;
    ASSERT_TRUE(r.Open(&f, false));
    EXPECT_TRUE(r.IsOpen());
    EXPECT_FALSE(r.IsWritable());
    EXPECT_EQ(r.AllEntriesAsRawPaths(), (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(r.Close());
    ZipArchive w;
    ASSERT_TRUE(w.Open(&f, true));
    ASSERT_TRUE(w.Close());
    // Byte equality also covers the dates and offsets: opening for changes and closing without any
    // must not alter a single byte.
    EXPECT_EQ(ziptest::readFile(zip), written);
}

// The first directory is far longer than the second: twenty records of 46 bytes plus a name of 25
// or 26 take 1430 bytes, against 71 + 49 = 120 later. If the file were not cut after the new end
// record, remains of the old one would follow it and the size check would fail.
TEST(ZipArchive, AddingToAnExistingArchiveCutsTheOldDirectory)
{
    fs::path zip = ziptest::freshDir("append") / "a.zip";
    platform::FolderItem f(zip);
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, true));
        for (int i = 0; i < 20; ++i)
            addText(a, "member-with-a-long-name-" + std::to_string(i), "x");
        ASSERT_TRUE(a.Close());
    }
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, true));
        // Removing index 2 moves the later members down one place, so the same index is used until
        // only the first member is left.
        while (a.EntryCount() > 1)
            a.RemoveEntry(2);
        // Compact closes the gaps of the removed members. Without it the new member would not
        // start at byte 58, and the size worked out below would be wrong.
        ASSERT_TRUE(a.Compact());
        ASSERT_EQ(addText(a, "new", "n"), 2);
        ASSERT_TRUE(a.Close());
    }
    ZipArchive a;
    ASSERT_TRUE(a.Open(&f, false));
    EXPECT_EQ(a.AllEntriesAsRawPaths(),
              (std::vector<std::string>{"member-with-a-long-name-0", "new"}));
    // Local headers are 30 bytes plus the name, central ones 46 plus the name, and the end record
    // is 22. One byte of text deflates to 3: 3 bits of block header, 8 for the letter and 7 for
    // the end code make 18 bits. The sum is 58 + 36 + 71 + 49 + 22 = 236.
    const int64_t expected = (30 + 25 + 3) + (30 + 3 + 3) + (46 + 25) + (46 + 3) + 22;
    EXPECT_EQ(a.ArchiveSize(), expected);
    // Lets a separate program judge the result; unzip must be installed, and exit status 0 means
    // it found no errors.
    EXPECT_EQ(ziptest::runCommand("unzip -tq '" + zip.string() + "' >/dev/null"), 0);
}

// One archive object goes through the failing calls in turn, so each failure must leave it closed
// and replace the previous message.
TEST(ZipArchive, OpenFailures)
{
    fs::path dir = ziptest::freshDir("open-failures");
    ZipArchive a;
    // The cast selects the overload that takes a file; a bare nullptr would also convert to the
    // stream pointer.
    EXPECT_FALSE(a.Open(static_cast<const platform::FolderItem *>(nullptr), true));
    EXPECT_EQ(a.ErrorMessage(), "No file specified");
    EXPECT_FALSE(
        a.Open(std::shared_ptr<BinaryStream>(), true, ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_EQ(a.ErrorMessage(), "No stream specified");
    EXPECT_FALSE(a.OpenForSequentialWriting(nullptr));
    EXPECT_EQ(a.ErrorMessage(), "No output stream specified");
    platform::FolderItem missing(dir / "missing.zip");
    EXPECT_FALSE(a.Open(&missing, false));
    EXPECT_EQ(a.ErrorMessage(), "Opening the archive file failed");
    // Open creates the archive file but not the folders above it, so a missing parent is a failure
    // even with the create flag.
    platform::FolderItem noFolder(dir / "no" / "such" / "a.zip");
    EXPECT_FALSE(a.Open(&noFolder, true));
    EXPECT_EQ(a.ErrorMessage(), "Creating the archive file failed");
    // An existing empty file is not a new archive.
    ziptest::writeFile(dir / "empty.zip", "");
    platform::FolderItem empty(dir / "empty.zip");
    EXPECT_FALSE(a.Open(&empty, true));
    EXPECT_EQ(a.ErrorMessage(), "File does not appear to be a Zip file ('PK' header missing)");
    EXPECT_FALSE(a.IsOpen());
    // The failed Open must leave a file it did not create where it was.
    EXPECT_TRUE(fs::exists(dir / "empty.zip"));
    // An empty stream is a new archive, writable only with the create flag.
    ZipArchive s1, s2;
    ASSERT_TRUE(s1.Open(std::make_shared<MemoryBinaryStream>(), false,
                        ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_FALSE(s1.IsWritable());
    ASSERT_TRUE(s2.Open(std::make_shared<MemoryBinaryStream>(), true,
                        ZipArchive::EncodedAsUnicode(), false, true));
    EXPECT_TRUE(s2.IsWritable());
}

TEST(ZipArchive, ACreatedArchiveWhoseCloseFailsIsDeleted)
{
    fs::path dir = ziptest::freshDir("close-fails");
    // The same failure is reached once through Close, which can report it, and once through the
    // destructor, which can't. The file has to go in both cases.
    for (bool viaDestructor : {false, true}) {
        fs::path zip = dir / (viaDestructor ? "d.zip" : "c.zip");
        platform::FolderItem f(zip);
        auto a = std::make_unique<ZipArchive>();
        ASSERT_TRUE(a->Open(&f, true));
        ASSERT_EQ(addText(*a, "m", "data"), 1);
        // A record whose extra field length no longer matches its field.
        a->Entry(1)->z_Header().SetUInt16Value(30, 12);
        if (viaDestructor) {
            a.reset();
        } else {
            // The archive object is still alive at the existence check below, so the deletion must
            // happen within Close and not wait for the destructor.
            EXPECT_FALSE(a->Close());
            EXPECT_EQ(a->ErrorMessage(), "Internal error (extra field length mismatch)");
        }
        EXPECT_FALSE(fs::exists(zip)) << viaDestructor;
    }
    // An existing archive is never deleted.
    fs::path zip = dir / "keep.zip";
    platform::FolderItem f(zip);
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(&f, true));
        addText(a, "m", "data");
        ASSERT_TRUE(a.Close());
    }
    ZipArchive a;
    ASSERT_TRUE(a.Open(&f, true));
    // Offset 30 of a central record is the extra field length. The member has no extra field, so
    // 12 is a mismatch. Writing through the returned block changes the record that Close checks.
    a.Entry(1)->z_Header().SetUInt16Value(30, 12);
    EXPECT_FALSE(a.Close());
    EXPECT_TRUE(fs::exists(zip));
}

TEST(ZipArchive, MemberQueries)
{
    ZipArchive a;
    ASSERT_TRUE(a.Open(std::make_shared<MemoryBinaryStream>(), true, ZipArchive::EncodedAsUnicode(),
                       false, true));
    EXPECT_EQ(a.EntryCount(), 0);
    EXPECT_THROW(a.Entry(1), platform::OutOfBoundsException);
    // With no members, start 1 is one past the end, which is allowed and finds nothing.
    EXPECT_EQ(a.EntryIdxByRawPath("x", 1), 0);
    addText(a, "a", "1");
    addText(a, "b/", "");
    addText(a, "b/c", "3");
    struct Case
    {
        std::string path;
        int64_t start, index;
    };
    // The search begins at the given start, so "a" is missed from 2 on. A leading slash and letter
    // case make no difference. With three members, 4 is the last start accepted; 5 and 0 throw.
    for (const Case &c :
         {Case{"b/c", 1, 3}, Case{"/b/c", 1, 3}, Case{"a", 2, 0}, Case{"a", 4, 0}, Case{"A", 1, 1}})
        EXPECT_EQ(a.EntryIdxByRawPath(c.path, c.start), c.index) << c.path << " " << c.start;
    EXPECT_THROW(a.EntryIdxByRawPath("a", 5), platform::OutOfBoundsException);
    EXPECT_THROW(a.EntryIdxByRawPath("a", 0), platform::OutOfBoundsException);
    auto two = a.Entry(2);
    EXPECT_EQ(a.IndexOfEntry(two), 2);
    a.RemoveEntry(1);
    // The entry object stays valid when another member is removed, and its index is looked up
    // afresh: it drops from 2 to 1.
    EXPECT_EQ(a.IndexOfEntry(two), 1);
    EXPECT_EQ(a.IndexOfEntry(nullptr), 0);
    EXPECT_TRUE(a.IsValidName("a-b"));
    EXPECT_FALSE(a.IsValidName("a/b"));
    EXPECT_FALSE(a.IsValidName("a\\b"));
    // The switch is global, so it must be put back below or later tests would see a backslash
    // accepted.
    ZipConfig::EmulateOSXRenaming = true;
    EXPECT_TRUE(a.IsValidName("a\\b"));
    ZipConfig::EmulateOSXRenaming = false;
    EXPECT_TRUE(a.SetComment("x"));
    EXPECT_EQ(a.Comment(), "x");
    // The end record keeps the comment length in 16 bits, so 65535 is the longest possible. A
    // refused comment leaves the old one in place.
    EXPECT_FALSE(a.SetComment(std::string(65536, 'c')));
    EXPECT_EQ(a.Comment(), "x");
    a.SetDefaultOSMadeBy(3);
    addText(a, "unix", "u");
    // The default is applied to members added after it is set, hence the look at the last entry.
    EXPECT_EQ(a.Entry(a.EntryCount())->OSMadeBy(), 3);
    EXPECT_DOUBLE_EQ(ZipArchive::Version(), 3.0401);
}

TEST(ZipArchive, NamesInOtherEncodings)
{
    auto s = std::make_shared<MemoryBinaryStream>();
    {
        ZipArchive a;
        ASSERT_TRUE(a.Open(s, true, ZipArchive::EncodedAsDOSLatinUS(), false, true));
        addText(a, "caf\xC3\xA9", "x");
        ASSERT_TRUE(a.Close());
    }
    // The name starts right after the 30-byte local header. The two UTF-8 bytes of the accented
    // letter become the single byte 0x82 of the DOS code page.
    EXPECT_EQ(s->Data().substr(30, 4), "caf\x82");
    EXPECT_EQ(ZipConfig::Get16(s->Data(), 6), 0); // not UTF-8: no bit 11
    ZipArchive b;
    // Nothing in the file tells which code page was used, so the reader has to be given the same
    // encoding as the writer.
    ASSERT_TRUE(b.Open(std::make_shared<MemoryBinaryStream>(s->Data()), false,
                       ZipArchive::EncodedAsDOSLatinUS(), false, true));
    EXPECT_EQ(b.Entry(1)->RawPath(), "caf\xC3\xA9");
    EXPECT_EQ(b.EntryIdxByRawPath("caf\xC3\xA9"), 1);
}

TEST(ZipArchive, TooManyMembersAreRefused)
{
    ZipArchive a;
    ASSERT_TRUE(a.Open(std::make_shared<MemoryBinaryStream>(), true, ZipArchive::EncodedAsUnicode(),
                       false, true));
    ASSERT_EQ(addText(a, "m", ""), 1);
    auto one = a.Entry(1);
    // Duplicates are the cheapest way to reach the limit.
    for (int i = 1; i < 65535; ++i)
        ASSERT_EQ(a.AddFakeDuplicate(one, "d" + std::to_string(i), std::nullopt, nullptr), i + 1);
    // The end record counts members in 16 bits, so 65535 is the ceiling. Adding data reports the
    // refusal as -2, adding a duplicate as 0.
    EXPECT_EQ(addText(a, "one too many", ""), -2);
    EXPECT_EQ(a.ErrorMessage(), "The archive holds 65535 members, the most zip archives can hold");
    EXPECT_EQ(a.AddFakeDuplicate(one, "dx", std::nullopt, nullptr), 0);
    EXPECT_EQ(a.EntryCount(), 65535);
}

TEST(ZipArchive, TreeIsBuiltOnceUntilRebuilt)
{
    ZipArchive a;
    EXPECT_THROW(a.Tree(false), platform::RuntimeException);
    ASSERT_TRUE(a.Open(std::make_shared<MemoryBinaryStream>(), true, ZipArchive::EncodedAsUnicode(),
                       false, true));
    auto root = a.Tree(false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Count(), 0);
    // Without the rebuild flag the same tree object comes back, so a caller may hold on to it, but
    // has to pass true to see later changes.
    EXPECT_EQ(a.Tree(false), root);
    addText(a, "dir/file", "x");
    EXPECT_EQ(a.Tree(false)->Count(), 0); // the old tree does not see it
    auto rebuilt = a.Tree(true);
    EXPECT_NE(rebuilt, root);
    // The count is 1 for "dir/file" because the root counts its direct children: the folder, not
    // the file inside it.
    EXPECT_EQ(rebuilt->Count(), 1);
}
