// Extraction of single members to local items: kinds, replacement rules,
// permission bits by host system, failures that delete or keep the output,
// destination mapping, and the tree's extraction into folders.
#include "zip/MacMetadata.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"
#include "zip/ZipProgressNotifier.h"
#include "zip/clsCRC16.h"

#include "ZipFixture.h"
#include "ZipTestUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zip;
using namespace ziptest;
namespace fs = std::filesystem;

namespace {

// The tests share one archive, built once for the suite. A test that needs altered headers reads
// the bytes, changes them and saves them under another name, so m.zip stays as built and the tests
// can run in any order.
class EntryExtractTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        dir_ = freshDir("entry-extract");
        std::string d = dir_.string();
        // Each member carries its mode in the upper 16 bits of the external attributes and its
        // host system in create_system; the text flag is the lowest bit of the internal
        // attributes. The link's target is its content, as is usual for Unix archives. An
        // assertion stops the suite here, since without the archive no test could say anything
        // useful.
        ASSERT_EQ(
            runPython(
                "import zipfile,stat\n"
                "d='" +
                d +
                "'\n"
                "def "
                "add(z,name,data,system=3,mode=0o100644,text=False,method=zipfile.ZIP_DEFLATED):\n"
                "    i=zipfile.ZipInfo(name,(2020,5,17,10,20,30))\n"
                "    i.create_system=system\n"
                "    i.external_attr=mode<<16\n"
                "    i.internal_attr=1 if text else 0\n"
                "    i.compress_type=method\n"
                "    z.writestr(i,data)\n"
                "z=zipfile.ZipFile(d+'/m.zip','w')\n"
                "add(z,'unix755',b'#!x',3,0o100755)\n"
                "add(z,'dos755',b'#!x',1,0o100755)\n"
                "add(z,'nomode',b'bin',3,0)\n"
                "add(z,'nomode.txt',b'text',3,0,True)\n"
                "add(z,'folder/',b'',3,0o40750)\n"
                "add(z,'link',b'target/file',3,0o120777)\n"
                "add(z,'stored',b'stored bytes here',3,0o100644,False,zipfile.ZIP_STORED)\n"
                "add(z,'big',b'x'*200000,3,0o100644)\n"
                "z.close()\n"),
            0);
    }

    // Keeps the archive and the folder item it was opened from together, since Open is given the
    // item's address. A failed open is recorded, but the constructor carries on.
    struct Opened
    {
        ZipArchive zar;
        platform::FolderItem file;
        explicit Opened(const fs::path &p) : file(p) { EXPECT_TRUE(zar.Open(&file, false)); }
        std::shared_ptr<ZipEntry> entry(const std::string &raw)
        {
            // Entries are numbered from 1 to EntryCount inclusive. The raw path is compared
            // exactly, so a folder has to be asked for with its trailing slash; callers use the
            // result without a null check.
            for (int64_t i = 1; i <= zar.EntryCount(); ++i)
                if (zar.Entry(i)->RawPath() == raw)
                    return zar.Entry(i);
            ADD_FAILURE() << "no member " << raw;
            return nullptr;
        }
    };

    static inline fs::path dir_;
};

// lstat describes a link itself and not its target. The result includes the file type bits, so
// callers mask it with 07777 to compare permissions.
mode_t modeOf(const fs::path &p)
{
    struct stat st;
    ::lstat(p.c_str(), &st);
    return st.st_mode;
}

// Requests a stop at the first progress call. The other two overrides leave their flags as passed
// in, so the abort can only come from ZipProgress.
class AbortAll : public ZipProgressNotifier
{
  public:
    void ZipFileError(const platform::FolderItem *, int64_t, const std::string &, bool &) override
    {}
    void ZipFileStarting(const platform::FolderItem *, bool &) override {}
    void ZipProgress(ZipEntry *, int64_t, int64_t, bool &stop) override { stop = true; }
};

} // namespace

