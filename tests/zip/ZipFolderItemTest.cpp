// The folder tree of an archive: its shape, totals, previous versions and
// deletion, and storing through it (replacement, failed folder stores, the
// ODS package sequence checked by unzip and Python).
#include "zip/ZipFolderItem.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipProgressNotifier.h"

#include "ZipTestUtil.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace zip;
using namespace ziptest;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> childNames(const ZipFolderItem &node)
{
    std::vector<std::string> v;
    for (const auto &c : node.Children())
        v.push_back(c->Name());
    return v;
}

std::vector<std::string> memberNames(ZipArchive &zar)
{
    std::vector<std::string> v;
    // Entries are numbered from 1, unlike the tree's Item, which counts from 0.
    for (int64_t i = 1; i <= zar.EntryCount(); ++i)
        v.push_back(zar.Entry(i)->RawPath());
    return v;
}

// An archive made by Python with the given members (name, data) in order.
fs::path pythonZip(const std::string &dirName,
                   const std::vector<std::pair<std::string, std::string>> &members)
{
    auto dir = freshDir(dirName);
    std::string script =
        "import zipfile\nz=zipfile.ZipFile('" + (dir / "t.zip").string() + "','w')\n";
    // Names and data are pasted into Python string literals, so they must not contain quotes,
    // backslashes or line breaks. A repeated name brings just a warning from zipfile, which lets a
    // test store two versions of a member.
    for (const auto &[name, data] : members)
        script += "z.writestr(" + std::string("'") + name + "','" + data + "')\n";
    script += "z.close()\n";
    if (runPython(script) != 0)
        ADD_FAILURE() << "python failed";
    return dir / "t.zip";
}

// Keeps the archive together with the folder item it was opened on. The archive gets the address
// of file, so an object of this type should stay where it was built. A failed open is recorded
// without ending the test, as a constructor cannot use the ASSERT macros.
struct OpenArchive
{
    ZipArchive zar;
    platform::FolderItem file;
    OpenArchive(const fs::path &p, bool write) : file(p)
    {
        if (!zar.Open(&file, write))
            ADD_FAILURE() << zar.ErrorMessage();
    }
};

} // namespace

TEST(ZipFolderItemTest, EmptyArchiveAndImplicitFolders)
{
    auto dir = freshDir("tree-empty");
    OpenArchive a(dir / "new.zip", true);
    auto root = ZipFolderItem::Tree(a.zar, false);
    EXPECT_EQ(root->Count(), 0);
    EXPECT_EQ(root->TotalItemCount(), 0);
    EXPECT_EQ(root->TotalItemLength(), 0);
    EXPECT_EQ(root->RawPath(), "");
    EXPECT_TRUE(root->Directory());
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(ZipFolderItem::Tree(a.zar, false), root); // built once
    a.zar.Close();
    // The tree belongs to an open archive, so asking for it after Close throws.
    EXPECT_THROW(ZipFolderItem::Tree(a.zar, false), platform::RuntimeException);

    // The archive holds a single member, so "docs" and "img" exist in the tree just because its
    // path names them. Such folders have no entry, no date and length 0.
    OpenArchive b(pythonZip("tree-logo", {{"docs/img/logo.png", "12345"}}), false);
    auto r = ZipFolderItem::Tree(b.zar, false);
    auto docs = r->Child("docs");
    ASSERT_TRUE(docs);
    auto img = docs->Child("img");
    ASSERT_TRUE(img);
    EXPECT_TRUE(img->Directory());
    EXPECT_EQ(img->Entry(), nullptr);
    EXPECT_EQ(img->Length(), 0);
    EXPECT_FALSE(img->ModificationDate());
    auto logo = img->Child("logo.png");
    ASSERT_TRUE(logo);
    EXPECT_FALSE(logo->Directory());
    EXPECT_EQ(logo->Length(), 5);
    EXPECT_TRUE(logo->ModificationDate());
    EXPECT_EQ(img->RawPath(), "docs/img");
    EXPECT_EQ(logo->Parent(), img);
    // Counts docs, img and logo.png; the root does not count itself.
    EXPECT_EQ(r->TotalItemCount(), 3);
    EXPECT_EQ(r->TotalItemLength(), 5);
}

