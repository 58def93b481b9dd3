// Extraction against Info-ZIP: a tree zipped with "zip -r -y" extracts to the
// same tree as "unzip" makes of it; hostile archives made with Python write
// nothing outside the destination.
#include "zip/AppleDouble.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"
#include "zip/clsCRC16.h"

#include "ZipTestUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zip;
using namespace ziptest;
namespace fs = std::filesystem;

namespace {

// Describes the tree below dir as sorted text, one line per item with relative path, octal mode,
// type letter and link target, so that two trees can be compared as strings. The text goes to a
// sibling file named after dir with ".lst" added; inside dir it would show up in its own listing.
// -printf needs GNU find, and -mindepth 1 leaves out dir itself, so its mode has to be checked
// separately.
std::string listing(const fs::path &dir)
{
    auto out = dir.parent_path() / (dir.filename().string() + ".lst");
    runCommand("cd '" + dir.string() +
               "' && find . -mindepth 1 -printf '%P %m %y %l\\n' | sort > '" + out.string() + "'");
    return readFile(out);
}

// Everything below dir, as relative paths.
std::vector<std::string> allBelow(const fs::path &dir)
{
    std::vector<std::string> v;
    // By default this iterator does not follow links to directories, so such a link is one entry
    // and the files behind it are not listed.
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it)
        v.push_back(it->path().lexically_relative(dir).string());
    std::sort(v.begin(), v.end());
    return v;
}

// Opens the archive read-only and extracts its tree into dest. After a failed open, error holds
// the archive's message; otherwise it holds the root's last message, whatever the result was. Both
// the tree and its message are used before Close.
bool extractAll(const fs::path &zipFile, const fs::path &dest, std::string &error)
{
    ZipArchive zar;
    platform::FolderItem f(zipFile);
    if (!zar.Open(&f, false)) {
        error = zar.ErrorMessage();
        return false;
    }
    auto root = ZipFolderItem::Tree(zar, false);
    bool ok = root->ExtractInto(platform::FolderItem(dest));
    error = root->LastErrorMessage();
    zar.Close();
    return ok;
}

} // namespace

TEST(ZipExtractInteropTest, TreeFromInfoZipMatchesUnzip)
{
    auto dir = freshDir("infozip");
    auto src = dir / "src" / "tree";
    fs::create_directories(src / "docs" / "deep" / "deeper");
    fs::create_directories(src / "empty");
    writeFile(src / "readme.txt", "read me\n");
    // 70003 bytes are more than deflate's 32 KiB window, and the different tail makes a lost end
    // visible to diff.
    writeFile(src / "docs" / "deep" / "deeper" / "data.bin", std::string(70000, '\x07') + "end");
    writeFile(src / "run.sh", "#!/bin/sh\necho hi\n");
    writeFile(src / "docs" / "notes.txt", "");
    ::chmod((src / "run.sh").c_str(), 0755);
    ::chmod((src / "readme.txt").c_str(), 0644);
    ::chmod((src / "docs" / "notes.txt").c_str(), 0600);
    ::symlink("readme.txt", (src / "link-to-file").c_str());
    ::symlink("docs/deep", (src / "link-to-dir").c_str());
    ::symlink("nowhere/missing", (src / "dangling").c_str());
    // Changing into src first makes the member names begin with "tree/" instead of the temporary
    // path. -y stores links as links; without it zip would store what they point to, and the
    // dangling one has no target.
    ASSERT_EQ(runCommand("cd '" + (dir / "src").string() + "' && zip -q -r -y '" +
                         (dir / "t.zip").string() + "' tree"),
              0);
    ASSERT_EQ(runCommand("unzip -q '" + (dir / "t.zip").string() + "' -d '" +
                         (dir / "by-unzip").string() + "'"),
              0);
    std::string error;
    ASSERT_TRUE(extractAll(dir / "t.zip", dir / "by-us", error)) << error;
    // diff compares contents and link targets but not modes, which the listings below add.
    EXPECT_EQ(runCommand("diff -r --no-dereference '" + (dir / "by-unzip").string() + "' '" +
                         (dir / "by-us").string() + "'"),
              0);
    std::string theirs = listing(dir / "by-unzip");
    EXPECT_EQ(listing(dir / "by-us"), theirs);
    // Two empty listings would also be equal, so these lines prove that the reference listing has
    // a file, a link and a folder in it. The 755 of the empty folder rests on a umask of 022,
    // because create_directories starts from 0777.
    EXPECT_NE(theirs.find("tree/run.sh 755 f"), std::string::npos) << theirs;
    EXPECT_NE(theirs.find("tree/link-to-dir 777 l docs/deep"), std::string::npos) << theirs;
    EXPECT_NE(theirs.find("tree/empty 755 d"), std::string::npos) << theirs;
}

