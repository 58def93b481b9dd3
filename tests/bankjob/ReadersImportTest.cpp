// The readers inside a whole import job: one import of every kind of file,
// with a broken file among them, as the job's worker runs it.
#include <gtest/gtest.h>

#include "bankjob/BankJob.h"
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "shared/Version.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using readertest::Harness;

// Puts four files in a folder, one of them camt XML cut off inside an entry, and runs the job
// directly in the test's own thread. The globals are reset and pointed at an empty data folder
// first, because the job takes its files, its action and its target from them. Afterwards the test
// reads the error text and opens the database to check the counts per file and in total.
TEST(ReadersImport, EveryKindInOneImportWithABrokenFile)
{
    const fs::path base = testsupport::home() / "readers-import";
    fs::remove_all(base);
    const fs::path data = base / "Saldivo Analyser", in = base / "in";
    fs::create_directories(data);
    fs::create_directories(in);
    CAMTMT940::ResetToInitialValues();
    DECLenFUNCT::ResetToInitialValues();
    DECLenFUNCT::sProgvers = Version::kProgram;
    DECLenFUNCT::fappDATA = platform::FolderItem(data);

    const std::string camt = platform::ReadFileBytes(Harness::Fixture("camt/batch.053.xml"));
    platform::WriteFileBytes(in / "a-batch.053.xml", camt);
    // The cut falls 40 bytes after the start of the first entry tag.
    platform::WriteFileBytes(in / "b-cut.053.xml", camt.substr(0, camt.find("<Ntry>") + 40));
    fs::copy_file(Harness::Fixture("coda/two-statements.cod"), in / "c-statements.cod");
    fs::copy_file(Harness::Fixture("ofx/two-statements.ofx"), in / "d-statements.ofx");
    // Listed out of order on purpose: the FILE keys below are expected in order of name.
    for (const char *name :
         {"d-statements.ofx", "b-cut.053.xml", "c-statements.cod", "a-batch.053.xml"})
        CAMTMT940::fBankFiles.push_back(platform::FolderItem(in / name));
    CAMTMT940::sBANKactie.Set("READ");

    BankJob job;
    job.Run();

    EXPECT_TRUE(CAMTMT940::bBANKklaar);
    const std::string error = CAMTMT940::sERROR.Get();
    // Only the start is compared, since the line number follows it.
    EXPECT_EQ(
        error.rfind("Bestand b-cut.053.xml is niet ingelezen: de XML is afgebroken op regel ", 0),
        0u)
        << error;

    platform::Database db(data / "data.sqlite");
    ASSERT_TRUE(db.Connect());
    // A missing key gives a question mark, which fails the comparison visibly.
    auto key = [&db](const std::string &k) {
        return db.ScalarText("SELECT info FROM Generiek WHERE veld = ?1", {k}).value_or("?");
    };
    // The cut file adds no rows, and its count says so.
    EXPECT_EQ(key("FILE000"), "a-batch.053.xml|CAMT|5");
    EXPECT_EQ(key("FILE001"), "b-cut.053.xml|CAMT|0");
    EXPECT_EQ(key("FILE002"), "c-statements.cod|CODA|5");
    EXPECT_EQ(key("FILE003"), "d-statements.ofx|OFX|3");
    // The sum over the files: 5 + 0 + 5 + 3.
    EXPECT_EQ(key("transactions"), "13");
    EXPECT_EQ(key("IBAN"), "NL91ABNA0417164300 | BE68539007547034 | BE43068999999501 | "
                           "NL01INGB0001111111 | NL02INGB0002222222");
    EXPECT_EQ(db.ScalarText("SELECT COUNT(*) FROM Transactions").value_or(""), "13");
    // Lower than the 13 rows, so NTRYcount is not a plain row number.
    EXPECT_EQ(db.ScalarText("SELECT MAX(NTRYcount) FROM Transactions").value_or(""), "11");
}
