// Resource-fork streams over the default store (no forks) and over the test
// stores of extended attributes and AppleDouble companions.
#include "zip/AppleDouble.h"
#include "zip/ForkStore.h"
#include "zip/RsrcForkReader.h"
#include "zip/RsrcForkWriter.h"

#include "ZipTestUtil.h"

#include "platform/errors.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

using namespace zip;

namespace {

// Sets a store for one test and restores the default afterwards.
struct StoreScope
{
    // The setting is global, so the store must be in place before a stream opens. Scopes don't
    // nest: the destructor goes back to the default, not to the store that was set before.
    explicit StoreScope(std::shared_ptr<ForkStore> s) { ForkStore::SetCurrent(std::move(s)); }
    ~StoreScope() { ForkStore::SetCurrent(nullptr); }
};

// A store whose reads deliver one byte less than asked, as a failing disk
// might, and whose position calls can be made to fail.
class ShortReadStore : public AppleDoubleForkStore
{
  public:
    // A request for 10 bytes is passed on as 9. A request for a single byte goes through
    // unchanged, because one less would ask for nothing.
    int16_t ReadFork(int16_t refnum, size_t count, uint8_t *buffer, size_t &actual) override
    {
        int16_t rc =
            AppleDoubleForkStore::ReadFork(refnum, count > 1 ? count - 1 : count, buffer, actual);
        // The end-of-fork code is hidden as well, so that the shortfall in actual is the one sign
        // left to the reader that something went wrong.
        return rc == eofErr ? noErr : rc;
    }
};

// Probes the file system by really setting an attribute on a scratch file, since support depends
// on where the test directory lies. The file itself stays behind, without the attribute.
bool xattrsWork(const std::filesystem::path &p)
{
    ziptest::writeFile(p, "x");
    bool ok = ::setxattr(p.c_str(), "user.saldivo.probe", "1", 1, 0) == 0;
    ::removexattr(p.c_str(), "user.saldivo.probe");
    return ok;
}

// The names also serve as file names and failure labels. The text "xattr" is compared in the
// round-trip test to decide whether to probe first, so both places must change together.
std::vector<std::pair<std::string, std::shared_ptr<ForkStore>>> testStores()
{
    return {{"xattr", std::make_shared<XattrForkStore>()},
            {"appledouble", std::make_shared<AppleDoubleForkStore>()}};
}

} // namespace

TEST(RsrcForkTest, DefaultStoreHasNoForksAndReportsNoError)
{
    auto dir = ziptest::freshDir("fork-default");
    ziptest::writeFile(dir / "f", "data");
    RsrcForkReader r{platform::FolderItem(dir / "f")};
    EXPECT_FALSE(r.Open());
    EXPECT_FALSE(r.HadError());
    EXPECT_TRUE(r.Eof());
    // Both variables start with values that differ from the expected ones, which proves that the
    // call overwrites them even when there is no error to report.
    int64_t code = 1;
    std::string text = "x";
    r.GetErrorDescription(code, text);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "");
    // A failed Open leaves the reader closed, and reading a closed stream counts as misuse: it
    // throws instead of returning an empty string.
    EXPECT_THROW(r.Read(1), platform::RuntimeException);

    RsrcForkWriter w{platform::FolderItem(dir / "f")};
    EXPECT_FALSE(w.Open());
    w.GetErrorDescription(code, text);
    EXPECT_EQ(code, 0);
    EXPECT_THROW(w.Write("a"), platform::RuntimeException);
    EXPECT_THROW(w.Flush(), platform::RuntimeException);
    // Close is the exception among the calls on an unopened writer: it succeeds, so cleanup code
    // may call it without knowing how Open ended.
    EXPECT_TRUE(w.Close());
}