TEST(ZipExtractInteropTest, HostileArchivesWriteNothingOutside)
{
    auto dir = freshDir("traversal");
    fs::create_directories(dir / "outside");
    // A MacBinary member whose Mac name tries to climb.
    MemoryBlock h(128);
    // MacBinary numbers are big-endian, so the order is set before any field is written.
    h.SetLittleEndian(false);
    std::string macName = "../../x";
    h.SetByte(1, static_cast<uint8_t>(macName.size()));
    h.SetStringValue(2, macName);
    h.SetUInt32Value(83, 4);
    // The checksum covers bytes 0 to 123 and therefore comes after the name and the fork length.
    h.SetUInt16Value(124, clsCRC16::CCITT(h, 0, 124));
    std::string mb = h.ToString() + "DATA";
    // The data fork is padded to a multiple of 128: 128 header bytes and 4 data bytes make 132,
    // filled up to 256.
    mb.resize(256, '\0');
    writeFile(dir / "mb.bin", mb);
    std::string d = dir.string();
    // The link members come before the members that go through them, so "link" can already exist
    // on disk when "link/x.txt" is written. create_system 3 marks the attributes as Unix ones,
    // which puts the file mode in their upper 16 bits; the link's target is the member's data.
    ASSERT_EQ(runPython("import zipfile,stat\n"
                        "d='" +
                        d +
                        "'\n"
                        "def link(z,name,target):\n"
                        "    i=zipfile.ZipInfo(name)\n"
                        "    i.create_system=3\n"
                        "    i.external_attr=(stat.S_IFLNK|0o777)<<16\n"
                        "    z.writestr(i,target)\n"
                        "z=zipfile.ZipFile(d+'/evil.zip','w')\n"
                        "z.writestr('../evil1','x')\n"
                        "z.writestr('/abs','x')\n"
                        "z.writestr('a/../../evil2','x')\n"
                        "z.writestr('ok/../fine','x')\n"
                        "link(z,'link',d+'/outside')\n"
                        "z.writestr('link/x.txt','through the link')\n"
                        "link(z,'up','..')\n"
                        "z.writestr('up/evil3','x')\n"
                        "z.write(d+'/mb.bin','..-..-x')\n"
                        "z.close()\n"),
              0);
    auto dest = dir / "dest";
    ZipArchive zar;
    platform::FolderItem f(dir / "evil.zip");
    ASSERT_TRUE(zar.Open(&f, false)) << zar.ErrorMessage();
    // Member by member, each at the place MakeDestination gives.
    for (int64_t i = 1; i <= zar.EntryCount(); ++i) {
        auto e = zar.Entry(i);
        // A member may get no destination and is then passed over. The result of Extract is
        // ignored as well, since refusing a member is acceptable here and the checks below look at
        // the disk alone.
        auto target = e->MakeDestination(platform::FolderItem(dest), false);
        if (target)
            e->Extract(&*target);
    }
    // And the whole tree at once into a second destination.
    auto root = ZipFolderItem::Tree(zar, false);
    root->ExtractInto(platform::FolderItem(dir / "dest2"));
    zar.Close();

    EXPECT_TRUE(allBelow(dir / "outside").empty());
    std::vector<std::string> top;
    for (auto &p : fs::directory_iterator(dir))
        top.push_back(p.path().filename().string());
    std::sort(top.begin(), top.end());
    // A member that climbed one level out of dest or dest2 would add a name to this list.
    EXPECT_EQ(top, (std::vector<std::string>{"dest", "dest2", "evil.zip", "mb.bin", "outside"}));
    auto inDest = allBelow(dest);
    // The names land inside the destination with the climbing parts gone: "../evil1" as evil1,
    // "/abs" as abs, and "ok/../fine" as fine.
    for (const char *expected : {"evil1", "abs", "fine", "link", "up"})
        EXPECT_NE(std::find(inDest.begin(), inDest.end(), expected), inDest.end())
            << expected << " in " << ::testing::PrintToString(inDest);
    EXPECT_EQ(std::find(inDest.begin(), inDest.end(), "link/x.txt"), inDest.end());
    // The Mac name may only rename within the folder, "/" kept out.
    EXPECT_TRUE(fs::exists(fs::symlink_status(dest / "..:..:x")));
    // "../../x" has become the single file name "..:..:x" in place of the member name "..-..-x".
    // The content is the 4-byte fork without the header and padding of the 256-byte member.
    EXPECT_EQ(readFile(dest / "..:..:x"), "DATA");
}

