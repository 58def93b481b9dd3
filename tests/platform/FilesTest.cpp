#include "platform/files.h"
#include "platform/PrivateTempFolder.h"
#include "platform/errors.h"
#include "platform/xlsx.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {
fs::path freshDir(const char *name)
{
    fs::path d = testsupport::home() / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
} // namespace

TEST(Files, SpecialFoldersFollowTheRedirectedHome)
{
    EXPECT_EQ(SpecialFolder::Home().Path(), testsupport::home());
    EXPECT_EQ(SpecialFolder::ApplicationData().Path(), testsupport::home() / ".local/share");
    EXPECT_EQ(SpecialFolder::Documents().Path(), testsupport::home() / "Documents");
}

TEST(Files, FolderItemBasics)
{
    fs::path d = freshDir("items");
    FolderItem f(d / "sub" / "x.txt");
    EXPECT_FALSE(f.Exists());
    EXPECT_TRUE(f.Parent().CreateFolder());
    WriteFileBytes(f.Path(), "hello");
    EXPECT_TRUE(f.Exists());
    EXPECT_FALSE(f.IsFolder());
    EXPECT_EQ(f.Name(), "x.txt");
    EXPECT_EQ(f.Length(), 5);
    EXPECT_EQ(FolderItem(d).Child("sub").Child("x.txt"), f);
    FolderItem copy(d / "copy.txt");
    EXPECT_TRUE(f.CopyFileTo(copy));
    EXPECT_EQ(ReadFileBytes(copy.Path()), "hello");
    EXPECT_TRUE(f.Delete());
    EXPECT_FALSE(f.Exists());
    EXPECT_EQ(ReadFileHead(copy.Path(), 3), "hel");
}

TEST(Files, AtomicReplaceKeepsTheOldFileWhenWritingFails)
{
    fs::path d = freshDir("atomic");
    fs::path target = d / "out.txt";
    WriteFileBytes(target, "old content");
    {
        AtomicFile f(target);
        f.Stream().Write("half of the new");
        // Dropped without Commit, as after a failure or a cancel.
    }
    EXPECT_EQ(ReadFileBytes(target), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 1)
        << "temporary file left behind";

    AtomicFile ok(target);
    ok.Stream().Write("new content");
    ok.Commit();
    EXPECT_EQ(ReadFileBytes(target), "new content");
}

// The mode of a file written under a temporary name: a new one as the umask
// says, a replaced one as it was, whichever writer of the layer made it.
TEST(Files, WrittenFilesFollowTheUmaskAndReplacedOnesKeepTheirMode)
{
    struct Case
    {
        mode_t umask;
        int oldMode; // -1: no file yet
        mode_t expected;
    };
    const Case cases[] = {
        {022, -1, 0644},   {077, -1, 0600},   {002, -1, 0664},   {022, 0600, 0600},
        {077, 0600, 0600}, {022, 0640, 0640}, {077, 0644, 0644},
    };
    using Write = std::function<void(const fs::path &)>;
    const std::pair<const char *, Write> writers[] = {
        {"WriteFileBytes", [](const fs::path &p) { WriteFileBytes(p, "bank data"); }},
        {"AtomicFile",
         [](const fs::path &p) {
             AtomicFile f(p);
             f.Stream().Write("bank data");
             f.Commit();
         }},
        {"XlsxWorkbook",
         [](const fs::path &p) {
             XlsxWorkbook book(p);
             book.WriteString(book.AddSheet("Blad1"), 0, 0, "bank data", -1);
             book.Save();
         }},
    };
    const fs::path d = freshDir("modes");
    const mode_t before = ::umask(022);
    int n = 0;
    for (const Case &c : cases) {
        for (const auto &[name, write] : writers) {
            const fs::path target = d / ("out" + std::to_string(n++));
            ::umask(022);
            if (c.oldMode >= 0) {
                WriteFileBytes(target, "old");
                ASSERT_EQ(::chmod(target.c_str(), mode_t(c.oldMode)), 0);
            }
            ::umask(c.umask);
            write(target);
            struct stat st;
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.expected)
                << name << " with umask 0" << std::oct << c.umask << " over "
                << (c.oldMode < 0
                        ? std::string("no file")
                        : "a file of mode 0" + std::to_string(c.oldMode / 64) +
                              std::to_string(c.oldMode / 8 % 8) + std::to_string(c.oldMode % 8));
            EXPECT_NE(ReadFileBytes(target), "old");
        }
    }
    ::umask(before);
}