TEST(RsrcForkTest, WriteThenReadBackThroughEachTestStore)
{
    auto dir = ziptest::freshDir("fork-stores");
    for (auto &[name, store] : testStores()) {
        if (name == "xattr" && !xattrsWork(dir / "probe")) {
            // Missing attribute support is recorded as a failure and not skipped silently, while
            // the loop still goes on to the other store.
            ADD_FAILURE() << "user extended attributes unavailable in " << dir;
            continue;
        }
        // Declared ahead of the streams in this iteration, so it is destroyed after them and they
        // see the same store for their whole life.
        StoreScope scope(store);
        auto file = dir / (name + ".dat");
        ziptest::writeFile(file, "data fork");
        {
            RsrcForkWriter w{platform::FolderItem(file)};
            ASSERT_TRUE(w.Open()) << name;
            w.PreAllocate(1 << 20); // no effect on a fork
            // The fork ends up as 4 bytes, 2 skipped zero bytes and 3 more, 9 in total. The reads
            // below take 3, skip 1 and then get the remaining 5, although 100 are asked for.
            EXPECT_TRUE(w.Write("RSRC"));
            EXPECT_TRUE(w.Skip(2));
            EXPECT_TRUE(w.Write("end"));
            EXPECT_TRUE(w.Flush());
            EXPECT_TRUE(w.Close()) << name;
        }
        RsrcForkReader r{platform::FolderItem(file)};
        ASSERT_TRUE(r.Open()) << name;
        EXPECT_EQ(r.Read(3), "RSR");
        EXPECT_TRUE(r.Skip(1));
        // The length 5 is given explicitly because the text begins with zero bytes, at which a
        // plain literal would end.
        EXPECT_EQ(r.Read(100), std::string("\0\0end", 5)) << name;
        EXPECT_TRUE(r.Eof());
        EXPECT_EQ(r.Read(1), "");
        EXPECT_FALSE(r.HadError());
        r.Close();
        ASSERT_TRUE(r.Open()); // again from the start
        // Skipping past the end returns false and leaves the reader at the end, but is not latched
        // as an error.
        EXPECT_FALSE(r.Skip(100));
        EXPECT_FALSE(r.HadError());
        EXPECT_TRUE(r.Eof());
        EXPECT_EQ(ziptest::readFile(file), "data fork") << "data fork untouched";

        // Opening a writer empties the fork before the first write.
        RsrcForkWriter again{platform::FolderItem(file)};
        ASSERT_TRUE(again.Open());
        EXPECT_TRUE(again.Close());
        RsrcForkReader emptied{platform::FolderItem(file)};
        // An emptied fork can still be opened and is at its end at once. That differs from the
        // default store, where Open itself returns false.
        ASSERT_TRUE(emptied.Open());
        EXPECT_TRUE(emptied.Eof());
        EXPECT_EQ(emptied.Read(10), "");
        EXPECT_TRUE(emptied.Skip(0));
        EXPECT_FALSE(emptied.HadError());
    }
}

