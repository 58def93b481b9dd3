// The line formats read on a thread of their own beside the inserts against
// the serial frame: the same tables, counters and messages for every MT940,
// CODA and OFX fixture, for files of many batches (rows updated after their
// insert among them) and for several files of one import; a cancel keeps
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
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

using With = void (*)(readers::LineRunner, const platform::FolderItem &,
                      const platform::FolderItem &);

// The reader and its runner are template arguments, so each pair becomes a plain function of two
// arguments that fits readertest::Reader without any captured state.
template <auto with, readers::LineRunner run>
void ReadWith(const platform::FolderItem &file, const platform::FolderItem &database)
{
    with(run, file, database);
}

// One line format: the extensions that pick its fixtures, compared with their dot and in exact
// case, and one reader bound to the two runners whose results must agree.
struct Kind
{
    const char *name;
    std::vector<std::string> extensions;
    readertest::Reader serial, beside;
};
// The tests below take MT940, CODA and OFX by position, so the order must stay.
const Kind kKinds[] = {
    {"MT940",
     {".sta", ".940", ".txt"},
     &ReadWith<&readers::ReadMT940With, &readers::RunLineReader>,
     &ReadWith<&readers::ReadMT940With, &readers::RunLineReaderBeside>},
    {"CODA",
     {".cod"},
     &ReadWith<&readers::ReadCODAWith, &readers::RunLineReader>,
     &ReadWith<&readers::ReadCODAWith, &readers::RunLineReaderBeside>},
    {"OFX",
     {".ofx"},
     &ReadWith<&readers::ReadOFX10With, &readers::RunLineReader>,
     &ReadWith<&readers::ReadOFX10With, &readers::RunLineReaderBeside>},
};

std::pair<std::string, std::string> Import(readertest::Reader reader,
                                           const std::vector<fs::path> &files)
{
    // All files go into the one database of this harness, in the order given. The job state sits
    // in static members that the next import uses too, so it is turned into text before returning.
    Harness h("line-beside");
    for (const fs::path &f : files)
        h.Run(reader, f);
    return {readertest::Dump(h.Database()), readertest::JobState()};
}

// Answers the number of rows the files gave.
size_t ExpectSameAsSerial(const Kind &kind, const std::vector<fs::path> &files)
{
    const auto serial = Import(kind.serial, files);
    const auto beside = Import(kind.beside, files);
    EXPECT_EQ(beside.first, serial.first);
    EXPECT_EQ(beside.second, serial.second);
    // This counts lines of the dump: the three table headings are among them, and a line break
    // inside a stored text adds one. It serves as a lower bound, not as an exact row count.
    return size_t(std::count(serial.first.begin(), serial.first.end(), '\n'));
}

// MT940 statements of several accounts.
std::string Mt940(int statements, int entries)
{
    std::string s;
    for (int st = 0; st < statements; ++st) {
        // st % 3 gives three accounts in turn, so from the fourth statement on an account comes
        // back after others were read.
        s += ":20:ST" + std::to_string(st) + "\r\n:25:NL0" + std::to_string(st % 3) +
             "BANK0123456789 EUR\r\n:28C:" + std::to_string(st) + "/1\r\n:60F:C240101EUR100,00\r\n";
        for (int e = 0; e < entries; ++e) {
            // Entry 0 is a debit of 1,10 and entry 1 a credit of 2,11. The cents run from 10 to 99
            // and so keep two digits, and the text gets 0 to 39 extra characters. The E reference
            // is unique up to 1000 entries a statement.
            s += ":61:240102" + std::string(e % 2 ? "C" : "D") + std::to_string(e + 1) + "," +
                 std::to_string(10 + e % 90) + "NTRFREF" + std::to_string(e) + "\r\n:86:/EREF/E" +
                 std::to_string(st * 1000 + e) + "//NAME/Naam " + std::to_string(e) +
                 "/REMI/USTD//betaling " + std::string(size_t(e % 40), 'x') + "/\r\n";
        }
        s += ":62F:C240102EUR100,00\r\n";
    }
    return s;
}

// A fixture's records again and again: CODA statements one after the other.
std::string Repeated(const fs::path &fixture, int times)
{
    const std::string one = platform::ReadFileBytes(fixture);
    std::string s;
    // Nothing is put between the copies, so a fixture without a final line break would run its
    // last record into the first of the next copy.
    for (int i = 0; i < times; ++i)
        s += one;
    return s;
}

