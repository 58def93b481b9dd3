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
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it)
        v.push_back(it->path().lexically_relative(dir).string());
    std::sort(v.begin(), v.end());
    return v;
}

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
    writeFile(src / "docs" / "deep" / "deeper" / "data.bin", std::string(70000, '\x07') + "end");
    writeFile(src / "run.sh", "#!/bin/sh\necho hi\n");
    writeFile(src / "docs" / "notes.txt", "");
    ::chmod((src / "run.sh").c_str(), 0755);
    ::chmod((src / "readme.txt").c_str(), 0644);
    ::chmod((src / "docs" / "notes.txt").c_str(), 0600);
    ::symlink("readme.txt", (src / "link-to-file").c_str());
    ::symlink("docs/deep", (src / "link-to-dir").c_str());
    ::symlink("nowhere/missing", (src / "dangling").c_str());
    ASSERT_EQ(runCommand("cd '" + (dir / "src").string() + "' && zip -q -r -y '" +
                         (dir / "t.zip").string() + "' tree"),
              0);
    ASSERT_EQ(runCommand("unzip -q '" + (dir / "t.zip").string() + "' -d '" +
                         (dir / "by-unzip").string() + "'"),
              0);
    std::string error;
    ASSERT_TRUE(extractAll(dir / "t.zip", dir / "by-us", error)) << error;
    EXPECT_EQ(runCommand("diff -r --no-dereference '" + (dir / "by-unzip").string() + "' '" +
                         (dir / "by-us").string() + "'"),
              0);
    std::string theirs = listing(dir / "by-unzip");
    EXPECT_EQ(listing(dir / "by-us"), theirs);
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
    h.SetLittleEndian(false);
    std::string macName = "../../x";
    h.SetByte(1, static_cast<uint8_t>(macName.size()));
    h.SetStringValue(2, macName);
    h.SetUInt32Value(83, 4);
    h.SetUInt16Value(124, clsCRC16::CCITT(h, 0, 124));
    std::string mb = h.ToString() + "DATA";
    mb.resize(256, '\0');
    writeFile(dir / "mb.bin", mb);
    std::string d = dir.string();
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
    EXPECT_EQ(top, (std::vector<std::string>{"dest", "dest2", "evil.zip", "mb.bin", "outside"}));
    auto inDest = allBelow(dest);
    for (const char *expected : {"evil1", "abs", "fine", "link", "up"})
        EXPECT_NE(std::find(inDest.begin(), inDest.end(), expected), inDest.end())
            << expected << " in " << ::testing::PrintToString(inDest);
    EXPECT_EQ(std::find(inDest.begin(), inDest.end(), "link/x.txt"), inDest.end());
    // The Mac name may only rename within the folder, "/" kept out.
    EXPECT_TRUE(fs::exists(fs::symlink_status(dest / "..:..:x")));
    EXPECT_EQ(readFile(dest / "..:..:x"), "DATA");
}