TEST_F(EntryExtractTest, PermissionBitsByHostSystemAndTextFlag)
{
    std::string bytes = readFile(dir_ / "m.zip");
    // Python's zipfile replaces zero attributes with a default mode of 0600, so the zero has to be
    // patched in afterwards. Offset 38 of a central record holds the external attributes.
    for (const char *n : {"nomode", "nomode.txt"})
        put32(bytes, centralOffset(bytes, n) + 38, 0); // no mode at all
    writeFile(dir_ / "modes.zip", bytes);
    Opened a(dir_ / "modes.zip");
    auto out = freshDir("entry-perms");
    struct Case
    {
        const char *member;
        mode_t expected;
    };
    ::umask(022);
    // The umask is fixed at 022 so that the results do not depend on the environment. Stored bits
    // are used for host 3. The member from host 1 and the one without a mode come out executable,
    // unless the text flag is set, which gives 0644.
    const Case cases[] = {{"unix755", 0755},
                          {"dos755", 0755},
                          {"nomode", 0755},
                          {"nomode.txt", 0644},
                          {"stored", 0644}};
    for (const auto &c : cases) {
        platform::FolderItem target(out / c.member);
        auto e = a.entry(c.member);
        ASSERT_TRUE(e->Extract(&target)) << c.member << ": " << e->ErrorMessage();
        EXPECT_EQ(modeOf(out / c.member) & 07777, c.expected) << c.member;
    }
    // Host 1 brings no usable bits: without markExecutable the file keeps
    // what it was created with.
    platform::FolderItem plain(out / "dos-plain");
    ASSERT_TRUE(a.entry("dos755")->Extract(&plain, true, false, false, false));
    // 0644 is simply what a new file gets under umask 022; the 0755 recorded in the archive is
    // ignored for this host.
    EXPECT_EQ(modeOf(out / "dos-plain") & 07777, 0644u);
    platform::FolderItem folder(out / "folder");
    ASSERT_TRUE(a.entry("folder/")->Extract(&folder));
    EXPECT_TRUE(S_ISDIR(modeOf(out / "folder")));
    // The stored 040750 is a type plus permissions; only the 0750 part is applied, and it differs
    // from the 0755 a new folder would get by default.
    EXPECT_EQ(modeOf(out / "folder") & 07777, 0750u);
    platform::FolderItem link(out / "link");
    ASSERT_TRUE(a.entry("link")->Extract(&link));
    // The target does not exist below the output folder. The link must be created from the text
    // alone, without resolving it.
    EXPECT_EQ(fs::read_symlink(out / "link"), "target/file");
    // The member's date lands on the file.
    LocalDate expected{2020, 5, 17, 10, 20, 30};
    EXPECT_EQ(fs::last_write_time(out / "stored").time_since_epoch().count() != 0, true);
    struct stat st;
    ::lstat((out / "stored").c_str(), &st);
    EXPECT_EQ(st.st_mtime, expected.ToTime());
}

TEST_F(EntryExtractTest, DestinationRules)
{
    Opened a(dir_ / "m.zip");
    auto out = freshDir("entry-dest");
    auto stored = a.entry("stored");
    // A missing destination is refused with a message, unless the flags ask for a run that only
    // decodes, as in the second call.
    EXPECT_FALSE(stored->Extract(nullptr));
    EXPECT_EQ(stored->ErrorMessage(), "No destination given");
    EXPECT_TRUE(stored->Extract(nullptr, false, false, true, false)); // decoded, nothing written

    fs::create_directories(out / "is-folder");
    platform::FolderItem onFolder(out / "is-folder");
    // A file never replaces a folder, even an empty one, and the refusal leaves the folder in
    // place.
    EXPECT_FALSE(stored->Extract(&onFolder));
    EXPECT_EQ(stored->ErrorMessage(), "Archive entry is a file but a folder exists at the "
                                      "destination already. Won't replace that.");
    EXPECT_TRUE(fs::is_directory(out / "is-folder"));

    // An existing link must be removed and not followed. Opening it for writing would overwrite
    // the victim, which lies at the other end.
    writeFile(out / "victim", "must survive");
    ::symlink((out / "victim").c_str(), (out / "through-link").c_str());
    platform::FolderItem onLink(out / "through-link");
    ASSERT_TRUE(stored->Extract(&onLink)) << stored->ErrorMessage();
    EXPECT_FALSE(fs::is_symlink(out / "through-link"));
    EXPECT_EQ(readFile(out / "through-link"), "stored bytes here");
    EXPECT_EQ(readFile(out / "victim"), "must survive");

    // The old content has 26 bytes and the member 17, so a file that was overwritten without being
    // cut would show a leftover tail.
    writeFile(out / "old", "old content that is longer");
    platform::FolderItem onFile(out / "old");
    ASSERT_TRUE(stored->Extract(&onFile));
    EXPECT_EQ(readFile(out / "old"), "stored bytes here");

    auto folder = a.entry("folder/");
    // The opposite conflict has its own message: a folder does not replace a file.
    platform::FolderItem folderOnFile(out / "old");
    EXPECT_FALSE(folder->Extract(&folderOnFile));
    EXPECT_EQ(folder->ErrorMessage(), "Archive entry is a folder but a file exists at the "
                                      "destination already. Won't replace that.");
    ::symlink((out / "missing").c_str(), (out / "dangling").c_str());
    // A link to nowhere is neither a file nor a folder to the earlier checks, so the failure only
    // comes when the folder is created. It is not replaced, unlike a link in the way of a file.
    platform::FolderItem onDangling(out / "dangling");
    EXPECT_FALSE(folder->Extract(&onDangling));
    EXPECT_EQ(folder->ErrorMessage(), "Folder creation failed");
    fs::create_directories(out / "elsewhere");
    ::symlink((out / "elsewhere").c_str(), (out / "dirlink").c_str());
    // Here the link leads to a real folder, and it is refused as well. Had it been followed, the
    // member's mode 0750 would have been put on the folder outside.
    platform::FolderItem onDirLink(out / "dirlink");
    EXPECT_FALSE(folder->Extract(&onDirLink));
    EXPECT_EQ(modeOf(out / "elsewhere") & 07777, 0755u) << "link target left alone";
}

