// Files large enough for the import job to parse them beside their inserts
// (camt in pieces on several threads, MT940 on a thread of its own) store,
// through the real job, what the serial readers store.
#include <gtest/gtest.h>

#include "bankjob/BankJob.h"
#include "platform/files.h"
#include "readers/CamtParallel.h"
#include "readers/ImportEquality.h"
#include "readers/Readers.h"
#include "shared/DECLenFUNCT.h"
#include "shared/Version.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using readertest::Harness;

namespace {

// The fixture's statement with its entries repeated until the file has size bytes.
std::string LargeCamt(size_t size)
{
    // The file is cut into a head up to the last closing entry tag, the entries to repeat, and a
    // tail; the 7 is the length of that tag.
    const std::string camt = platform::ReadFileBytes(Harness::Fixture("camt/batch.053.xml"));
    const size_t first = camt.find("<Ntry>"), end = camt.rfind("</Ntry>") + 7;
    const std::string entries = camt.substr(first, end - first) + "\n";
    std::string out = camt.substr(0, end);
    // Whole blocks of entries are added, so the XML stays well formed and the file ends somewhat
    // above size.
    while (out.size() < size)
        out += entries;
    return out + camt.substr(end);
}

// Statements of 100 credits each, spread over three accounts by st % 3: statement 4 is number 4/1
// of NL01BANK0123456789.
std::string LargeMt940(size_t size)
{
    std::string s;
    // The size is checked between statements only, so the last one is complete with its closing
    // balance.
    for (int st = 0; s.size() < size; ++st) {
        s += ":20:ST" + std::to_string(st) + "\r\n:25:NL0" + std::to_string(st % 3) +
             "BANK0123456789 EUR\r\n:28C:" + std::to_string(st) + "/1\r\n:60F:C240101EUR100,00\r\n";
        for (int e = 0; e < 100; ++e)
            s += ":61:240102C" + std::to_string(e + 1) + ",50NTRFREF" + std::to_string(e) +
                 "\r\n:86:/EREF/E" + std::to_string(e) + "//REMI/USTD//betaling " +
                 std::to_string(st) + "/\r\n";
        s += ":62F:C240102EUR100,00\r\n";
    }
    return s;
}

} // namespace

TEST(LargeImport, TheJobStoresWhatTheSerialReadersStore)
{
    const fs::path base = testsupport::home() / "large-import";
    // A database left by an earlier run must not be there when the first job starts.
    fs::remove_all(base);
    const fs::path data = base / "Saldivo Analyser", in = base / "in";
    fs::create_directories(data);
    fs::create_directories(in);
    const fs::path camt = in / "a-large.053.xml", mt940 = in / "b-large.sta";
    platform::WriteFileBytes(camt, LargeCamt(17 << 20));
    platform::WriteFileBytes(mt940, LargeMt940(5 << 20));

    std::string serial;
    {
        Harness h("large-serial");
        h.Run(&readers::ReadCAMT053Serial, camt);
        h.Run(
            [](const platform::FolderItem &file, const platform::FolderItem &database) {
                // Wraps the reader in the two-argument form that Run calls, with the line reader
                // passed in explicitly.
                readers::ReadMT940With(&readers::RunLineReader, file, database);
            },
            mt940);
        ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        // Without this floor, two nearly empty databases could compare equal and prove nothing.
        ASSERT_GT(CAMTMT940::iNTRYcount.load(), 30000);
        serial = readertest::Dump(h.Database(), {"Transactions", "Balansen"});
    }

    // The parsing threads chosen from the machine's load, and as many as asked for.
    const readers::CamtReading chosen = readers::CurrentCamtReading();
    for (const size_t threads : {size_t(0), size_t(1), size_t(4)}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        // Only the thread count varies; the size from which camt is read in pieces stays as it
        // was.
        readers::SetCamtReading({threads, chosen.piecesFrom});
        // If the file were below that size, the rounds would not exercise the reading in pieces.
        ASSERT_TRUE(readers::CamtReadInPieces(int64_t(fs::file_size(camt))));
        // The job's state is static and carries over from the round before, so it is reset before
        // the folder and files are set.
        CAMTMT940::ResetToInitialValues();
        DECLenFUNCT::ResetToInitialValues();
        DECLenFUNCT::sProgvers = Version::kProgram;
        DECLenFUNCT::fappDATA = platform::FolderItem(data);
        // The same order as in the serial run, camt first.
        CAMTMT940::fBankFiles = {platform::FolderItem(camt), platform::FolderItem(mt940)};
        CAMTMT940::sBANKactie.Set("READ");
        BankJob job;
        job.Run();
        EXPECT_TRUE(CAMTMT940::bJOBsucceeded);
        EXPECT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
        // The data folder is kept between rounds, so equality also shows that each import replaces
        // the previous set instead of adding to it.
        EXPECT_EQ(readertest::Dump(data / "data.sqlite", {"Transactions", "Balansen"}), serial);
    }
    readers::SetCamtReading(chosen);
}
