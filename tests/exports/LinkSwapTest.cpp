// Every writer of the program in a folder that another user may write. That
// user swaps the temporary entry the writer makes for a link to a folder of
// the exporting user, or for a folder of their own, the moment it is made, or
// puts a link or a file of theirs at the target's name: no write may follow
// the link, go into their folder or take its mode from what they put there.
// And what a killed write left in the folder goes at the next write there,
// while every name that only looks like it stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "analysis/Fendrix.h"
#include "extras/SwapStore.h"
#include "platform/PrivateTempFolder.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform_ui/PngFile.h"
#include "shared/SettingsStore.h"
#include "statements/CAMTMT940.h"
#include "statements/DatabaseTransfer.h"
#include "support/DataFolder.h"
#include "support/WriterTestSupport.h"
#include "writers/ODSwrite.h"

namespace fs = std::filesystem;

namespace {

// The files of a folder by name, with their bytes (links by their target).
std::map<std::string, std::string> contents(const fs::path &dir)
{
    std::map<std::string, std::string> out;
    for (const auto &e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (fs::is_symlink(e.symlink_status()))
            out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            out[name] = platform::ReadFileBytes(e.path());
        else
            out[name] = "<folder>";
    }
    return out;
}

struct Writer
{
    const char *name;
    const char *target; // the file's name in the shared folder
    // Prepares what the writer needs beside the target (before any swap).
    std::function<void(const fs::path &target)> prepare;
    // Writes target; false with why when the writer reports a failure.
    std::function<bool(const fs::path &target, std::string &why)> write;
    // Whether the file holds random bytes (a salt) from its start.
    bool salted = false;
    // Whether a failed write moves the old file aside (the settings, which
    // the start then makes anew).
    bool setsAside = false;
};

class LinkSwap : public writertest::WriterTest
{
  protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        writertest::BuildExportData(dataFile());
        shared_ = folder() / "shared";
        victim_ = folder() / "victim";
        fs::create_directories(shared_);
        fs::create_directories(victim_);
    }
    void TearDown() override
    {
        platform::SetTempFolderHook({});
        WriterTest::TearDown();
    }

    static bool exportJob(const std::string &code, const fs::path &target, std::string &why)
    {
        RunExportJob(code, 1, target);
        why = CAMTMT940::sERROR.Get();
        return CAMTMT940::sERROR.Empty() && fs::exists(target);
    }
    static bool resultBook(bool ods, const fs::path &target, std::string &why)
    {
        ODSwrite writer;
        writer.datasetIN = Fendrix::DSanalyse(1, {}, &why);
        writer.fODSfileOUT = platform::FolderItem(target);
        try {
            if (ods)
                writer.maakODSbestand();
            else
                writer.XLSXcreate();
        } catch (const std::exception &e) {
            why = e.what();
            return false;
        }
        return true;
    }