TEST(Files, FailedWriteIsReported)
{
    // /dev/full accepts open and fails every write with ENOSPC.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP();
    BinaryOutputStream s("/dev/full");
    s.Write(std::string(100, 'x'));
    EXPECT_THROW(s.Close(), IOException);
    EXPECT_THROW(WriteFileBytes("/nonexistent-folder/x", "a"), IOException);
}

// Pieces of every size around the buffer's, in every order: the file holds
// them all in order, whether a piece went through the buffer or past it.
TEST(Files, BinaryOutputKeepsEveryPieceInOrder)
{
    const size_t sizes[] = {0, 1, 3, 65535, 65536, 65537, 131072, 200001, 7, 65536, 1, 65537};
    fs::path d = freshDir("pieces");
    for (size_t start = 0; start < std::size(sizes); ++start) {
        const fs::path p = d / ("p" + std::to_string(start));
        std::string expected;
        {
            BinaryOutputStream s(p);
            for (size_t k = 0; k < std::size(sizes); ++k) {
                const size_t n = sizes[(start + k) % std::size(sizes)];
                std::string piece(n, '\0');
                for (size_t i = 0; i < n; ++i)
                    piece[i] = char('a' + (i + k) % 26);
                s.Write(piece);
                expected += piece;
                EXPECT_EQ(s.Position(), expected.size());
            }
            s.Close();
        }
        EXPECT_TRUE(ReadFileBytes(p) == expected) << "from piece " << start;
    }
}

TEST(Files, TextInputSplitsEveryLineEnd)
{
    fs::path d = freshDir("lines");
    fs::path p = d / "l.txt";
    WriteFileBytes(p, std::string("a\r\nb\rc\n\nd"));
    TextInputStream in(p);
    std::vector<std::string> lines;
    std::string line;
    while (in.ReadLine(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
    EXPECT_TRUE(in.EndOfFile());
    EXPECT_EQ(in.BytesRead(), 9u);
}

TEST(Files, TextInputHandlesCrLfAcrossBufferBoundary)
{
    fs::path d = freshDir("boundary");
    fs::path p = d / "b.txt";
    std::string first(65535, 'x'); // the CR is the last byte of the first read
    WriteFileBytes(p, first + "\r\nnext");
    TextInputStream in(p);
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line.size(), first.size());
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(in.ReadLine(line));
}

// Every way a statement file is read refuses what is not a regular file, and
// at once: a FIFO without a writer must not block the open.
TEST(Files, ReadingRefusesAFifoAFolderAndADeviceAtOnce)
{
    fs::path d = freshDir("special");
    const fs::path fifo = d / "pipe.sta";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<fs::path> paths = {fifo, d, "/dev/zero"};
    const std::vector<std::pair<const char *, std::function<void(const fs::path &)>>> reads = {
        {"InputFile", [](const fs::path &p) { InputFile f(p); }},
        {"ReadFileHead", [](const fs::path &p) { ReadFileHead(p, 5000); }},
        {"ReadFileBytes", [](const fs::path &p) { ReadFileBytes(p); }},
        {"TextInputStream", [](const fs::path &p) { TextInputStream in(p); }},
    };
    for (const auto &p : paths)
        for (const auto &[name, read] : reads) {
            auto done = std::async(std::launch::async, [&, read = read] {
                try {
                    read(p);
                } catch (const IOException &) {
                    return true;
                }
                return false;
            });
            // A plain open would wait for a writer for ever; a refused one
            // takes a millisecond, far inside this bound.
            if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                // Let the blocked open return, so the test fails instead of hanging.
                int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                ADD_FAILURE() << name << " blocked on " << p;
                done.wait();
                ::close(w);
                continue;
            }
            EXPECT_TRUE(done.get()) << name << " read " << p;
        }
    // A regular file still reads as before, also line by line.
    WriteFileBytes(d / "a.sta", "one\ntwo\n");
    TextInputStream in(d / "a.sta");
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "one");
    EXPECT_EQ(InputFile(d / "a.sta").Size(), 8u);
}