TEST(RsrcForkTest, StoresKeepTheirFormats)
{
    auto dir = ziptest::freshDir("fork-formats");
    auto file = dir / "doc.txt";
    ziptest::writeFile(file, "x");
    {
        StoreScope scope(std::make_shared<AppleDoubleForkStore>());
        RsrcForkWriter w{platform::FolderItem(file)};
        ASSERT_TRUE(w.Open());
        w.Write("fork bytes");
        ASSERT_TRUE(w.Close());
        // The Finder info goes into the companion that already holds the fork, so the store has to
        // keep the fork bytes while rewriting it. Eight bytes are given; the parsed field is
        // padded to 32.
        ASSERT_TRUE(ForkStore::Current()->SetFinderInfo(file.string(), "TEXTttxt"));
    }
    // The companion is read as a plain file, past the store, so that the format on disk is checked
    // and not just the store's agreement with itself.
    auto parsed = AppleDouble::Parse(ziptest::readFile(dir / "._doc.txt"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->resourceFork, "fork bytes");
    EXPECT_EQ(parsed->finderInfo.substr(0, 8), "TEXTttxt");
    EXPECT_EQ(parsed->finderInfo.size(), 32u);

    if (xattrsWork(dir / "probe")) {
        StoreScope scope(std::make_shared<XattrForkStore>());
        RsrcForkWriter w{platform::FolderItem(file)};
        ASSERT_TRUE(w.Open());
        w.Write("attr fork");
        ASSERT_TRUE(w.Close());
        char buf[64];
        ssize_t n = ::getxattr(file.c_str(), XattrForkStore::kResourceForkAttr, buf, sizeof buf);
        // The attribute holds the bare fork bytes without any header or terminator, so the size is
        // exactly the 9 characters of "attr fork".
        ASSERT_EQ(n, 9);
        EXPECT_EQ(std::string(buf, 9), "attr fork");
    }
}

TEST(RsrcForkTest, ShortReadLatchesMinusOneUntilCleared)
{
    auto dir = ziptest::freshDir("fork-short");
    auto file = dir / "f";
    ziptest::writeFile(file, "x");
    // The companion is built by hand, with blank Finder info and a fork of ten bytes, so no writer
    // is involved.
    ziptest::writeFile(dir / "._f", AppleDouble::Build({std::string(32, '\0'), "0123456789"}));
    StoreScope scope(std::make_shared<ShortReadStore>());
    RsrcForkReader r{platform::FolderItem(file)};
    ASSERT_TRUE(r.Open());
    // The store delivers 3 of the 4 bytes without an error code. The reader drops the partial
    // piece and latches the error.
    EXPECT_EQ(r.Read(4), "");
    EXPECT_TRUE(r.HadError());
    int64_t code = 0;
    std::string text;
    r.GetErrorDescription(code, text);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(text, "open or read error (-1)");
    EXPECT_EQ(r.Read(1), ""); // latched: no more reading
    EXPECT_FALSE(r.Skip(1));
    r.Close();
    EXPECT_TRUE(r.HadError()); // survives Close
    // Close does not reset the error, so a caller can still ask for it after closing; ClearError
    // is what brings code and text back to their empty state.
    r.ClearError();
    r.GetErrorDescription(code, text);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "");
}

TEST(RsrcForkTest, MissingFileAndCorruptCompanionAreStoreErrors)
{
    auto dir = ziptest::freshDir("fork-errors");
    StoreScope scope(std::make_shared<AppleDoubleForkStore>());
    RsrcForkReader missing{platform::FolderItem(dir / "nope")};
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.HadError()); // no reference for a missing item

    ziptest::writeFile(dir / "f", "x");
    // A companion that exists but can't be parsed is an error, unlike a missing item, which merely
    // has no fork to open.
    ziptest::writeFile(dir / "._f", "not an AppleDouble file at all");
    RsrcForkReader corrupt{platform::FolderItem(dir / "f")};
    EXPECT_FALSE(corrupt.Open());
    int64_t code = 0;
    std::string text;
    corrupt.GetErrorDescription(code, text);
    EXPECT_EQ(code, ForkStore::ioErr);
    EXPECT_EQ(text, "open or read error (-36)");
    RsrcForkWriter w{platform::FolderItem(dir / "f")};
    EXPECT_FALSE(w.Open());
    w.GetErrorDescription(code, text);
    // The writer's text carries no number, whereas the reader's includes the code.
    EXPECT_EQ(text, "open or write error");
}

TEST(AppleDoubleTest, ParseRejectsTruncatedAndForeignData)
{
    AppleDouble::Contents c{std::string(32, 'F'), "resource"};
    std::string built = AppleDouble::Build(c);
    auto back = AppleDouble::Parse(built);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
    // One missing byte is enough for rejection, so a cut-off companion is not taken for one with a
    // shorter fork.
    EXPECT_FALSE(AppleDouble::Parse(built.substr(0, built.size() - 1)));
    EXPECT_FALSE(AppleDouble::Parse(built.substr(0, 20)));
    std::string wrongMagic = built;
    // Index 3 is the last of the four magic bytes, so the rest of the header remains valid and the
    // magic alone causes the rejection.
    wrongMagic[3] = 0x00;
    EXPECT_FALSE(AppleDouble::Parse(wrongMagic));
    EXPECT_EQ(AppleDouble::CompanionName("a b.txt"), "._a b.txt");
}