TEST(ZipFolderItemTest, OrderVersionsAndFolderWithFileMember)
{
    // The order of the members matters. "x" is named twice with "y" between, "docs/" comes after a
    // file inside it, "data" is both a file and a folder, and "same" is stored twice.
    OpenArchive a(pythonZip("tree-shape", {{"x/one", "1"},
                                           {"y/two", "22"},
                                           {"x/three", "333"},
                                           {"same", "old"},
                                           {"docs/readme.txt", "r"},
                                           {"docs/", ""},
                                           {"data", "dddd"},
                                           {"data/part.bin", "pp"},
                                           {"same", "newer"}}),
                  true);
    auto root = ZipFolderItem::Tree(a.zar, false);
    // Children stand in the order in which their names first appear, so the later "x/three" and
    // the second "same" do not move their nodes.
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"x", "y", "same", "docs", "data"}));
    EXPECT_EQ(childNames(*root->Child("x")), (std::vector<std::string>{"one", "three"}));
    auto same = root->Child("same");
    // The node shows the newest version, "newer" with 5 bytes, and keeps "old" with 3 bytes as a
    // previous one.
    EXPECT_EQ(same->Length(), 5);
    ASSERT_EQ(same->PreviousVersions().size(), 1u);
    EXPECT_EQ(same->PreviousVersions()[0]->Size(), 3u);
    auto docs = root->Child("docs");
    EXPECT_TRUE(docs->Directory());
    ASSERT_TRUE(docs->Entry());
    EXPECT_EQ(docs->RawPath(), "docs");
    auto data = root->Child("data");
    EXPECT_TRUE(data->Directory());
    // Length is that of the node's own member, "dddd"; the total covers what lies below it, here
    // the 2 bytes of part.bin.
    EXPECT_EQ(data->Length(), 4);
    EXPECT_EQ(data->TotalItemLength(), 2);
    EXPECT_EQ(root->Item(0), root->Child("x"));
    EXPECT_EQ(root->Item(-1), nullptr);
    EXPECT_EQ(root->Item(root->Count()), nullptr);
    EXPECT_FALSE(root->DeleteChild("nothing"));
    EXPECT_EQ(root->LastErrorMessage(), "item not found: nothing");

    // Deleting removes every version and the tree follows the archive.
    EXPECT_TRUE(same->Delete());
    EXPECT_TRUE(root->DeleteChild("x"));
    EXPECT_FALSE(root->HasChild("x"));
    ASSERT_TRUE(a.zar.Close()) << a.zar.ErrorMessage();
    OpenArchive again(a.file.Path(), false);
    // Of nine members five remain: both versions of "same" and the two below "x" are gone. The
    // rest keep their archive order, in which "docs/" still follows the file inside it.
    EXPECT_EQ(memberNames(again.zar), (std::vector<std::string>{"y/two", "docs/readme.txt", "docs/",
                                                                "data", "data/part.bin"}));
    auto r2 = ZipFolderItem::Tree(again.zar, false);
    EXPECT_EQ(childNames(*r2), (std::vector<std::string>{"y", "docs", "data"}));
}

TEST(ZipFolderItemTest, ReadOnlyDeletionAndRootDeletion)
{
    auto path = pythonZip("tree-ro", {{"f/a", "1"}, {"f/b", "2"}, {"g", "3"}});
    {
        OpenArchive ro(path, false);
        auto root = ZipFolderItem::Tree(ro.zar, false);
        auto f = root->Child("f");
        EXPECT_FALSE(f->Delete());
        // Delete was called on the folder, but the message is read from the child "b".
        EXPECT_EQ(f->Child("b")->LastErrorMessage(), "Archive was opened read-only");
        EXPECT_EQ(ro.zar.EntryCount(), 3);
        EXPECT_FALSE(root->CreateEmptyFolder("new"));
        EXPECT_EQ(root->LastErrorMessage(), "Archive was opened read-only");
    }
    // The read-only archive went out of scope with the block above before the same file is opened
    // for writing.
    OpenArchive rw(path, true);
    auto root = ZipFolderItem::Tree(rw.zar, false);
    EXPECT_FALSE(root->CreateEmptyFolder(""));
    EXPECT_TRUE(root->Delete());
    // Deleting the root empties it, yet the node itself remains and can still be asked for its
    // count.
    EXPECT_EQ(root->Count(), 0);
    EXPECT_EQ(rw.zar.EntryCount(), 0);
    EXPECT_TRUE(rw.zar.Close());
    OpenArchive after(path, false);
    EXPECT_EQ(after.zar.EntryCount(), 0);
}

