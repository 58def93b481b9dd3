// AppleDouble companions in real archives: pairing beside the file and under
// "__MACOSX/", the header they supply, and their resource fork reaching the
// destination through a fork store (or failing cleanly without one).
#include "zip/AppleDouble.h"
#include "zip/ForkStore.h"
#include "zip/RsrcForkReader.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include "ZipTestUtil.h"

#include <gtest/gtest.h>

using namespace zip;
using namespace ziptest;
namespace fs = std::filesystem;

namespace {

// Makes a fork store current for as long as the object lives. The destructor also runs when a
// failed ASSERT returns early, so the store can't leak into later tests. It sets the current store
// to null and does not bring back an earlier one, so scopes must not be nested.
struct StoreScope
{
    explicit StoreScope(std::shared_ptr<ForkStore> s) { ForkStore::SetCurrent(std::move(s)); }
    ~StoreScope() { ForkStore::SetCurrent(nullptr); }
};

// Entry numbers start at 1, so the loop runs up to and including EntryCount().
std::vector<std::string> rawPaths(ZipArchive &zar)
{
    std::vector<std::string> v;
    for (int64_t i = 1; i <= zar.EntryCount(); ++i)
        v.push_back(zar.Entry(i)->RawPath());
    return v;
}

} // namespace

TEST(ZipAppleDoubleTest, PairingTable)
{
    auto dir = freshDir("appledouble-pairing");
    AppleDouble::Contents c;
    // Finder info is a fixed block of 32 bytes. The file type and the creator take the first
    // eight, here "TEXT" and "ttxt", and the rest stay zero.
    c.finderInfo = std::string(32, '\0');
    c.finderInfo.replace(0, 8, "TEXTttxt");
    c.resourceFork = "the resource fork";
    writeFile(dir / "ad.bin", AppleDouble::Build(c));
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, std::string>> members; // name, "AD" or data
        // Members still listed after Open. A companion that found its file is gone from the list,
        // while an orphan stays as an ordinary member.
        std::vector<std::string> remaining;
        // Left empty when no file has a companion; the loop then skips the header and data checks.
        std::string dataMember;
        bool paired;
    };
    const Case cases[] = {
        {"beside", {{"doc.txt", "body"}, {"._doc.txt", "AD"}}, {"doc.txt"}, "doc.txt", true},
        {"under __MACOSX",
         {{"dir/doc.txt", "body"},
          {"__MACOSX/", ""},
          {"__MACOSX/dir/", ""},
          {"__MACOSX/dir/._doc.txt", "AD"}},
         {"dir/doc.txt"},
         "dir/doc.txt",
         true},
        {"orphan", {{"._orphan", "AD"}}, {"._orphan"}, "", false},
    };
    for (const auto &cs : cases) {
        auto zipPath = dir / (std::string(cs.name) + ".zip");
        std::string script = "import zipfile\nad=open('" + (dir / "ad.bin").string() +
                             "','rb').read()\nz=zipfile.ZipFile('" + zipPath.string() + "','w')\n";
        // "AD" is a marker, not data: it selects the bytes the script has read from ad.bin.
        // Passing them through a file avoids escaping binary data inside the Python source.
        for (const auto &[n, data] : cs.members)
            script += "z.writestr('" + n + "'," + (data == "AD" ? "ad" : "b'" + data + "'") + ")\n";
        script += "z.close()\n";
        ASSERT_EQ(runPython(script), 0) << cs.name;
        ZipArchive zar;
        platform::FolderItem f(zipPath);
        ASSERT_TRUE(zar.Open(&f, false)) << zar.ErrorMessage();
        // In the "__MACOSX" case four members are written and one remains, so the two folder
        // members must vanish along with the companion.
        EXPECT_EQ(rawPaths(zar), cs.remaining) << cs.name;
        EXPECT_EQ(zar.UsesAppleDittoFormat(), cs.paired) << cs.name;
        if (cs.dataMember.empty())
            continue;
        auto e = zar.Entry(zar.EntryIdxByRawPath(cs.dataMember));
        MemoryBlock header;
        ASSERT_TRUE(e->GetMacBinaryHeader(header)) << cs.name << ": " << e->ErrorMessage();
        // In a MacBinary header the type is at offset 65 and the creator at 69, so these eight
        // bytes are the start of the Finder info above.
        EXPECT_EQ(header.StringValue(65, 8), "TEXTttxt") << cs.name;
        EXPECT_EQ(e->Extract(true).ToString(), "body") << cs.name;
    }
}

TEST(ZipAppleDoubleTest, ForkReachesTheDestinationOnlyThroughAStore)
{
    auto dir = freshDir("appledouble-fork");
    writeFile(dir / "ad.bin", AppleDouble::Build({std::string(32, '\0'), "fork bytes"}));
    ASSERT_EQ(runPython("import zipfile\nz=zipfile.ZipFile('" + (dir / "t.zip").string() +
                        "','w')\nz.writestr('doc.txt','body')\nz.write('" +
                        (dir / "ad.bin").string() + "','._doc.txt')\nz.close()\n"),
              0);
    ZipArchive zar;
    platform::FolderItem f(dir / "t.zip");
    ASSERT_TRUE(zar.Open(&f, false));
    // The companion was paired during Open, so entry 1 is doc.txt with the fork attached. The same
    // entry is extracted three times below.
    auto e = zar.Entry(1);
    platform::FolderItem out(dir / "out.txt");
    // This system's volumes have no forks: the fork cannot be written.
    EXPECT_FALSE(e->Extract(&out));
    EXPECT_EQ(e->ErrorMessage(), "Mac meta data is damaged: Opening destination rsrc fork failed");
    // The failed fork also costs the data file: nothing may be left at the destination.
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
    EXPECT_TRUE(e->Extract(&out, true, true, false, true)); // ignoreBadMacData
    EXPECT_EQ(readFile(dir / "out.txt"), "body");

    // Installed only now because the checks above need the state without a store.
    StoreScope scope(std::make_shared<AppleDoubleForkStore>());
    platform::FolderItem out2(dir / "out2.txt");
    ASSERT_TRUE(e->Extract(&out2)) << e->ErrorMessage();
    RsrcForkReader r(out2);
    ASSERT_TRUE(r.Open());
    // Asking for 100 bytes returns just the 10 that the fork holds.
    EXPECT_EQ(r.Read(100), "fork bytes");
}