TEST_F(EntryExtractTest, FailuresDeleteOrKeepTheOutput)
{
    std::string bytes = readFile(dir_ / "m.zip");
    // Offset 42 of the central record gives the position of the local header, which holds a second
    // copy of the checksum.
    size_t c = centralOffset(bytes, "big");
    size_t l = get32(bytes, c + 42);
    // The same bit is flipped in both copies, at 16 in the central record and 14 in the local
    // header. They still agree with each other, so the only mismatch is with the decoded data.
    put32(bytes, c + 16, get32(bytes, c + 16) ^ 0x100);
    put32(bytes, l + 14, get32(bytes, l + 14) ^ 0x100);
    auto dir = freshDir("entry-fail");
    writeFile(dir / "bad.zip", bytes);
    Opened a(dir / "bad.zip");
    auto big = a.entry("big");
    platform::FolderItem target(dir / "big");
    // By default a failed extraction leaves no output behind, although all of the data had been
    // decoded by the time the checksum was compared.
    EXPECT_FALSE(big->Extract(&target));
    EXPECT_EQ(big->ErrorMessage(), "Checksum error");
    EXPECT_FALSE(fs::exists(dir / "big"));
    EXPECT_FALSE(big->Verify());
    // The full size shows that the data was written to the end before the checksum failed.
    EXPECT_FALSE(big->Extract(&target, true, true, true, false));
    EXPECT_EQ(fs::file_size(dir / "big"), 200000u); // kept with keepOnError

    a.zar.SetProgressMonitor(std::make_shared<AbortAll>());
    platform::FolderItem aborted(dir / "aborted");
    // The flags are the same as in the call above that kept its file, and this member's checksum
    // is intact, so only the abort can account for the removal.
    EXPECT_FALSE(a.entry("stored")->Extract(&aborted, true, true, true, false));
    EXPECT_EQ(a.entry("stored")->ErrorMessage(), "Aborted");
    EXPECT_FALSE(fs::exists(dir / "aborted")); // an abort never keeps
}

