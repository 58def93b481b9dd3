// Exports read back by the program's own import: the same signed amounts per
// account and the same opening and closing balance per statement.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/Money.h"
#include "support/DataFolder.h"
#include "support/WriterTestSupport.h"
#include "writers/ExportFrame.h"

namespace fs = std::filesystem;

namespace {

// Compares the figures an export is given with those an import finds in the exported file.
// FigureRecorder takes the place of a real writer in the export frame and notes amounts and
// balances as they pass. The same database is then exported by the job, the file is imported into
// a fresh data folder, and imported() reads the figures back from the tables. Both sides are whole
// cents with a sign, so they can be compared exactly.
struct Figures
{
    std::map<std::string, std::vector<int64_t>> amounts; // per account, in order
    std::vector<int64_t> openings, closings;             // per statement, in order
};

// The figures the exports write, through the export frame.
class FigureRecorder : public writers::StatementWriter
{
  public:
    Figures figures;
    writers::ExportColumns Columns() const override { return {}; }
    void Begin(writers::ExportOutput &, const writers::ExportStatement &s,
               const writers::ExportRow &) override
    {
        figures.openings.push_back(s.openingCents);
        figures.closings.push_back(s.ClosingCents());
    }
    void Row(writers::ExportOutput &, const writers::ExportStatement &, const writers::ExportRow &r,
             int64_t) override
    {
        // Rows are appended as the frame passes them, so the order within an account is part of
        // what is compared.
        figures.amounts[std::string(r.account)].push_back(r.SignedCents());
    }
    void End(writers::ExportOutput &, const writers::ExportStatement &) override {}
};

// The figures an import left in a statement database.
Figures imported(const fs::path &file)
{
    Figures f;
    platform::Database db(file);
    EXPECT_TRUE(db.Connect());
    // Row order is the order of storing, which stands for the order in the file that was read.
    platform::Statement rows =
        db.Prepare("SELECT StmtIBAN, " + std::string(Money::kSignedCentsSql) +
                   " FROM Transactions ORDER BY rowid");
    while (rows.Step())
        f.amounts[rows.ColumnText(0)].push_back(rows.ColumnInt(1));
    // Credit counts as positive and everything else as negative: 12.50 with DBIT becomes -1250.
    // Rounding comes before the cast, which would otherwise cut a value just below a whole cent
    // down to the cent beneath.
    platform::Statement balances =
        db.Prepare("SELECT Tp, (CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END) * "
                   "CAST(ROUND(Amt * 100) AS INTEGER) FROM Balansen ORDER BY rowid");
    // camt carries further balances: the opening is PRCD (OPBD where a
    // layout has no PRCD), the closing CLBD.
    std::vector<int64_t> opbd;
    while (balances.Step()) {
        const std::string tp = balances.ColumnText(0);
        if (tp == "PRCD")
            f.openings.push_back(balances.ColumnInt(1));
        else if (tp == "OPBD")
            opbd.push_back(balances.ColumnInt(1));
        else if (tp == "CLBD")
            f.closings.push_back(balances.ColumnInt(1));
    }
    // OPBD counts only if the import holds no PRCD at all. Taking both would give a statement two
    // openings and shift the list against the closings.
    if (f.openings.empty())
        f.openings = opbd;
    return f;
}

struct TripCase
{
    const char *name;
    const char *code;
    int64_t bank;
};

class RoundTrip : public writertest::WriterTest, public ::testing::WithParamInterface<TripCase>
{
};

TEST_P(RoundTrip, SameAmountsAndBalances)
{
    const TripCase c = GetParam();
    writertest::BuildExportData(dataFile());
    FigureRecorder recorder;
    // Recorded from the same database the job exports next, and before the data folder changes.
    writers::RunExport(platform::FolderItem(dataFile()), outFolder() / "figures", recorder);
    const Figures written = recorder.figures;

    // Kept beside the data folder and not in it, as the import below works in another one.
    const fs::path file = folder().parent_path() / (std::string("roundtrip.") + c.name);
    // A file left by an earlier run must not be taken for this export.
    fs::remove(file);
    RunExportJob(c.code, c.bank, file);
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();

    // The import needs an empty folder, or the rows of the source would be read along with those
    // of the file.
    const fs::path other = testsupport::UseFreshDataFolder(std::string("roundtrip-") + c.name);
    RunImportJob(file);
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    const Figures read = imported(other / "data.sqlite");
    // Comparing the whole maps also catches an account that is missing or added.
    EXPECT_EQ(read.amounts, written.amounts);
    EXPECT_EQ(read.openings, written.openings);
    EXPECT_EQ(read.closings, written.closings);
}

// The names become test names as well as parts of file and folder names, so they must be unique
// and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTrip,
    ::testing::Values(TripCase{"ofx", "11", 1}, TripCase{"ing", "20", 1},
                      TripCase{"abnamro", "20", 2}, TripCase{"rabobank", "20", 3},
                      TripCase{"form4", "20", 4}, TripCase{"general", "20", 99},
                      TripCase{"camt1", "10", 1}, TripCase{"camt2", "10", 2},
                      TripCase{"camt3", "10", 3}, TripCase{"camt4", "10", 4},
                      TripCase{"camt99", "10", 99}, TripCase{"camt7", "10", 7}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