    std::vector<Writer> writers()
    {
        const fs::path data = dataFile();
        auto none = [](const fs::path &) {};
        auto job = [](const char *code) {
            return [code](const fs::path &t, std::string &why) { return exportJob(code, t, why); };
        };
        return {
            {"camt.053 export", "export.xml", none, job("10")},
            {"OFX export", "export.ofx", none, job("11")},
            {"MT940 export", "export.sta", none, job("20")},
            {"XHTML report", "rapport.htm", none, job("96")},
            {"statement workbook", "mutaties.xlsx", none, job("95")},
            {"result workbook XLSX", "lijst.xlsx", none,
             [](const fs::path &t, std::string &why) { return resultBook(false, t, why); }},
            {"result workbook ODS", "lijst.ods", none,
             [](const fs::path &t, std::string &why) { return resultBook(true, t, why); }},
            {"database export", "export.ZRV", none,
             [data](const fs::path &t, std::string &why) {
                 DatabaseTransfer::Result r = DatabaseTransfer::CopyOut(data, t);
                 why = r.error;
                 return r.Ok();
             }},
            {"swap copy", "LINK01.swap",
             [this](const fs::path &) {
                 swapSettings_.reset();
                 fs::remove(folder() / "swap.sqlite");
                 swapSettings_ = std::make_unique<platform::Database>(folder() / "swap.sqlite");
                 ASSERT_TRUE(swapSettings_->CreateDatabaseFile());
                 ASSERT_TRUE(swapSettings_->Execute(
                     "CREATE TABLE Swap (Code TEXT, IBAN TEXT, LastDT TEXT, Datum TEXT)"));
             },
             [this, data](const fs::path &t, std::string &why) {
                 SwapStore::SaveResult r =
                     SwapStore::Save(swapSettings_.get(), data, t.parent_path(), "link", "/", "x");
                 why = r.error;
                 return r.status == SwapStore::SaveResult::Saved && r.code == "LINK01";
             }},
            {"database import and swap restore", "data.sqlite",
             [data](const fs::path &t) { fs::copy_file(data, t.parent_path() / "chosen.ZRV"); },
             [](const fs::path &t, std::string &why) {
                 DatabaseTransfer::Result r =
                     DatabaseTransfer::ReplaceWith(t.parent_path() / "chosen.ZRV", t);
                 why = r.error;
                 return r.Ok();
             }},
            {"chart picture", "grafiek.png", none,
             [](const fs::path &t, std::string &why) {
                 platform::Picture picture(40, 30);
                 return platform::SavePicturePng(picture, t.string(), why);
             }},
            {"settings conversion", "main.sqlite",
             [](const fs::path &t) {
                 platform::Database old(t, SettingsStore::DefaultKey());
                 ASSERT_TRUE(old.CreateDatabaseFile());
                 ASSERT_TRUE(old.Execute("CREATE TABLE Algemeen (Tag TEXT,Info TEXT);"
                                         "INSERT INTO Algemeen VALUES ('Taal', 'EN')"));
             },
             [](const fs::path &t, std::string &why) {
                 SettingsStore::OpenResult r =
                     SettingsStore::EnsureSettingsDatabase(t, SettingsStore::DefaultRawKey());
                 SettingsStore::ResetConnection();
                 why = r.status == SettingsStore::OpenResult::MovedAside
                           ? SettingsStore::MovedAsideMessage(r)
                           : r.error;
                 return r.status == SettingsStore::OpenResult::Converted;
             },
             true, true},
        };
    }

    fs::path shared_, victim_;
    std::unique_ptr<platform::Database> swapSettings_;
};

} // namespace

TEST_F(LinkSwap, NoWriterFollowsALinkItDidNotMake)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        fs::remove_all(shared_);
        fs::remove_all(victim_);
        fs::create_directories(shared_);
        fs::create_directories(victim_);
        const fs::path target = shared_ / w.target;

        // Unhindered, the writer leaves its file and nothing else of its own.
        w.prepare(target);
        const std::map<std::string, std::string> before = contents(shared_);
        std::string why;
        ASSERT_TRUE(w.write(target, why)) << why;
        ASSERT_TRUE(fs::is_regular_file(target));
        const std::string plain = platform::ReadFileBytes(target);
        std::vector<std::string> strays;
        for (const auto &[name, bytes] : contents(shared_))
            if (name != w.target && !before.count(name))
                strays.push_back(name);
        EXPECT_EQ(strays, std::vector<std::string>{}) << "no temporary file is left";

        // The other user's files of the names the writer may use, in a
        // folder of the exporting user's.
        fs::remove_all(shared_);
        fs::create_directories(shared_);
        w.prepare(target);
        for (const char *name : {w.target, "workbook.xlsx", "package.ods", "converted.sqlite",
                                 "file", "data.sqlite-journal"})
            platform::WriteFileBytes(victim_ / name, std::string("the user's own ") + name);
        const std::map<std::string, std::string> victimBefore = contents(victim_);

        std::vector<fs::path> swapped;
        platform::SetTempFolderHook([&](const fs::path &made) {
            // What the other user can do in the shared folder: move the
            // entry away and put a link of the same name in its place.
            fs::rename(made, made.string() + ".moved");
            if (fs::is_directory(made.string() + ".moved"))
                fs::create_directory_symlink(victim_, made);
            else
                fs::create_symlink(victim_ / w.target, made);
            swapped.push_back(made);
        });
        why.clear();
        const bool wrote = w.write(target, why);
        platform::SetTempFolderHook({});

        EXPECT_FALSE(swapped.empty()) << "the writer's temporary entry is made by the one helper";
        EXPECT_EQ(contents(victim_), victimBefore) << "the linked files stay as they were";
        if (wrote) {
            EXPECT_FALSE(fs::is_symlink(target));
            if (w.salted) {
                platform::Database db(target, SettingsStore::DefaultRawKey());
                EXPECT_TRUE(db.Connect()) << "the converted settings";
            }
            ASSERT_TRUE(fs::is_regular_file(target));
            const std::string own = platform::ReadFileBytes(target);
            if (!w.salted) {
                EXPECT_EQ(own.substr(0, 16), plain.substr(0, 16)) << "the writer's own file";
            }
            EXPECT_GE(own.size(), plain.size() / 2);
        }
        for (const fs::path &link : swapped) {
            EXPECT_TRUE(fs::is_symlink(link)) << "the other user's link is theirs";
            fs::remove(link);
            EXPECT_FALSE(fs::exists(link.string() + ".moved"))
                << "the writer's folder went, under whatever name it was given";
        }
        std::cout << "[ link swap ] " << w.name << ": "
                  << (wrote ? "wrote its own file" : "failed (" + why + ")")
                  << ", the linked files unchanged\n";
    }
}

