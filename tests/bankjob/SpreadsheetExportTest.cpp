// The export job's "95" through the statement class: the workbook takes the
// statement exports' opening balances, looked up in one pass, not one
// look-up of the object's per statement.
#include <gtest/gtest.h>

#include <filesystem>

#include "bankjob/BankJob.h"
#include "bankjob/CAMTMT940class.h"
#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/StatementDbBuilder.h"
#include "writers/XLSXWriteExcel.h"

namespace fs = std::filesystem;

namespace {

// Runs the workbook export as a job with a statement class that notes each balance it is asked
// for. The factory hands the job this class in place of the usual one. The test then expects an
// empty list, no error and a finished workbook.
class FixedSaldo : public CAMTMT940class
{
  public:
    double dGetSaldo(const std::string &account, const std::string &sequence,
                     const std::string &date) override
    {
        asked.push_back(account + "|" + sequence + "|" + date);
        return 100.0;
    }
    // Static, because the job gets its object from the factory and the test never holds it.
    static inline std::vector<std::string> asked;
};

TEST(SpreadsheetExportJob, TheWorkbookLooksUpNoBalancePerStatement)
{
    const fs::path dir = testsupport::UseFreshDataFolder("spreadsheet-job");
    testsupport::StatementDbBuilder db(dir / "data.sqlite");
    // Two statements, 7 and 8, so a look-up per statement would leave two notes.
    db.Transactions({"StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "Amt", "CdtDbtInd"},
                    {{"NL01", "7", "2024-01-02", "10.00", "CRDT"},
                     {"NL01", "7", "2024-01-03", "4.50", "DBIT"},
                     {"NL01", "8", "2024-02-01", "1.00", "CRDT"}});
    db.Summarize();
    CAMTMT940::ResetToInitialValues();
    FixedSaldo::asked.clear();
    // The previous factory is kept and put back after the run, as it is shared by the whole
    // process.
    auto previous = CAMTMT940class::SetFactory([] { return std::make_unique<FixedSaldo>(); });
    // No waiting between queries during the test; the pause is set to 1000 again afterwards.
    writers::iExcelQueryPauseMs = 0;
    const fs::path target = dir.parent_path() / "spreadsheet-job.xlsx";
    CAMTMT940::fBankFiles = {platform::FolderItem(target)};
    CAMTMT940::sBANKactie.Set("WRITE");
    CAMTMT940::sBANKtype.Set("95");
    BankJob().Run();
    writers::iExcelQueryPauseMs = 1000;
    CAMTMT940class::SetFactory(std::move(previous));
    EXPECT_EQ(CAMTMT940::sERROR.Get(), "");
    EXPECT_TRUE(CAMTMT940::bBANKklaar.load());
    EXPECT_EQ(FixedSaldo::asked, std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(target));
    // A workbook is a ZIP archive, and those begin with PK.
    EXPECT_EQ(platform::ReadFileHead(target, 2), "PK");
}

} // namespace
