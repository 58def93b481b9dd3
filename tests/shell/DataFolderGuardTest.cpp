// One program instance per data folder: a lock held by another process makes
// the claim say the data set is in use.
#include "shell/DataFolderGuard.h"
#include "platform/files.h"
#include "shell/ShellMessages.h"
#include "support/LockHolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::LockHolder;

namespace {

// Fixtures by hand: a write of the program's own removes leftovers itself.
void put(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

fs::path freshFolder(const char *name)
{
    fs::path d = testsupport::home() / name / "Saldivo Analyser";
    fs::remove_all(d.parent_path());
    return d;
}

} // namespace

TEST(DataFolderGuard, ASecondInstanceIsToldTheDataSetIsInUse)
{
    const fs::path folder = freshFolder("lock-claim");
    fs::create_directories(folder);
    {
        LockHolder other(folder / DataFolderGuard::kLockFileName);
        ASSERT_TRUE(other.locked());
        testsupport::ScriptedDialogsGuard dialogs;
        EXPECT_FALSE(DataFolderGuard::Claim(folder));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, ShellMessages::kDataSetInUse);
        other.release();
        // Once the other instance has gone, the folder is free again.
        EXPECT_TRUE(DataFolderGuard::Claim(folder));
        EXPECT_EQ(dialogs->messages.size(), 1u);
    }
    // Held now by this process: another process cannot take it.
    LockHolder late(folder / DataFolderGuard::kLockFileName);
    EXPECT_FALSE(late.locked());
    late.release();
    DataFolderGuard::Release();
    LockHolder after(folder / DataFolderGuard::kLockFileName);
    EXPECT_TRUE(after.locked());
}

TEST(DataFolderGuard, AMissingDataFolderIsMadeAndLocked)
{
    const fs::path folder = freshFolder("lock-new");
    testsupport::ScriptedDialogsGuard dialogs;
    EXPECT_TRUE(DataFolderGuard::Claim(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(dialogs->messages.empty());
    DataFolderGuard::Release();
}

// What writes killed half-way left in the data folder goes at the next
// claim: only names the program makes, and only with the lock in hand.
TEST(DataFolderGuard, TheClaimRemovesLeftoversOfKilledWrites)
{
    const fs::path folder = freshFolder("lock-leftovers");
    const fs::path outside = folder.parent_path() / "outside";
    struct Entry
    {
        const char *name;
        enum Kind { File, Folder, Link } kind;
        bool leftover;
    } entries[] = {
        {"data.sqlite.tmp-Ab12Cd", Entry::File, true},   // an older version's temporary file
        {"export.xml.tmp-x1Y2z3", Entry::Folder, true},  // a private folder with its files
        {"main.sqlite.tmp-QWERTY", Entry::Folder, true}, // an empty one
        {"NL0101.swap.tmp-000000", Entry::File, true},
        {"data.sqlite.new", Entry::File, true},
        {"data.sqlite.new-journal", Entry::File, true},
        {"main.sqlite", Entry::File, false},
        {"data.sqlite", Entry::File, false},
        {"data.sqlite-journal", Entry::File, false},
        {"NL0101.swap", Entry::File, false},
        {"main.sqlite.unreadable-20260101-120000", Entry::File, false},
        {"notes.tmp-abcde", Entry::File, false},
        {"notes.tmp-abcdefg", Entry::File, false},
        {"notes.tmp-abc.ef", Entry::File, false},
        {".tmp-abcdef", Entry::File, false},
        {"data.sqlite.newer", Entry::File, false},
        {"keep.tmp-Folder", Entry::Link, false}, // a link is never the program's
        {"mine", Entry::Folder, false},
    };
    auto make = [&] {
        fs::remove_all(folder);
        fs::remove_all(outside);
        fs::create_directories(folder);
        fs::create_directories(outside);
        put(outside / "precious", "kept");
        for (const Entry &e : entries) {
            const fs::path p = folder / e.name;
            if (e.kind == Entry::File) {
                put(p, "bytes");
            } else if (e.kind == Entry::Folder) {
                fs::create_directory(p);
                if (std::string(e.name).find("export") == 0) {
                    put(p / "export.xml", "half");
                    put(p / "data.sqlite-journal", "j");
                }
            } else {
                fs::create_directory_symlink(outside, p);
            }
        }
    };
    auto present = [&] {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().filename() != DataFolderGuard::kLockFileName)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    std::vector<std::string> all, kept;
    for (const Entry &e : entries) {
        all.push_back(e.name);
        if (!e.leftover)
            kept.push_back(e.name);
    }
    std::sort(all.begin(), all.end());
    std::sort(kept.begin(), kept.end());

    // Another instance holds the folder: its files are its own.
    make();
    {
        LockHolder other(folder / DataFolderGuard::kLockFileName);
        ASSERT_TRUE(other.locked());
        EXPECT_FALSE(DataFolderGuard::TryClaim(folder));
        EXPECT_EQ(present(), all);
        other.release();
    }
    // The next start that holds the lock clears them.
    EXPECT_TRUE(DataFolderGuard::TryClaim(folder));
    EXPECT_EQ(present(), kept);
    EXPECT_EQ(platform::ReadFileBytes(outside / "precious"), "kept");
    EXPECT_EQ(platform::ReadFileHead(folder / "main.sqlite", 16), "bytes");
    DataFolderGuard::Release();
}

// The leftovers go only from the folder this process holds: a folder it does
// not hold may be another instance's, whose import is still being built.
TEST(DataFolderGuard, LeftoversGoOnlyFromTheFolderHeld)
{
    const fs::path held = freshFolder("lock-held");
    const fs::path other = freshFolder("lock-other");
    fs::create_directories(other);
    ASSERT_TRUE(DataFolderGuard::TryClaim(held));
    for (const fs::path &f : {held, other})
        put(f / "data.sqlite.new", "an import being built");
    DataFolderGuard::RemoveLeftovers(other);
    EXPECT_TRUE(fs::exists(other / "data.sqlite.new"));
    DataFolderGuard::RemoveLeftovers(held);
    EXPECT_FALSE(fs::exists(held / "data.sqlite.new"));
    DataFolderGuard::Release();
    put(held / "data.sqlite.new", "an import being built");
    DataFolderGuard::RemoveLeftovers(held);
    EXPECT_TRUE(fs::exists(held / "data.sqlite.new")) << "let go, the folder is not this one's";
}