// The private folder of a write: 0700 beside the target, a link at the target
// is replaced and not followed, and a rename of the folder's entry by someone
// else sends nothing into what they put in its place.
TEST(Files, ATemporaryFolderIsPrivateAndFollowsNoLink)
{
    const fs::path dir = freshDir("private-temp");
    const fs::path target = dir / "out.txt", victim = dir / "victim.txt";
    WriteFileBytes(victim, "the user's own");

    std::vector<fs::path> made;
    SetTempFolderHook([&](const fs::path &p) { made.push_back(p); });
    fs::create_symlink(victim, target);
    {
        AtomicFile f(target);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].parent_path(), dir);
        EXPECT_TRUE(IsTempName(made[0].filename().string())) << made[0];
        struct stat st;
        ASSERT_EQ(::lstat(made[0].c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        f.Stream().Write("written");
        f.Commit();
    }
    EXPECT_FALSE(fs::is_symlink(target)) << "the link is replaced, not followed";
    EXPECT_EQ(ReadFileBytes(target), "written");
    EXPECT_EQ(ReadFileBytes(victim), "the user's own");
    EXPECT_FALSE(fs::exists(made[0]));

    // Someone renames the folder's entry and puts a folder of their own there.
    made.clear();
    SetTempFolderHook([&](const fs::path &p) {
        made.push_back(p);
        fs::rename(p, p.string() + ".moved");
        fs::create_directory(p);
        std::ofstream(p / "book") << "theirs";
    });
    {
        PrivateTempFolder folder(target);
        SetTempFolderHook({});
        const int fd = folder.Create("book");
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "by name", 7), 7);
        ::close(fd);
        EXPECT_THROW(folder.Create("book"), IOException) << "made once, exclusively";
        // A library that opens the name reaches this folder's file.
        EXPECT_EQ(ReadFileBytes(folder.PathOf("book")), "by name");
        folder.Commit("book");
        folder.Remove();
    }
    EXPECT_EQ(ReadFileBytes(target), "by name");
    EXPECT_EQ(ReadFileBytes(made[0] / "book"), "theirs") << "their folder is left alone";
    EXPECT_FALSE(fs::exists(made[0].string() + ".moved")) << "this folder went under its new name";
    SetTempFolderHook({});
}

TEST(Files, TemporaryNamesAreOnlyThoseTheProgramGives)
{
    for (const char *yes : {"a.xml.tmp-Ab12Cd", "data.sqlite.tmp-000000", "x.tmp-ZZZZZZ"})
        EXPECT_TRUE(IsTempName(yes)) << yes;
    for (const char *no : {"a.tmp-Ab12C", "a.tmp-Ab12Cde", ".tmp-Ab12Cd", "a.tmp-Ab-2Cd",
                           "a.tmp_Ab12Cd", "a.xml", "tmp-Ab12Cd", ""})
        EXPECT_FALSE(IsTempName(no)) << no;
}

// The write-behind thread finds a file made after it started, keeps starting
// its writes while it lives, and stops at once.
TEST(Files, WriteBehindStartsTheWritesOfAFileMadeLater)
{
    const fs::path dir = freshDir("write-behind");
    const fs::path file = dir / "build.sqlite";
    WriteBehind behind(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(behind.Turns(), 0);
    WriteFileBytes(file, std::string(1 << 20, 'x'));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (behind.Turns() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(behind.Turns(), 2);
    behind.Stop();
    const int64_t turns = behind.Turns();
    behind.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(behind.Turns(), turns);
    EXPECT_EQ(ReadFileBytes(file).size(), size_t(1) << 20);
}

// A removal of leftovers that runs while a write has made its folder but not
// yet locked it must not take that folder for one.
TEST(Files, ANewPrivateFolderIsNoLeftoverBeforeItIsLocked)
{
    const fs::path dir = freshDir("leftover-race");
    const fs::path target = dir / "out.txt";
    int removed = -1;
    SetTempFolderMadeHook([&](const fs::path &) { removed = RemoveTempLeftovers(dir); });
    try {
        AtomicFile f(target);
        f.Stream().Write("written");
        f.Commit();
    } catch (const IOException &e) {
        ADD_FAILURE() << e.what();
    }
    SetTempFolderMadeHook({});
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(ReadFileBytes(target), "written");
    // Once nothing is being written there, an unlocked one goes.
    ASSERT_EQ(::mkdir((dir / "out.txt.tmp-AbCdEf").c_str(), 0700), 0);
    EXPECT_EQ(RemoveTempLeftovers(dir), 1);
    EXPECT_FALSE(fs::exists(dir / "out.txt.tmp-AbCdEf"));
}
