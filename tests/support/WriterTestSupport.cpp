/*
 * Gives writer tests a fixed surrounding and runs bank jobs in it. SetUp resets the shared static
 * state, clock and locale, and TearDown undoes this, as the job takes its input from statics and
 * would otherwise see the previous test's values. The run helpers fill those statics and then run
 * a BankJob on the calling thread's stack. Export bytes can be compared with golden files, and
 * BuildExportData supplies a set of rows full of edge cases.
 */
#include "support/WriterTestSupport.h"

#include <cstdlib>
#include <ctime>

#include "bankjob/BankJob.h"
#include "bankjob/CAMTMT940class.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "support/TestClock.h"

namespace fs = std::filesystem;

namespace writertest {

void WriterTest::SetUp()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, which would turn the folder name into nested
    // folders.
    for (char &c : name)
        if (c == '/')
            c = '_';
    folder_ = testsupport::UseFreshDataFolder(name);
    fs::create_directories(outFolder());
    CAMTMT940::ResetToInitialValues();
    CAMTMT940class::SetFactory({});
    DECLenFUNCT::sMainFilter.clear();
    testsupport::SetTestClockAt(2024, 5, 6, 7, 8, 9);
    const char *l = std::getenv("LC_ALL");
    // Remembers unset apart from empty, so TearDown can restore either. The value is copied
    // because setenv may invalidate the pointer from getenv.
    hadLocale_ = l != nullptr;
    locale_ = l ? l : "";
    setenv("LC_ALL", "C", 1);
}

void WriterTest::TearDown()
{
    platform::SetTestClock(std::nullopt);
    DECLenFUNCT::sMainFilter.clear();
    if (hadLocale_)
        setenv("LC_ALL", locale_.c_str(), 1);
    else
        unsetenv("LC_ALL");
    CAMTMT940::ResetToInitialValues();
}

void WriterTest::UseLocale(const std::string &name)
{
    setenv("LC_ALL", name.c_str(), 1);
}

// The statics must be set before Run; the file list is replaced, so the job gets this one target.
void WriterTest::RunExportJob(const std::string &code, int64_t bank, const fs::path &target)
{
    CAMTMT940::sBANKactie.Set("WRITE");
    CAMTMT940::sBANKtype.Set(code);
    DECLenFUNCT::iBankSELECTED = bank;
    CAMTMT940::fBankFiles = {platform::FolderItem(target)};
    BankJob job;
    job.Run();
}

std::string WriterTest::ExportBytes(const std::string &code, int64_t bank)
{
    const fs::path target = outFolder() / ("export-" + code + "-" + std::to_string(bank));
    // Removes the result of an earlier call with the same code and bank, so a job that writes
    // nothing yields empty bytes rather than old ones.
    fs::remove(target);
    RunExportJob(code, bank, target);
    return FileText(target);
}

// Sets only the action and the file; sBANKtype and iBankSELECTED stay as they stand.
void WriterTest::RunImportJob(const fs::path &file)
{
    CAMTMT940::sBANKactie.Set("READ");
    CAMTMT940::fBankFiles = {platform::FolderItem(file)};
    BankJob job;
    job.Run();
}

// A missing file and an empty file both give an empty string.
std::string FileText(const fs::path &file)
{
    std::error_code ec;
    if (!fs::exists(file, ec))
        return {};
    return platform::ReadFileBytes(file);
}