namespace {

// A user id that no account on the machine has: "another user" of the folder.
constexpr uid_t kOtherUser = 12345;

std::string octal(mode_t mode)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%o", unsigned(mode));
    return buf;
}

mode_t modeOf(const fs::path &p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What is at a name, for comparing before and after: its kind and bytes.
std::string stateOf(const fs::path &p);

// Writes a fixture by hand: a write of the program's own would already
// remove the leftovers that it is to find.
void put(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// Every name under p with its kind and bytes, one a line, links not followed.
std::string tree(const fs::path &p, const std::string &prefix = "")
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(p, ec)))
        return stateOf(p);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(p))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string &n : names) {
        const fs::path c = p / n;
        if (fs::is_directory(fs::symlink_status(c, ec)))
            out += prefix + n + "/\n" + tree(c, prefix + n + "/");
        else
            out += prefix + n + ": " + stateOf(c) + "\n";
    }
    return out;
}

std::string stateOf(const fs::path &p)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (!fs::exists(st))
        return "<none>";
    if (fs::is_symlink(st))
        return "-> " + fs::read_symlink(p).string();
    if (fs::is_regular_file(st))
        return platform::ReadFileBytes(p);
    return "<folder>";
}

// A message with the test's folder left out.
std::string shortened(std::string why)
{
    for (size_t at; (at = why.find('/')) != std::string::npos;) {
        size_t end = why.find_first_of(" :)", at);
        why.replace(at, end == std::string::npos ? std::string::npos : end - at, "…");
    }
    return why.substr(0, 120);
}

} // namespace

// The other user renames the writer's new private folder away between its
// mkdtemp and its open and puts a folder at its name that is not the
// exporting user's private one: every writer fails with a message and leaves
// nothing in that folder.
TEST_F(LinkSwap, AFolderPutInPlaceOfThePrivateOneIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of another user are made with chown, as root";
    struct Swap
    {
        const char *what;
        uid_t owner;
        mode_t mode;
    };
    const Swap swaps[] = {
        {"another user's 0777 folder", kOtherUser, 0777},
        {"another user's 0700 folder", kOtherUser, 0700},
        {"a folder of the user's own open to others (0777)", ::geteuid(), 0777},
    };
    for (const Writer &w : writers()) {
        for (const Swap &s : swaps) {
            SCOPED_TRACE(std::string(w.name) + " / " + s.what);
            fs::remove_all(shared_);
            fs::create_directories(shared_);
            const fs::path target = shared_ / w.target;
            w.prepare(target);
            const std::string targetBefore = stateOf(target);

            std::vector<fs::path> swapped;
            platform::SetTempFolderMadeHook([&](const fs::path &made) {
                fs::rename(made, made.string() + ".moved");
                fs::create_directory(made);
                ASSERT_EQ(::chown(made.c_str(), s.owner, ::getegid()), 0);
                ASSERT_EQ(::chmod(made.c_str(), s.mode), 0);
                swapped.push_back(made);
            });
            std::string why;
            const bool wrote = w.write(target, why);
            platform::SetTempFolderMadeHook({});

            ASSERT_FALSE(swapped.empty()) << "the writer's folder is made by the one helper";
            EXPECT_FALSE(wrote) << "the write must fail";
            EXPECT_FALSE(why.empty()) << "with a message";
            bool gone = false, used = false;
            for (const fs::path &theirs : swapped) {
                if (!fs::is_directory(fs::symlink_status(theirs))) {
                    gone = true;
                    ADD_FAILURE() << "the writer worked in " << theirs << " and removed it";
                    continue;
                }
                used = used || !fs::is_empty(theirs);
                EXPECT_TRUE(fs::is_empty(theirs)) << "nothing went into " << theirs;
            }
            if (w.setsAside) {
                std::vector<std::string> aside;
                for (const auto &e : fs::directory_iterator(shared_))
                    if (e.path().filename().string().rfind(std::string(w.target) + ".unreadable-",
                                                           0) == 0)
                        aside.push_back(stateOf(e.path()));
                EXPECT_EQ(aside, std::vector<std::string>{targetBefore}) << "the old file is kept";
            } else {
                EXPECT_EQ(stateOf(target), targetBefore) << "the target stays as it was";
            }
            std::cout << "[ folder swap ] " << w.name << ", " << s.what << ": "
                      << (wrote ? "reported success" : "failed (" + shortened(why) + ")")
                      << (gone   ? ", worked in their folder and removed it"
                          : used ? ", left files in their folder"
                                 : ", their folder empty")
                      << "\n";
        }
    }
}

