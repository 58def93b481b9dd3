// Import of a large statement through the job: one transaction, one prepared
// insert per table, then the summary keys over the whole table.
//   build/bench/statement_import_bench [rows]   (default 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bankjob/BankJob.h"
#include "bankjob/CAMTMT940class.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "shared/Version.h"
#include "statements/CAMTMT940.h"
#include "statements/RowInserter.h"

namespace fs = std::filesystem;

namespace {
// The factory set in main takes no arguments, so the row count reaches the generated statement
// through this variable, which main fills before the job runs.
int64_t gRows = 1000000;

class GeneratedStatement : public CAMTMT940class
{
  public:
    // Makes the rows in the loop below instead of taking them from the input file's text, so
    // parsing them is not part of the measured time.
    void ReadMT940() override
    {
        using namespace CAMTMT940;
        DBbf = platform::Database(fDatabase.Path());
        DBbf.Connect();
        // One transaction spans all rows up to the Commit after the loop; otherwise SQLite would
        // commit each insert on its own, and those commits would dominate the time.
        DBbf.Begin();
        iBANKtotal = gRows;
        sBANKstatus.Set("TRAN");
        using Col = StatementSchema::Col;
        RowInserter out(DBbf, "Transactions");
        StatementRow row;
        for (int64_t i = 0; i < gRows; ++i) {
            ++iNTRYcount;
            // The one row object is reused for the whole run, so it is emptied first to keep
            // values from the previous turn out.
            row.Clear();
            row.Set(Col::NTRYcount, platform::IntText(iNTRYcount));
            // Odd i goes to the first account and even i to the second; the same two numbers are
            // passed to AddIBANread after the loop, so the two places must stay equal.
            row.Set(Col::StmtIBAN, i % 2 ? "NL01BANK0123456789" : "NL02BANK9876543210");
            row.Set(Col::Amt, platform::IntText(i % 100000) + ".25");
            // i = 0, 3, 6 and so on are credits, the other two thirds debits.
            row.Set(Col::CdtDbtInd, i % 3 ? "DBIT" : "CRDT");
            // The day runs from 1 to 28 and needs two digits: i = 8 gives "09", i = 9 gives "10",
            // and i = 28 starts again at "01".
            row.Set(Col::BookgDt, "2024-01-" + std::string(i % 28 < 9 ? "0" : "") +
                                      platform::IntText(i % 28 + 1));
            row.Set(Col::ValDt, "2024-01-15");
            row.Set(Col::PartyNm, "Tegenpartij " + platform::IntText(i % 1000));
            row.Set(Col::Ustrd, "Omschrijving van de betaling nummer " + platform::IntText(i));
            row.Set(Col::Details, "false");
            row.Set(Col::FileName, fFile.Name());
            out.Insert(row);
            ++iDETAILcount;
            ++iBANKcurrent;
            if (i % 1024 == 0)
                Checkpoint();
        }
        AddIBANread("NL01BANK0123456789");
        AddIBANread("NL02BANK9876543210");
        DBbf.Commit();
        DBbf.Close();
        bBANKklaar = true;
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        gRows = std::atoll(argv[1]);
    fs::path dir = fs::temp_directory_path() / "saldivo-import-bench";
    // Starts from an empty folder, so rows of an earlier run cannot add to the counts or the file
    // size.
    fs::remove_all(dir);
    fs::create_directories(dir);
    DECLenFUNCT::fappDATA = platform::FolderItem(dir);
    DECLenFUNCT::sProgvers = Version::kProgram;
    platform::WriteFileBytes(dir / "big.sta", ":20:BENCH\n:25:NL01BANK0123456789\n");
    CAMTMT940::fBankFiles = {platform::FolderItem(dir / "big.sta")};
    CAMTMT940::sBANKactie.Set("READ");
    CAMTMT940class::SetFactory([] { return std::make_unique<GeneratedStatement>(); });

    auto t0 = std::chrono::steady_clock::now();
    BankJob().Run();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("rows %lld  import+summary %.2f s  (%.0f rows/s)  file %.1f MB\n", (long long)gRows,
                s, double(gRows) / s, double(fs::file_size(dir / "data.sqlite")) / 1e6);
    std::printf("transactions=%s TOTamtCdt=%s StartDate=%s EndDate=%s errors='%s'\n",
                CAMTMT940::sGetBANKalgemeen("transactions").c_str(),
                CAMTMT940::sGetBANKalgemeen("TOTamtCdt").c_str(),
                CAMTMT940::sGetBANKalgemeen("StartDate").c_str(),
                CAMTMT940::sGetBANKalgemeen("EndDate").c_str(), CAMTMT940::sERROR.Get().c_str());
    fs::remove_all(dir);
    return 0;
}