void ExpectGolden(const std::string &name, const std::string &bytes)
{
    const fs::path file = fs::path(SALDIVO_FIXTURES) / "writers" / name;
    // In update mode the file is written first and then read back for the comparison, so a
    // difference passes but empty output still fails below.
    if (const char *u = std::getenv("SALDIVO_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        fs::create_directories(file.parent_path());
        platform::WriteFileBytes(file, bytes);
    }
    const std::string expected = FileText(file);
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_FALSE(expected.empty()) << "no golden file " << file;
    EXPECT_EQ(bytes, expected) << name;
}

// The rows cover batches, empty fields, quotes, line breaks, a control character, UTF-8 and long
// text. Summarize finds 14 rows, 7 credits of 272.50 and 7 debits of 129.60 together. No FileName
// is given, so FileCount becomes 1.
void BuildExportData(const fs::path &file)
{
    using testsupport::Rows;
    // A is a prefix of B, so a lookup that matches only the start of an IBAN would mix the two
    // accounts.
    const std::string A = "NL01BANK0000000001", B = "NL01BANK00000000012", C = "NL03BANK0000000003",
                      D = "NL04BANK0000000004", E = "NL05BANK0000000005";
    // Builds whole words past 500 characters and then cuts at exactly 500, possibly within a word.
    const std::string longText = [] {
        std::string s;
        for (int i = 0; s.size() < 500; ++i)
            s += "Termijn/" + std::to_string(i) + " ";
        return s.substr(0, 500);
    }();
    testsupport::StatementDbBuilder db(file);
    // Absent values are empty strings here, not NULL. The three BATCH-1 rows repeat the total of
    // 60.00 and carry parts of 10, 20 and 30. Account C has sequence numbers "7" and "07", which
    // differ as text but not as numbers, and the "7" rows are not adjacent.
    db.Transactions(
        {"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "ValDt", "CdtDbtInd", "Details",
         "Amt", "AmtDtlsAmt", "PartyIBAN", "PartyNm", "Ustrd", "AddtlNtryInf", "PmtInfId"},
        Rows{
            {A, "1", "EUR", "2021-12-20", "2021-12-20", "CRDT", "false", "250.00", "",
             "NL91ABNA0417164300", "Jansen & Zn <BV>", "Huur \"dec\" 'x'", "Huur \"dec\" 'x'", ""},
            {A, "1", "EUR", "2021-12-21", "", "DBIT", "false", "45.10", "", "NL20INGB0001234567",
             "", "regel1\r\nregel2", "Extra info", "E2E-7"},
            {A, "1", "EUR", "2021-12-22", "2021-12-22", "DBIT", "true", "60.00", "10.00",
             "NL11RABO0111111111", "Leverancier 1", "Factuur 1", "", "BATCH-1"},
            {A, "1", "EUR", "2021-12-22", "2021-12-22", "DBIT", "true", "60.00", "20.00",
             "NL22RABO0222222222", "Leverancier/2", "Factuur/2", "", "BATCH-1"},
            {A, "1", "EUR", "2021-12-22", "2021-12-22", "DBIT", "true", "60.00", "30.00",
             "NL33RABO0333333333", "Leverancier 3", "Factuur 3", "", "BATCH-1"},
            {A, "1", "EUR", "2021-12-23", "2021-12-24", "CRDT", "false", "5.00", "",
             "BE71096123456769", "Caf\xC3\xA9 \xE2\x82\xAC", "bel\x07wijzer", "", ""},
            {A, "2", "EUR", "2021-12-31", "2022-01-03", "CRDT", "false", "12.50", "", "", "", "",
             "", ""},
            {A, "3", "EUR", "2021-12-31", "2021-12-31", "DBIT", "false", "12.50", "",
             "NL44BUNQ0444444444", "Lange tekst", longText, "", ""},
            {B, "1", "EUR", "2022-01-03", "2022-01-03", "CRDT", "false", "1.00", "", "", "Prefix",
             "", "", ""},
            {C, "7", "EUR", "2022-01-03", "2022-01-03", "CRDT", "false", "1.00", "", "", "",
             "zeven", "", ""},
            {C, "07", "EUR", "2022-01-04", "2022-01-04", "DBIT", "false", "2.00", "", "", "",
             "nul zeven", "", ""},
            {C, "7", "EUR", "2022-01-05", "2022-01-05", "CRDT", "false", "3.00", "", "", "",
             "zeven", "", ""},
            {D, "1", "USD", "2022-02-01", "2022-02-01", "DBIT", "false", "10.00", "", "", "",
             "alleen OPBD", "", ""},
            {E, "3", "EUR", "2022-02-02", "", "CRDT", "false", "0.00", "", "", "", "nul", "", ""},
        });
    // For A's statement 1 the balances agree with the rows: 100.00 + 250.00 - 45.10 - 60.00 + 5.00
    // = 249.90. Other statements lack a closing balance, D has only an OPBD, and A's statement 3
    // and account E have none at all.
    db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd"},
                Rows{
                    {A, "1", "PRCD", "2021-12-20", "100.00", "CRDT"},
                    {A, "1", "CLBD", "2021-12-23", "249.90", "CRDT"},
                    {A, "2", "PRCD", "2021-12-31", "20.00", "DBIT"},
                    {B, "1", "PRCD", "2021-12-01", "999.99", "CRDT"},
                    {C, "7", "PRCD", "2022-01-03", "1234.50", "DBIT"},
                    {C, "07", "PRCD", "2022-01-01", "50.00", "CRDT"},
                    {D, "1", "OPBD", "2022-02-01", "10.00", "CRDT"},
                });
    db.Summarize();
}

} // namespace writertest
