// Adding local files and folders, measuring them, and their archive paths.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ZipTestUtil.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"
#include "zip/ZqsFolderItem.h"

using namespace zip;
namespace fs = std::filesystem;

namespace {

// Test monitor that logs the names the archive reports and steers the walk through the stop flag
// alone: setting it ends the walk, leaving it untouched lets the walk go on.
struct Walk : ZipProgressNotifier
{
    std::vector<std::string> started, failed;
    bool skipFailures = true;
    // Empty by default, which matches no item in these tests, so the walk then runs to its end.
    std::string stopBefore;
    void ZipFileError(const platform::FolderItem *item, int64_t, const std::string &,
                      bool &stop) override
    {
        // A failure can come without an item, as when z_abort is called with nullptr below.
        failed.push_back(item ? item->Name() : "<none>");
        if (!skipFailures)
            stop = true;
    }
    void ZipFileStarting(const platform::FolderItem *item, bool &stop) override
    {
        // The name is logged before the stop is decided, so the item that stops the walk is still
        // in started although it is never added.
        started.push_back(item->Name());
        if (item->Name() == stopBefore)
            stop = true;
    }
    void ZipProgress(ZipEntry *, int64_t, int64_t, bool &) override {}
};

struct Tree
{
    // zip lies beside root, not inside it, so the archive being written is never met by a walk
    // over root.
    fs::path root, zip;
    platform::FolderItem rootItem, zipItem;
};

// b, a, c/d, plus a hidden file.
Tree makeTree(const std::string &name)
{
    Tree t;
    fs::path dir = ziptest::freshDir(name);
    t.root = dir / "root";
    fs::create_directories(t.root / "c");
    // b is written before a, so a listing that merely followed creation order would fail the order
    // tests.
    ziptest::writeFile(t.root / "b", "bb");
    ziptest::writeFile(t.root / "a", "a");
    ziptest::writeFile(t.root / "c" / "d", "ddd");
    ziptest::writeFile(t.root / ".hidden", "h");
    t.zip = dir / "out.zip";
    t.rootItem = platform::FolderItem(t.root);
    t.zipItem = platform::FolderItem(t.zip);
    return t;
}

} // namespace

TEST(ZipArchiveLocal, FolderContentsInAFixedOrder)
{
    Tree t = makeTree("local-order");
    ZipArchive a;
    ASSERT_TRUE(a.Open(&t.zipItem, true));
    // The doubled slash of "top//" must shrink to one in the stored paths. The last argument is
    // false, so .hidden is left out.
    ASSERT_TRUE(a.AddFolderContents(&t.rootItem, "top//", 0, ZipArchive::StoreAlias, false));
    EXPECT_EQ(a.AllEntriesAsRawPaths(),
              (std::vector<std::string>{"top/a", "top/b", "top/c/", "top/c/d"}));
    // Folder contents are always compressed; they carry their Unix mode.
    auto d = a.Entry(4);
    // 8 is deflate and, in the next check, 3 is Unix as the host system in the Zip format.
    EXPECT_EQ(d->CompressionMethod(), 8);
    EXPECT_EQ(d->OSMadeBy(), 3);
    // The upper 16 bits hold the Unix mode: 0100000 for a regular file plus permissions 0644. The
    // low bits hold DOS attributes, where 0x10 marks the folder c/.
    EXPECT_EQ(d->ExternalFileAttributes() >> 16, 0100644);
    EXPECT_EQ(a.Entry(3)->ExternalFileAttributes() & 0x10, 0x10);
    EXPECT_TRUE(a.Close());
}

TEST(ZipArchiveLocal, InvisibleItemsOnlyWhenAsked)
{
    Tree t = makeTree("local-hidden");
    ZipArchive a;
    ASSERT_TRUE(a.Open(&t.zipItem, true));
    ASSERT_TRUE(a.AddFolderContents(&t.rootItem, "", 0, ZipArchive::StoreAlias, true));
    EXPECT_EQ(a.AllEntriesAsRawPaths(),
              (std::vector<std::string>{".hidden", "a", "b", "c/", "c/d"}));
    // Bit 2 is the DOS hidden attribute; it is set for .hidden and must stay clear for the plain
    // file a.
    EXPECT_EQ(a.Entry(1)->ExternalFileAttributes() & 2, 2);
    EXPECT_EQ(a.Entry(2)->ExternalFileAttributes() & 2, 0);
}

