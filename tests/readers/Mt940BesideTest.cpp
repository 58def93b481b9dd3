// The MT940 reader walking its file on a thread of its own beside the inserts
// against the serial reader: the same tables, counters and messages for every
// MT940 fixture, for generated files of many batches and for several files of
// one import; a cancel keeps nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "platform/files.h"
#include "readers/ImportEquality.h"
#include "readers/Readers.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

namespace fs = std::filesystem;
using readertest::Harness;

namespace {

std::pair<std::string, std::string> Import(readertest::Reader reader,
                                           const std::vector<fs::path> &files)
{
    // A new harness for each call keeps the two readers' rows apart, while the files of one call
    // share a database and add up in their order.
    Harness h("mt940-beside");
    for (const fs::path &f : files)
        h.Run(reader, f);
    return {readertest::Dump(h.Database()), readertest::JobState()};
}

// The serial reader gives the expected side. Tables and job state are compared apart, so a failure
// tells which of the two differs.
void ExpectSameAsSerial(const std::vector<fs::path> &files)
{
    const auto serial = Import(&readers::ReadMT940Serial, files);
    const auto beside = Import(&readers::ReadMT940Beside, files);
    EXPECT_EQ(beside.first, serial.first);
    EXPECT_EQ(beside.second, serial.second);
}

// Statements of several accounts; every few a broken line or a long text.
std::string Generated(int statements, int entries)
{
    std::string s;
    for (int st = 0; st < statements; ++st) {
        s += ":20:ST" + std::to_string(st) + "\r\n:25:NL0" + std::to_string(st % 3) +
             "BANK0123456789 EUR\r\n:28C:" + std::to_string(st) + "/1\r\n:60F:C240101EUR100,00\r\n";
        for (int e = 0; e < entries; ++e) {
            // The sign alternates, starting with a debit, and the amount follows the index: entry
            // 91 is a credit of 92,11, because 10 + 91 % 90 is 11. The text grows by one character
            // an entry and starts again after 40.
            s += ":61:240102" + std::string(e % 2 ? "C" : "D") + std::to_string(e + 1) + "," +
                 std::to_string(10 + e % 90) + "NTRFREF" + std::to_string(e) + "\r\n:86:/EREF/E" +
                 std::to_string(st * 1000 + e) + "//NAME/Naam " + std::to_string(e) +
                 "/REMI/USTD//betaling " + std::string(size_t(e % 40), 'x') + "/\r\n";
        }
        s += ":62F:C240102EUR100,00\r\n";
    }
    return s;
}

} // namespace

TEST(Mt940Beside, EveryMt940FixtureStoresWhatTheSerialReaderStores)
{
    size_t files = 0;
    for (const auto &e : fs::recursive_directory_iterator(Harness::Fixture(""))) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".sta" && ext != ".940" && ext != ".txt"))
            continue;
        SCOPED_TRACE(e.path().string());
        ++files;
        ExpectSameAsSerial({e.path()});
    }
    // Keeps the test from passing when the walk finds few or no fixtures.
    EXPECT_GE(files, 15u);
}

TEST(Mt940Beside, ManyBatchesAndSeveralFilesStoreWhatTheSerialReaderStores)
{
    Harness h("mt940-files");
    const fs::path big = h.Write("big.sta", Generated(40, 120));
    // Three statements are longer than 2000 bytes, so this file ends before its last statement is
    // complete.
    const fs::path cut = h.Write("cut.sta", Generated(3, 20).substr(0, 2000));
    const fs::path small = h.Write("small.sta", Generated(1, 3));
    ExpectSameAsSerial({big});
    // Broken files stand between whole ones, and the small file is read again at the end, so state
    // carried from one file to the next would show.
    ExpectSameAsSerial({small, cut, big, Harness::Fixture("mt940/broken_amount.940"), small});
}

TEST(Mt940Beside, CancelKeepsNothingOfTheFile)
{
    Harness h("mt940-cancel");
    const fs::path big = h.Write("big.sta", Generated(100, 200));
    // Set before the run, so no timing between threads decides whether the cancel is seen.
    std::atomic<bool> stop{true};
    CAMTMT940::SetStopFlag(&stop);
    EXPECT_THROW(h.Run(&readers::ReadMT940Beside, big), CAMTMT940::JobCancelled);
    // Takes back the address of the local flag; left in place, it would also stop the second
    // import below.
    CAMTMT940::SetStopFlag(nullptr);
    EXPECT_EQ(h.Count("Transactions"), 0);
    EXPECT_EQ(h.Count("Balansen"), 0);
    EXPECT_EQ(CAMTMT940::iNTRYcount.load(), 0);
    EXPECT_EQ(CAMTMT940::sIBANread.size(), 0u);
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    // The same harness reads the whole file after the cancel and must reach 100 * 200 entries.
    h.Run(&readers::ReadMT940Beside, big);
    EXPECT_EQ(CAMTMT940::iNTRYcount.load(), 20000);
}