// Modes as unzip (without -K) leaves them: set-user-ID, set-group-ID and
// sticky bits cleared, and "./" or "../" folder members never change the
// mode of the destination, which the extraction did not create.
TEST(ZipExtractInteropTest, ModesMatchUnzipAndTheDestinationKeepsItsOwn)
{
    auto dir = freshDir("modes");
    std::string d = dir.string();
    // The modes include the file type: 0o047777 is a folder with the three special bits and 0777,
    // 0o104755 a regular file with set-user-ID. 0x10 is the DOS folder attribute, set for names
    // ending in "/".
    ASSERT_EQ(runPython("import zipfile\n"
                        "def add(z,name,mode,data=''):\n"
                        "    i=zipfile.ZipInfo(name)\n"
                        "    i.create_system=3\n"
                        "    i.external_attr=(mode<<16)|(0x10 if name.endswith('/') else 0)\n"
                        "    z.writestr(i,data)\n"
                        "z=zipfile.ZipFile('" +
                        d +
                        "/modes.zip','w')\n"
                        "add(z,'./',0o047777)\n"
                        "add(z,'../',0o047777)\n"
                        "add(z,'suid.sh',0o104755,'#!/bin/sh\\n')\n"
                        "add(z,'both',0o106755,'x')\n"
                        "add(z,'shared/',0o042777)\n"
                        "add(z,'shared/f.txt',0o100644,'f')\n"
                        "add(z,'sticky/',0o041777)\n"
                        "z.close()\n"),
              0);
    // 0700 occurs nowhere in the archive, so a destination that took over a member's mode would be
    // noticed.
    auto prepared = [&](const char *name) {
        fs::path p = dir / name;
        fs::create_directories(p);
        ::chmod(p.c_str(), 0700);
        return p;
    };
    // The mask keeps the special bits along with the permissions. A missing path gives -1, which
    // equals no real mode.
    auto modeOf = [](const fs::path &p) {
        struct stat st;
        return ::lstat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const fs::path byUnzip = prepared("by-unzip");
    ASSERT_LE(runCommand("unzip -q -o '" + d + "/modes.zip' -d '" + byUnzip.string() +
                         "' >/dev/null 2>&1"),
              1); // 1: warnings only (the skipped "../")
    // The whole tree at once, and member by member where MakeDestination puts it.
    std::string error;
    const fs::path byTree = prepared("by-tree");
    EXPECT_TRUE(extractAll(dir / "modes.zip", byTree, error)) << error;
    const fs::path byMember = prepared("by-member");
    {
        ZipArchive zar;
        platform::FolderItem f(dir / "modes.zip");
        ASSERT_TRUE(zar.Open(&f, false)) << zar.ErrorMessage();
        for (int64_t i = 1; i <= zar.EntryCount(); ++i) {
            auto e = zar.Entry(i);
            auto target = e->MakeDestination(platform::FolderItem(byMember), false);
            // Here a destination is required for each member, "./" and "../" included.
            ASSERT_TRUE(target) << e->RawPath();
            EXPECT_TRUE(e->Extract(&*target)) << e->RawPath() << ": " << e->ErrorMessage();
        }
        zar.Close();
    }

    const std::string theirs = listing(byUnzip);
    EXPECT_NE(theirs.find("suid.sh 755 f"), std::string::npos) << theirs;
    EXPECT_NE(theirs.find("shared 777 d"), std::string::npos) << theirs;
    EXPECT_EQ(modeOf(byUnzip), 0700);
    for (const fs::path &ours : {byTree, byMember}) {
        EXPECT_EQ(listing(ours), theirs) << ours;
        EXPECT_EQ(modeOf(ours), 0700) << ours;
    }
    EXPECT_EQ(modeOf(dir) & 07000, 0); // "../" did not climb to the folder above
}