// An OFX file whose transactions are its fixture's, many times over.
std::string ManyTransactions(const fs::path &fixture, int times)
{
    const std::string one = platform::ReadFileBytes(fixture);
    // Both tags must be in the fixture, otherwise substr throws out_of_range. Only the first
    // transaction list grows; whatever follows its closing tag is kept once.
    const size_t first = one.find("<STMTTRN>"), end = one.find("</BANKTRANLIST>");
    const std::string entries = one.substr(first, end - first);
    std::string s = one.substr(0, first);
    for (int i = 0; i < times; ++i)
        s += entries;
    return s + one.substr(end);
}

} // namespace

TEST(LineBeside, EveryFixtureStoresWhatTheSerialFrameStores)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        size_t files = 0;
        for (const auto &e : fs::recursive_directory_iterator(Harness::Fixture(""))) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || std::find(kind.extensions.begin(), kind.extensions.end(),
                                                  ext) == kind.extensions.end())
                continue;
            SCOPED_TRACE(e.path().string());
            ++files;
            ExpectSameAsSerial(kind, {e.path()});
        }
        // Without a lower bound a wrong fixture folder or extension would compare nothing and
        // still pass.
        EXPECT_GE(files, 3u);
    }
}

TEST(LineBeside, ManyBatchesAndSeveralFilesStoreWhatTheSerialFrameStores)
{
    // Serves to write the input files only; every Import reads them into the database of its own
    // harness.
    Harness h("line-files");
    const struct
    {
        const Kind &kind;
        fs::path big, cut, small;
    } cases[] = {
        {kKinds[0], h.Write("big.sta", Mt940(40, 120)),
         h.Write("cut.sta", Mt940(3, 20).substr(0, 2000)), h.Write("small.sta", Mt940(1, 3))},
        // Information records that extend the row stored before them.
        {kKinds[1], h.Write("big.cod", Repeated(Harness::Fixture("coda/two-statements.cod"), 400)),
         h.Write("cut.cod", Repeated(Harness::Fixture("coda/globalisation.cod"), 3).substr(0, 700)),
         Harness::Fixture("coda/account-structures.cod")},
        // A statement currency that comes after rows were stored updates them.
        {kKinds[2],
         h.Write("big.ofx", ManyTransactions(Harness::Fixture("sweep/empty-curdef.ofx"), 700)),
         h.Write("cut.ofx",
                 ManyTransactions(Harness::Fixture("ofx/two-statements.ofx"), 5).substr(0, 1500)),
         Harness::Fixture("ofx/two-statements.ofx")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.name);
        EXPECT_GT(ExpectSameAsSerial(c.kind, {c.big}), 2000u);
        // The cut file stands before two whole ones, so anything a broken-off file leaves behind
        // would show in their rows. The small file comes twice to have a repeated file within one
        // import.
        ExpectSameAsSerial(c.kind, {c.small, c.cut, c.big, c.small});
    }
}

TEST(LineBeside, CancelKeepsNothingOfTheFile)
{
    Harness h("line-cancel");
    const fs::path big = h.Write("big.sta", Mt940(100, 200));
    // The flag is up before the import starts, so the outcome does not hang on when another thread
    // would raise it.
    std::atomic<bool> stop{true};
    CAMTMT940::SetStopFlag(&stop);
    EXPECT_THROW(h.Run(kKinds[0].beside, big), CAMTMT940::JobCancelled);
    // CAMTMT940 was given the address of a local variable, so it must be taken back before the
    // test ends, and before the second import, which would be cancelled as well.
    CAMTMT940::SetStopFlag(nullptr);
    EXPECT_EQ(h.Count("Transactions"), 0);
    EXPECT_EQ(h.Count("Balansen"), 0);
    EXPECT_EQ(CAMTMT940::iNTRYcount.load(), 0);
    EXPECT_EQ(CAMTMT940::sIBANread.size(), 0u);
    // A cancelled job must report itself done too.
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    h.Run(kKinds[0].beside, big);
    // 100 statements of 200 entries each: the full count shows that the cancelled run left neither
    // a stop nor a count behind.
    EXPECT_EQ(CAMTMT940::iNTRYcount.load(), 20000);
}
