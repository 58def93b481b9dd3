// Archives on several threads at once: each thread its own archive, sharing
// only the process-wide pieces (zlib availability, CRC-16 table, fork store,
// the members' class-wide block). Run under a thread sanitizer to see races;
// here the results must simply be right on every thread.
#include "zip/ForkStore.h"
#include "zip/MemoryBlock.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"
#include "zip/clsCRC16.h"

#include "ZipTestUtil.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zip;

TEST(ZipThreadsTest, ParallelArchivesStayIndependent)
{
    auto dir = ziptest::freshDir("threads");
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            std::string text = "thread " + std::to_string(t) + " " + std::string(50000, 'a' + t);
            auto path = dir / ("t" + std::to_string(t) + ".zip");
            bool ok = true;
            for (int round = 0; round < 5 && ok; ++round) {
                std::filesystem::remove(path);
                {
                    ZipArchive zar;
                    platform::FolderItem f(path);
                    ok = ok && zar.Open(&f, true);
                    auto root = ZipFolderItem::Tree(zar, false);
                    ok = ok && root->StoreStringAsFile(text, "part.xml", std::nullopt, true);
                    ok = ok && zar.Close();
                }
                ZipArchive zar;
                platform::FolderItem f(path);
                ok = ok && zar.Open(&f, false);
                std::string back;
                ok =
                    ok && ZipFolderItem::Tree(zar, false)->Child("part.xml")->ExtractToString(back);
                ok = ok && back == text;
                ok = ok && clsCRC16::CCITT(MemoryBlock::FromString("123456789"), 0, 9) == 0x31C3;
                ok = ok && ForkStore::Current() != nullptr;
            }
            if (ok)
                ++good;
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(good.load(), 6);
}