TEST(ZipFolderItemTest, StoringNamesReplacementAndTextMembers)
{
    auto dir = freshDir("tree-store");
    OpenArchive a(dir / "s.zip", true);
    auto root = ZipFolderItem::Tree(a.zar, false);
    auto meta = root->CreateEmptyFolder("META-INF");
    ASSERT_TRUE(meta) << root->LastErrorMessage();
    EXPECT_TRUE(meta->Directory());
    ASSERT_TRUE(meta->StoreStringAsFile("<manifest/>", "manifest.xml", std::nullopt, true));
    // Both kinds of slash in a name become "-", so storing under such a name creates one file and
    // no folders.
    ASSERT_TRUE(root->StoreStringAsFile("a", "x/y\\z", std::nullopt, true));
    EXPECT_TRUE(root->HasChild("x-y-z"));
    ASSERT_TRUE(root->StoreStringAsFile("first", "same.txt", std::nullopt, true));
    ASSERT_TRUE(root->StoreStringAsFile("second", "same.txt", std::nullopt, true));
    auto empty = root->StoreStringAsFile("", "empty", std::nullopt, true);
    ASSERT_TRUE(empty);
    // Method 0 means stored: an empty text is not deflated even though compression was asked for.
    EXPECT_EQ(empty->Entry()->CompressionMethod(), 0);
    EXPECT_THROW(root->StoreStringAsFile("x", "", std::nullopt, true), platform::RuntimeException);
    EXPECT_THROW(root->StoreFile(nullptr, "", 0, true), platform::NilObjectException);
    platform::FolderItem folder(dir);
    EXPECT_THROW(root->StoreFile(&folder, "", 0, true), platform::RuntimeException);

    // A store that fails keeps the member it was to replace.
    // A sparse 5 GiB file, beyond what a member can hold.
    writeFile(dir / "huge", "");
    // 5 GiB is 5368709120 bytes, more than the 4294967295 that a 32-bit size field can hold. The
    // ull suffix makes the shift 64 bits wide; in a 32-bit int it would overflow.
    fs::resize_file(dir / "huge", 5ull << 30);
    platform::FolderItem huge(dir / "huge");
    EXPECT_FALSE(root->StoreFile(&huge, "same.txt", 0, true));
    fs::remove(dir / "huge");
    EXPECT_FALSE(root->LastErrorMessage().empty());
    std::string text;
    ASSERT_TRUE(root->Child("same.txt")->ExtractToString(text));
    EXPECT_EQ(text, "second");
    // "same.txt" appears once after two successful stores and one failed one, so neither the
    // replaced text nor the failed attempt left a member behind.
    EXPECT_EQ(memberNames(a.zar), (std::vector<std::string>{"META-INF/", "META-INF/manifest.xml",
                                                            "x-y-z", "same.txt", "empty"}));
    EXPECT_FALSE(meta->ExtractToString(text));
    EXPECT_EQ(meta->LastErrorMessage(), "can only extract files into strings, not dirs: META-INF");
    ASSERT_TRUE(empty->ExtractToString(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(a.zar.Close()) << a.zar.ErrorMessage();
    EXPECT_EQ(runCommand("unzip -tq '" + (dir / "s.zip").string() + "' >/dev/null"), 0);
}

namespace {
// Stops a folder walk at the given file name.
class StopAt : public ZipProgressNotifier
{
  public:
    explicit StopAt(std::string name) : name_(std::move(name)) {}
    void ZipFileError(const platform::FolderItem *, int64_t, const std::string &, bool &) override
    {}
    void ZipFileStarting(const platform::FolderItem *item, bool &stop) override
    {
        // The item can be null, so it is tested before its name is read.
        if (item && item->Name() == name_)
            stop = true;
    }
    void ZipProgress(ZipEntry *, int64_t, int64_t, bool &) override {}

  private:
    std::string name_;
};
} // namespace

TEST(ZipFolderItemTest, FolderStoresAndFailedWalksLeaveArchiveAndTreeInStep)
{
    auto dir = freshDir("tree-folders");
    auto src = dir / "pack";
    fs::create_directories(src / "sub");
    fs::create_directories(dir / "empty-folder");
    writeFile(src / "a.txt", "A");
    writeFile(src / "sub" / "b.txt", "B");
    writeFile(src / "sub" / "c.txt", "C");
    OpenArchive a(dir / "f.zip", true);
    auto root = ZipFolderItem::Tree(a.zar, false);
    platform::FolderItem pack(src), emptyFolder(dir / "empty-folder");
    auto node = root->StoreFolderItem(&pack, false, 0, 0, true);
    ASSERT_TRUE(node) << root->LastErrorMessage();
    EXPECT_EQ(node->Child("sub")->Count(), 2);
    auto e = root->StoreFolderItem(&emptyFolder, false, 0, 0, true);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Count(), 0);
    // The tree now has six items: pack, a.txt, sub, b.txt, c.txt and empty-folder. The folders are
    // members too, which is why this entry count can be compared with TotalItemCount further down.
    int64_t before = a.zar.EntryCount();

    // Storing the folder again replaces the old members once the new are in.
    ASSERT_TRUE(root->StoreFolderItem(&pack, false, 0, 0, true));
    EXPECT_EQ(a.zar.EntryCount(), before);

    // A walk stopped half way: nothing it wrote stays, the old folder stays.
    a.zar.SetProgressMonitor(std::make_shared<StopAt>("c.txt"));
    // How much was written before "c.txt" depends on the order of the walk, and the checks below
    // hold for any order. The assignment inside the macro replaces the old node with the empty
    // result.
    EXPECT_FALSE(node = root->StoreFolderItem(&pack, false, 0, 0, true));
    a.zar.SetProgressMonitor(nullptr);
    auto names = memberNames(a.zar);
    EXPECT_EQ(static_cast<int64_t>(names.size()), before) << ::testing::PrintToString(names);
    ASSERT_TRUE(root->Child("pack"));
    EXPECT_EQ(root->Child("pack")->Child("sub")->Count(), 2);
    // The tree in memory has to match the archive after the failed store as well, not just the
    // entry list.
    EXPECT_EQ(root->TotalItemCount(), before);
    ASSERT_TRUE(a.zar.Close());
    OpenArchive check(dir / "f.zip", false);
    // Reads the file again from disk, so that the count does not rest on what the first archive
    // object remembered.
    EXPECT_EQ(ZipFolderItem::Tree(check.zar, false)->TotalItemCount(), before);
}

TEST(ZipFolderItemTest, OdsPackageSequencePassesUnzipAndKeepsItsOrder)
{
    auto dir = freshDir("tree-ods");
    std::string content = "<office:document-content>";
    // Each cell contains the length reached so far, so the text does not repeat exactly. The loop
    // ends at the first length of 5 MiB or more.
    while (content.size() < 5 * 1024 * 1024)
        content += "<table:table-cell office:value=\"" + std::to_string(content.size()) + "\"/>";
    content += "</office:document-content>";
    writeFile(dir / "content.xml", content);
    {
        OpenArchive a(dir / "book.ods", true);
        auto root = ZipFolderItem::Tree(a.zar, false);
        // OpenDocument wants "mimetype" as the first member and uncompressed, so it is stored
        // before anything else and with false as the last argument.
        ASSERT_TRUE(root->StoreStringAsFile("application/vnd.oasis.opendocument.spreadsheet",
                                            "mimetype", std::nullopt, false));
        auto meta = root->CreateEmptyFolder("META-INF");
        ASSERT_TRUE(meta);
        ASSERT_TRUE(
            meta->StoreStringAsFile("<manifest:manifest/>", "manifest.xml", std::nullopt, true));
        ASSERT_TRUE(
            root->StoreStringAsFile("<office:document-meta/>", "meta.xml", std::nullopt, true));
        ASSERT_TRUE(
            root->StoreStringAsFile("<office:document-styles/>", "styles.xml", std::nullopt, true));
        platform::FolderItem spooled(dir / "content.xml");
        // StoreFolderItem takes a plain file as well, which then lies directly in the root under
        // its own name.
        ASSERT_TRUE(root->StoreFolderItem(&spooled, true, 0, 0, true)) << root->LastErrorMessage();
        ASSERT_TRUE(a.zar.Close()) << a.zar.ErrorMessage();
    }
    std::string p = (dir / "book.ods").string();
    EXPECT_EQ(runCommand("unzip -tq '" + p + "' >/dev/null"), 0);
    // Python reads the archive independently: infolist gives the members in directory order, the
    // large content is compared byte for byte, and testzip returns None when no member has a wrong
    // CRC.
    EXPECT_EQ(runPython("import zipfile\nz=zipfile.ZipFile('" + p +
                        "')\n"
                        "names=[i.filename for i in z.infolist()]\n"
                        "assert names==['mimetype','META-INF/','META-INF/manifest.xml','meta.xml',"
                        "'styles.xml','content.xml'], names\n"
                        "assert z.getinfo('mimetype').compress_type==zipfile.ZIP_STORED\n"
                        "assert z.read('content.xml')==open('" +
                        (dir / "content.xml").string() +
                        "','rb').read()\n"
                        "assert z.testzip() is None\n"),
              0);
}