// The mode of what a writer leaves at the target comes only from a regular
// file of the user's own that it replaces (without setuid, setgid or sticky
// bits); a link at the name or another user's file chooses nothing, and the
// new file gets the umask's mode.
TEST_F(LinkSwap, TheModeComesOnlyFromTheUsersOwnFileAtTheTarget)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file is made with chown, as root";
    struct Stand
    {
        const char *what;
        enum Kind { Link, Own } kind;
        mode_t mode;
        uid_t owner;
        mode_t umask;
        mode_t expected;
    };
    const Stand stands[] = {
        {"a link to a 0666 file", Stand::Link, 0666, ::geteuid(), 077, 0600},
        {"a link to a 04755 file", Stand::Link, 04755, ::geteuid(), 077, 0600},
        {"another user's 04777 file", Stand::Own, 04777, kOtherUser, 077, 0600},
        {"the user's own 0600 file", Stand::Own, 0600, ::geteuid(), 022, 0600},
        {"the user's own 06750 file", Stand::Own, 06750, ::geteuid(), 022, 0750},
    };
    const mode_t umaskBefore = ::umask(022);
    int n = 0;
    for (const Writer &w : writers()) {
        for (const Stand &s : stands) {
            SCOPED_TRACE(std::string(w.name) + " over " + s.what);
            fs::remove_all(shared_);
            fs::remove_all(victim_);
            fs::create_directories(shared_);
            fs::create_directories(victim_);
            const fs::path target = shared_ / w.target;
            ::umask(022);
            w.prepare(target);
            // What stands at the name: what the writer needs there (the old
            // settings), else a file of bytes; linked from elsewhere or not.
            if (!fs::exists(target))
                platform::WriteFileBytes(target, "what stood there");
            fs::path file = target;
            if (s.kind == Stand::Link) {
                file = victim_ / ("linked" + std::to_string(n++));
                fs::rename(target, file);
                fs::create_symlink(file, target);
            }
            ASSERT_EQ(::chown(file.c_str(), s.owner, ::getegid()), 0);
            ASSERT_EQ(::chmod(file.c_str(), s.mode), 0);
            const std::string linkedBefore = stateOf(file);

            ::umask(s.umask);
            std::string why;
            const bool wrote = w.write(target, why);
            ::umask(022);

            ASSERT_TRUE(wrote) << why;
            ASSERT_FALSE(fs::is_symlink(target)) << "a link at the name is replaced";
            ASSERT_TRUE(fs::is_regular_file(target));
            const mode_t got = modeOf(target);
            EXPECT_EQ(octal(got), octal(s.expected));
            if (s.kind == Stand::Link) {
                EXPECT_EQ(stateOf(file), linkedBefore) << "the linked file stays as it was";
            }
            std::cout << "[ mode ] " << w.name << " over " << s.what << ", umask " << octal(s.umask)
                      << ": " << octal(got) << "\n";
        }
    }
    ::umask(umaskBefore);
}