TEST(ZipArchiveLocal, ProgressMonitorCanSkipOrStop)
{
    {
        Tree t = makeTree("local-stop");
        ZipArchive a;
        ASSERT_TRUE(a.Open(&t.zipItem, true));
        auto w = std::make_shared<Walk>();
        w->stopBefore = "b";
        a.SetProgressMonitor(w);
        // Stopping makes the call return false, but it does not roll back: a was stored before b
        // was announced and stays in the archive.
        EXPECT_FALSE(a.AddFolderContents(&t.rootItem, "", 0, ZipArchive::StoreAlias, false));
        EXPECT_EQ(w->started, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(a.AllEntriesAsRawPaths(), (std::vector<std::string>{"a"}));
    }
    {
        // Names of 64 KiB are refused: without a monitor the first failure
        // ends the walk; a monitor that skips failures sees every one.
        Tree t = makeTree("local-skip");
        // 65534 bytes of prefix, a slash and a one-letter name make 65536, one more than the
        // 16-bit name length field can hold (65535).
        const std::string longPrefix(65534, 'p');
        ZipArchive a;
        ASSERT_TRUE(a.Open(&t.zipItem, true));
        EXPECT_FALSE(
            a.AddFolderContents(&t.rootItem, longPrefix, 0, ZipArchive::StoreAlias, false));
        EXPECT_EQ(a.EntryCount(), 0);
        auto w = std::make_shared<Walk>();
        a.SetProgressMonitor(w);
        // Skipped failures do not count against the result: the call returns true although nothing
        // was added.
        EXPECT_TRUE(a.AddFolderContents(&t.rootItem, longPrefix, 0, ZipArchive::StoreAlias, false));
        // The third failure, in the place of c/, arrives with the item "root". The walk still goes
        // into c afterwards, so d is tried and refused as well.
        EXPECT_EQ(w->failed, (std::vector<std::string>{"a", "b", "root", "d"}));
        EXPECT_EQ(a.EntryCount(), 0);
        w->skipFailures = false;
        // The log keeps growing across calls, so it is emptied before the next walk is compared.
        w->failed.clear();
        EXPECT_FALSE(
            a.AddFolderContents(&t.rootItem, longPrefix, 0, ZipArchive::StoreAlias, false));
        EXPECT_EQ(w->failed, (std::vector<std::string>{"a"}));
        EXPECT_TRUE(a.Close());
    }
}

TEST(ZipArchiveLocal, SizesAndMacFormats)
{
    Tree t = makeTree("local-sizes");
    ziptest::writeFile(t.root / "one", "1");
    ziptest::writeFile(t.root / "k", std::string(128, 'k'));
    platform::FolderItem one(t.root / "one"), k(t.root / "k"), c(t.root / "c");
    ZipArchive a;
    // Sizes can be asked for before the archive is opened. In format 2 a file costs 128 bytes plus
    // its data rounded up to a multiple of 128: 1 byte gives 128 + 128 = 256, and exactly 128
    // bytes also give 256, with no extra block. A folder costs the 128 alone.
    EXPECT_EQ(a.CalcItemSize(&one, 0), 1);
    EXPECT_EQ(a.CalcItemSize(&one, 2), 256);
    EXPECT_EQ(a.CalcItemSize(&k, 2), 256);
    EXPECT_EQ(a.CalcItemSize(&c, 2), 128);
    // The terms are a, b, d, one and k. The hidden file's byte is not counted because invisible
    // items are off.
    EXPECT_EQ(a.CalcFolderSize(&t.rootItem, 0, ZipArchive::StoreAlias, false), 1 + 2 + 3 + 1 + 128);
    ASSERT_TRUE(a.Open(&t.zipItem, true));
    // Mac format 2 needs a File Manager reference, which this system has not.
    EXPECT_EQ(a.AddItemToRoot(&one, 2, true), -1);
    EXPECT_EQ(a.ErrorMessage(), "An unexpected error occured while storing an item: Nil Object");
    // The refused item left no entry behind, so this one gets index 1.
    EXPECT_EQ(a.AddItemToRoot(&one, 1, true), 1);
    EXPECT_EQ(a.Entry(1)->Size(), 1u);
    // A folder's path gets its closing slash if it lacks one, and "more/" below is not given a
    // second.
    EXPECT_EQ(a.AddItemWithRawPath(&c, "docs", 0, true), 2);
    EXPECT_EQ(a.Entry(2)->RawPath(), "docs/");
    EXPECT_EQ(a.AddItemWithRawPath(&c, "more/", 0, true), 3);
    EXPECT_EQ(a.Entry(3)->RawPath(), "more/");
    // A null item gives 0, not the -1 of a failed store, so callers must treat every result below
    // 1 as failure.
    EXPECT_EQ(a.AddItemToRoot(nullptr, 0, true), 0);
    EXPECT_EQ(a.ErrorMessage(), "no file reference given");
    a.SetAddMacSpecifica(true);
    ziptest::writeFile(t.root / "mimetype", "application/x");
    platform::FolderItem mime(t.root / "mimetype");
    ASSERT_EQ(a.AddItemToRoot(&mime, 0, false), 4);
    // This member's central record carries no extra data even though the Mac setting is on.
    EXPECT_EQ(a.Entry(4)->ExtraFieldInCentralDir()->AsData(), "");
}

TEST(ZipArchiveLocal, ReadOnlyFileAttributes)
{
    Tree t = makeTree("local-ro");
    ::chmod((t.root / "a").c_str(), 0444);
    platform::FolderItem item(t.root / "a");
    ZipArchive a;
    ASSERT_TRUE(a.Open(&t.zipItem, true));
    ASSERT_EQ(a.AddItemToRoot(&item, 0, false), 1);
    // With no write permission the DOS read-only bit 1 is set beside the mode, giving 0x81240001.
    // The cast comes first because the shifted mode does not fit a 32-bit signed int.
    EXPECT_EQ(a.Entry(1)->ExternalFileAttributes(), (int64_t(0100444) << 16) | 1);
    EXPECT_EQ(a.Entry(1)->OSMadeBy(), 3);
    ::chmod((t.root / "a").c_str(), 0644);
}

TEST(ZipArchiveLocal, RawPathsOfLocalItems)
{
    Tree t = makeTree("local-rawpath");
    ZipArchive a;
    platform::FolderItem d(t.root / "c" / "d"), outside(t.zip), fileBase(t.root / "a");
    // An empty result covers three cases here: the item is the base itself, it lies outside the
    // base, or the base is a file and not a folder.
    EXPECT_EQ(a.RawPath(&t.rootItem, &t.rootItem), "");
    EXPECT_EQ(a.RawPath(&t.rootItem, &d), "c/d");
    EXPECT_EQ(a.RawPath(&t.rootItem, &outside), "");
    EXPECT_EQ(a.RawPath(&fileBase, &d), "");
    // A slash within one component becomes a dash, otherwise "x/y" would turn into two folder
    // levels.
    EXPECT_EQ(a.RawPath({"x/y", "z"}), "x-y/z");
    EXPECT_EQ(a.RawPath(std::vector<std::string>{}), "");
}

TEST(ZipArchiveLocal, AbortAsksTheMonitor)
{
    ZipArchive a;
    // True means the operation must end. Without a monitor nobody can choose to skip, so even a
    // skippable failure ends it.
    EXPECT_TRUE(a.z_abort(nullptr, -2, "failed", true));
    EXPECT_EQ(a.ErrorMessage(), "failed");
    auto w = std::make_shared<Walk>();
    a.SetProgressMonitor(w);
    EXPECT_FALSE(a.z_abort(nullptr, -2, "skip me", true));
    // The last argument says whether skipping is possible; when it is false, the monitor's wish to
    // go on does not count.
    EXPECT_TRUE(a.z_abort(nullptr, -2, "no way on", false));
}

TEST(ZqsFolderItem, LinksAndMissingItems)
{
    fs::path dir = ziptest::freshDir("zqs");
    fs::create_directories(dir / "folder");
    ziptest::writeFile(dir / "file", "12345");
    ::chmod((dir / "file").c_str(), 04755);
    // The target is relative and resolved from dir. Its text, "folder", is what gives the link a
    // length of 6 below.
    fs::create_directory_symlink("folder", dir / "flink");
    fs::create_symlink("nowhere", dir / "dangling");
    ZqsFolderItem missing(platform::FolderItem(dir / "nothing"));
    EXPECT_FALSE(missing.IsSymlink());
    EXPECT_EQ(missing.UnixStatMode(), 0);
    EXPECT_EQ(missing.UnixPath(), (dir / "nothing").string());
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(missing.LastErrorCode(), ENOENT);

    ZqsFolderItem file(platform::FolderItem(dir / "file"));
    // The full mode is the file type 0100000, set-user-ID 04000 and 0755; UnixPermissions drops
    // the type but keeps the set-user-ID bit.
    EXPECT_EQ(file.UnixStatMode(), 0104755);
    EXPECT_EQ(file.UnixPermissions(), 04755);
    // The type bits passed in are ignored, and the set-user-ID bit goes because the new value
    // lacks it.
    file.SetUnixPermissions(0100644);
    EXPECT_EQ(file.UnixPermissions(), 0644);
    EXPECT_EQ(file.Length(), 5u);

    ZqsFolderItem flink(platform::FolderItem(dir / "flink"));
    EXPECT_TRUE(flink.IsSymlink());
    EXPECT_EQ(flink.Length(), 6u); // the target text
    // Deleting must remove the link and leave its target. The check on the link uses
    // symlink_status, which does not follow links.
    flink.Delete();
    EXPECT_TRUE(fs::exists(dir / "folder"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "flink")));

    ZqsFolderItem dangling(platform::FolderItem(dir / "dangling"));
    EXPECT_TRUE(dangling.Exists());
    EXPECT_FALSE(dangling.Exists()); // fresh now: stat follows the link

    ZqsFolderItem made(platform::FolderItem(dir / "file"));
    // An existing file is not replaced by the link; the failure shows only in LastErrorCode.
    made.CreateSymlink("x");
    EXPECT_EQ(made.LastErrorCode(), EEXIST);

    platform::FolderItem p1(dir / "file"), p2(dir / "FILE");
    EXPECT_TRUE(ZqsFolderItem::SameFolderItem(&p1, &p1));
    EXPECT_TRUE(ZqsFolderItem::SameFolderItem(nullptr, nullptr));
    EXPECT_FALSE(ZqsFolderItem::SameFolderItem(&p1, nullptr));
    EXPECT_FALSE(ZqsFolderItem::SameFolderItem(&p1, &p2));
    // The missing type is four NUL bytes, not an empty string, so the result keeps its fixed
    // width.
    EXPECT_EQ(ZqsFolderItem::GetMacType(nullptr), std::string(4, '\0'));
    EXPECT_FALSE(ZqsFolderItem::FSRefOfFolderItem(&p1));
}