TEST_F(EntryExtractTest, StreamAndMemoryForms)
{
    Opened a(dir_ / "m.zip");
    auto stored = a.entry("stored");
    EXPECT_TRUE(stored->CanExtract());
    EXPECT_FALSE(a.entry("folder/")->CanExtract());
    // With a bool as first argument Extract returns the decoded bytes in memory instead of writing
    // a local item.
    EXPECT_EQ(stored->Extract(false).ToString(), "stored bytes here");
    EXPECT_EQ(a.entry("big")->Extract(true).Size(), 200000u);
    EXPECT_TRUE(a.entry("big")->Verify());
    MemoryBlock header;
    // Without any output stream the call fails through an exception inside, which is turned into a
    // false result and a message and does not reach the caller.
    EXPECT_FALSE(stored->Extract(false, nullptr, nullptr, header));
    EXPECT_EQ(stored->ErrorMessage(), "Internal error (exception)");
    // Not being MacBinary is an ordinary answer and not an error: the result is false, the message
    // is empty and the header block stays nil.
    EXPECT_FALSE(a.entry("big")->GetMacBinaryHeader(header));
    EXPECT_EQ(a.entry("big")->ErrorMessage(), "");
    EXPECT_TRUE(header.IsNil());
}

// MakeDestination turns a member path into a local item and creates the folders leading to it, but
// not the item itself.
TEST_F(EntryExtractTest, MakeDestinationStaysBelowRoot)
{
    auto dir = freshDir("entry-makedest");
    std::string d = dir.string();
    ASSERT_EQ(runPython("import zipfile\nz=zipfile.ZipFile('" + d +
                        "/p.zip','w')\n"
                        "for n in ['a/b/c.txt','../x','/abs/y','a/../b','a/./d']:\n"
                        "    z.writestr(n,'x')\n"
                        "z.close()\n"),
              0);
    Opened a(dir / "p.zip");
    auto root = dir / "root";
    struct Case
    {
        const char *member;
        fs::path expected;
    };
    // All five stay below the root. A leading ".." or slash has no effect, "." is skipped, and
    // "a/../b" goes no higher than the root itself, ending up as root/b.
    const Case cases[] = {{"a/b/c.txt", root / "a" / "b" / "c.txt"},
                          {"../x", root / "x"},
                          {"/abs/y", root / "abs" / "y"},
                          {"a/../b", root / "a" / ".." / "b"},
                          {"a/./d", root / "a" / "d"}};
    for (const auto &c : cases) {
        auto dest = a.entry(c.member)->MakeDestination(platform::FolderItem(root), false);
        ASSERT_TRUE(dest) << c.member;
        // The last component does not exist yet, so plain canonical would fail; the weak form
        // resolves what exists and tidies the rest by text.
        EXPECT_EQ(fs::weakly_canonical(dest->Path()), fs::weakly_canonical(c.expected)) << c.member;
    }
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    EXPECT_FALSE(fs::exists(root / "a" / "b" / "c.txt"));
    // A link on the way ends the mapping.
    fs::remove_all(root / "a");
    ::symlink(dir.c_str(), (root / "a").c_str());
    // The link leads to an existing folder with root inside it, so a missing path is not the
    // reason for the refusal. Following it would put the member outside the root.
    EXPECT_FALSE(a.entry("a/b/c.txt")->MakeDestination(platform::FolderItem(root), false));
}

TEST_F(EntryExtractTest, TreeExtractionIntoFolders)
{
    auto dir = freshDir("entry-tree");
    std::string d = dir.string();
    // The name "data" is used twice, as a file and as the folder of part.bin. ZIP allows this, but
    // a local folder cannot hold both.
    ASSERT_EQ(runPython("import zipfile\nz=zipfile.ZipFile('" + d +
                        "/t.zip','w')\n"
                        "z.writestr('data','file member')\n"
                        "z.writestr('data/part.bin','part')\n"
                        "z.writestr('sub/f.txt','f')\n"
                        "z.close()\n"),
              0);
    Opened a(dir / "t.zip");
    auto root = ZipFolderItem::Tree(a.zar, false);
    platform::FolderItem fresh(dir / "new-dest");
    // The missing destination folder is created first. Then part.bin is written, which makes
    // "data" a folder, and the file member of that name can no longer be placed. What was
    // extracted before the failure stays.
    EXPECT_FALSE(root->ExtractInto(fresh)); // stops at "data", the file member
    EXPECT_EQ(root->LastErrorMessage(), "Archive entry is a file but a folder exists at the "
                                        "destination already. Won't replace that.");
    EXPECT_EQ(readFile(dir / "new-dest" / "data" / "part.bin"), "part");
    EXPECT_FALSE(fs::exists(dir / "new-dest" / "sub")); // later children not extracted

    writeFile(dir / "a-file", "x");
    platform::FolderItem onFile(dir / "a-file");
    // The error is kept on the node whose ExtractInto was called, and the message includes the
    // local path.
    EXPECT_FALSE(root->Child("sub")->ExtractInto(onFile));
    EXPECT_EQ(root->Child("sub")->LastErrorMessage(),
              "destination exists but is not a folder as required: " + (dir / "a-file").string());

    auto linked = dir / "linked";
    fs::create_directories(linked);
    fs::create_directories(dir / "outside");
    ::symlink((dir / "outside").c_str(), (linked / "sub").c_str());
    EXPECT_FALSE(root->Child("sub")->Parent()->ExtractInto(platform::FolderItem(linked)));
    // An empty folder at the far end of the link shows that nothing was written through it.
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
}

