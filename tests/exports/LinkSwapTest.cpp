// Every writer of the program in a folder that another user may write: that
// user swaps the temporary entry the writer makes for a link to a folder of
// the exporting user, the moment it is made. No write may follow that link:
// the linked files stay as they were, and the writer fails or writes its own
// file at the target.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <string>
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
                 why = r.error;
                 return r.status == SettingsStore::OpenResult::Converted;
             },
             true},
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