// What a killed write left beside the target folder's files goes at the next
// write there; every look-alike stays whole, and so does the folder of a
// write still running, in this process or another.
TEST_F(LinkSwap, TheNextWriteRemovesWhatAKilledWriteLeftAndNothingElse)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's folder is made with chown, as root";
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        fs::remove_all(shared_);
        fs::remove_all(victim_);
        fs::create_directories(shared_);
        fs::create_directories(victim_);
        const fs::path target = shared_ / w.target;
        w.prepare(target);

        // A write that is running in another process, until the pipe closes.
        int ready[2], hold[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(hold), 0);
        const pid_t running = ::fork();
        if (running == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            platform::AtomicFile file(shared_ / "running.ofx");
            file.Stream().Write("being written");
            file.Stream().Flush();
            (void)!::write(ready[1], "1", 1);
            char c;
            (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        // And one running in this process.
        auto held = std::make_unique<platform::PrivateTempFolder>(shared_ / "held.ods");
        ::close(held->Create("package.ods"));

        // A write killed half-way, in a process of its own.
        const pid_t killed = ::fork();
        if (killed == 0) {
            platform::AtomicFile half(shared_ / "killed.sta");
            half.Stream().Write(std::string(100000, 'x'));
            half.Stream().Flush();
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(killed, &status, 0), killed);
        ASSERT_TRUE(WIFSIGNALED(status));
        // One killed before it wrote a byte.
        ASSERT_EQ(::mkdir((shared_ / "empty.xml.tmp-Q1w2E3").c_str(), 0700), 0);

        // Look-alikes, each with a file inside where it is a folder.
        auto folderWithFile = [](const fs::path &p) {
            fs::create_directory(p);
            ::chmod(p.c_str(), 0700);
            put(p / "inside", "kept");
        };
        folderWithFile(shared_ / "theirs.xml.tmp-AbCdEf");
        ASSERT_EQ(::chown((shared_ / "theirs.xml.tmp-AbCdEf").c_str(), kOtherUser, ::getegid()), 0);
        put(shared_ / "file.xml.tmp-AbCdEf", "a file named like one");
        for (const char *near :
             {"near.xml.tmp-AbCdE", "near.xml.tmp-AbCdEfG", "near.xml.tmp_AbCdEf",
              "near.xml.tmp-AbC-Ef", "near.xml.TMP-AbCdEf", "near.xmltmp-AbCdEf",
              "moved.xml.tmp-AbCdEf.moved", "tilde.xml.tmp-AbCdEf~"})
            folderWithFile(shared_ / near);
        folderWithFile(shared_ / "nested.xml.tmp-AbCdEf");
        folderWithFile(shared_ / "nested.xml.tmp-AbCdEf" / "sub");
        folderWithFile(victim_ / "elsewhere");
        fs::create_directory_symlink(victim_ / "elsewhere", shared_ / "link.xml.tmp-AbCdEf");

        std::vector<std::string> leftovers;
        std::map<std::string, std::string> kept;
        for (const auto &e : fs::directory_iterator(shared_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("killed.sta.tmp-", 0) == 0 || name.rfind("empty.xml.tmp-", 0) == 0)
                leftovers.push_back(name);
            else if (name != w.target)
                kept[name] = tree(e.path());
        }
        ASSERT_EQ(leftovers.size(), 2u) << "the killed write left its folder";
        auto countOf = [&](const char *stem) {
            return std::count_if(kept.begin(), kept.end(),
                                 [&](const auto &k) { return k.first.rfind(stem, 0) == 0; });
        };
        ASSERT_EQ(countOf("running.ofx.tmp-"), 1) << "the write in another process";
        ASSERT_EQ(countOf("held.ods.tmp-"), 1) << "the write in this process";

        std::string why;
        ASSERT_TRUE(w.write(target, why)) << why;

        std::vector<std::string> stillThere;
        std::map<std::string, std::string> after;
        for (const auto &e : fs::directory_iterator(shared_)) {
            const std::string name = e.path().filename().string();
            if (std::find(leftovers.begin(), leftovers.end(), name) != leftovers.end())
                stillThere.push_back(name);
            else if (kept.count(name))
                after[name] = tree(e.path());
        }
        EXPECT_EQ(stillThere, std::vector<std::string>{}) << "the killed writes' folders went";
        EXPECT_EQ(after, kept) << "every look-alike and running write stays whole";
        EXPECT_EQ(tree(victim_), "elsewhere/\nelsewhere/inside: kept\n");

        held.reset();
        ::close(hold[1]);
        ASSERT_EQ(::waitpid(running, &status, 0), running);
        std::cout << "[ leftovers ] " << w.name << ": " << leftovers.size() << " of killed writes "
                  << (stillThere.empty() ? "removed" : "LEFT") << ", " << kept.size()
                  << " look-alikes and running writes "
                  << (after == kept ? "kept whole" : "CHANGED") << "\n";
    }
}