TEST(EntryMacBinaryTest, HeaderDatesAndNameReachTheFile)
{
    auto dir = freshDir("entry-macbinary");
    // Builds a MacBinary file: a 128-byte big-endian header with the name length at 1, the name at
    // 2, type and creator at 65, the data length at 83 and the dates at 91 and 95. The checksum at
    // 124 covers the bytes before it, so it has to be set last. The data is padded to a multiple
    // of 128, giving 256 in all.
    auto member = [](const std::string &name, uint32_t modified) {
        MemoryBlock h(128);
        h.SetLittleEndian(false);
        h.SetByte(1, static_cast<uint8_t>(name.size()));
        h.SetStringValue(2, name);
        h.SetStringValue(65, "TEXTttxt");
        h.SetUInt32Value(83, 5);
        h.SetUInt32Value(91, modified);
        h.SetUInt32Value(95, modified);
        h.SetUInt16Value(124, clsCRC16::CCITT(h, 0, 124));
        std::string s = h.ToString() + "hello";
        s.resize(256, '\0');
        return s;
    };
    LocalDate when{2001, 9, 9, 1, 46, 40};
    // Seconds since 1904 in local time: the local calendar fields counted
    // from the Mac epoch.
    struct tm tm
    {
    };
    // timegm reads the fields as if they were UTC, so no zone shift gets in, and the offset moves
    // the start from 1970 to 1904. mktime would add the local zone and give a different number.
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    uint32_t macSeconds = static_cast<uint32_t>(timegm(&tm) + MacMetadata::kMacEpochOffset);
    writeFile(dir / "dated.bin", member("Report/2001", macSeconds));
    writeFile(dir / "undated.bin", member("plain", 0));
    // Both members get a 2020 date, far from the 2001 date in the header, so the checks below can
    // tell which one was used.
    ASSERT_EQ(runPython("import zipfile\nz=zipfile.ZipFile('" + (dir / "m.zip").string() +
                        "','w')\n"
                        "i=zipfile.ZipInfo('Report-2001',(2020,1,2,3,4,6))\n"
                        "z.writestr(i,open('" +
                        (dir / "dated.bin").string() +
                        "','rb').read())\n"
                        "i=zipfile.ZipInfo('plain',(2020,1,2,3,4,6))\n"
                        "z.writestr(i,open('" +
                        (dir / "undated.bin").string() + "','rb').read())\nz.close()\n"),
              0);
    ZipArchive zar;
    platform::FolderItem f(dir / "m.zip");
    ASSERT_TRUE(zar.Open(&f, false));
    auto out = dir / "out";
    fs::create_directories(out);
    for (int64_t i = 1; i <= zar.EntryCount(); ++i) {
        auto e = zar.Entry(i);
        // The target is named after the member, but extraction may rename it: "Report-2001" is
        // asked for and "Report:2001" appears.
        platform::FolderItem target(out / e->RawPath());
        ASSERT_TRUE(e->Extract(&target)) << e->ErrorMessage();
    }
    // The Mac name only undoes the "/" the archive replaced, and stays in
    // the folder as ":".
    EXPECT_EQ(readFile(out / "Report:2001"), "hello");
    struct stat st;
    ASSERT_EQ(::lstat((out / "Report:2001").c_str(), &st), 0);
    // The header's modification date takes precedence over the member's 2020 date.
    EXPECT_EQ(st.st_mtime, when.ToTime());
    ASSERT_EQ(::lstat((out / "plain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, (LocalDate{2020, 1, 2, 3, 4, 6}.ToTime())); // header date 0: member's
}
