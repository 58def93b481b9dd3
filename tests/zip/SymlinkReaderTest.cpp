// The symbolic-link reader yields the link's target bytes, whole.
#include "zip/SymlinkReader.h"

#include "ZipTestUtil.h"

#include "platform/errors.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace zip;

TEST(SymlinkReaderTest, ReadsTargetSkipsAndEnds)
{
    auto dir = ziptest::freshDir("symlink");
    ASSERT_EQ(::symlink("abc", (dir / "l").c_str()), 0); // dangling on purpose
    SymlinkReader r{platform::FolderItem(dir / "l")};
    // An unopened reader reports its end, but reading or skipping on it throws. The same state
    // returns after Close.
    EXPECT_TRUE(r.Eof());
    EXPECT_THROW(r.Read(1), platform::RuntimeException);
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Read(0), "");
    // A skip beyond the 3 bytes is refused without moving, so the next read still gets the whole
    // target. The fork reader differs: it goes to the end.
    EXPECT_FALSE(r.Skip(4));
    EXPECT_EQ(r.Read(10), "abc");
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.Read(1), "");
    r.Close();
    EXPECT_TRUE(r.Eof());
    EXPECT_THROW(r.Skip(1), platform::RuntimeException);
    ASSERT_TRUE(r.Open());
    EXPECT_TRUE(r.Skip(3));
    EXPECT_TRUE(r.Eof());
}

TEST(SymlinkReaderTest, LongTargetIsReadWhole)
{
    // The target is long enough to need more than a small fixed buffer, yet stays below Linux's
    // path limit of 4096 bytes.
    auto dir = ziptest::freshDir("symlink-long");
    // 3000 bytes: 30 components of 99 characters and a slash.
    std::string target;
    for (int i = 0; i < 30; ++i)
        target += std::string(99, static_cast<char>('a' + i % 26)) + "/";
    ASSERT_EQ(target.size(), 3000u);
    ASSERT_EQ(::symlink(target.c_str(), (dir / "long").c_str()), 0);
    SymlinkReader r{platform::FolderItem(dir / "long")};
    ASSERT_TRUE(r.Open());
    std::string got;
    // Three pieces of 1000 bytes are followed by an empty one, which ends the loop.
    for (std::string piece; !(piece = r.Read(1000)).empty();)
        got += piece;
    EXPECT_EQ(got, target);
}

TEST(SymlinkReaderTest, NonLinksFailWithLatchedError)
{
    auto dir = ziptest::freshDir("symlink-bad");
    ziptest::writeFile(dir / "regular", "x");
    // Three different causes, a file that is no link, a missing item and an empty path, lead to
    // the same code and text.
    for (auto p : {dir / "regular", dir / "missing", std::filesystem::path()}) {
        SymlinkReader r{platform::FolderItem(p)};
        EXPECT_FALSE(r.Open()) << p;
        EXPECT_TRUE(r.HadError());
        int64_t code = 0;
        std::string text;
        r.GetErrorDescription(code, text);
        EXPECT_EQ(code, -1);
        EXPECT_EQ(text, "open or read error");
        r.ClearError();
        EXPECT_FALSE(r.HadError());
    }
}
