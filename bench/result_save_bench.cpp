// Saving the transaction list (a table that reads its rows when shown) of a
// statement database of N rows (default 1,000,000) as XLSX and as ODS:
//
//   gathered  every cell read into memory first (the list's ReadAll), then
//             the writer over the held cells: the old path of the save
//   streamed  the writer over the list itself, its rows as its query gives them
//
// Each line gives the seconds and peak_MB=, the peak resident memory the save
// added above the program with the list open (its order read). The goal of
// the streamed save is a peak of at most 64 MB.
//
//   result_save_bench [--rows N] [--keep DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "BenchTiming.h"
#include "PeakMemory.h"
#include "StatementDbGen.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LazyDataset.h"
#include "writers/ODSwrite.h"

namespace fs = std::filesystem;

namespace {

// The list's own query: the transaction list of the result window.
std::shared_ptr<LazyDataset> openList(const fs::path &file)
{
    platform::Database db(file);
    if (!db.Connect() ||
        !db.Execute("CREATE INDEX IF NOT EXISTS TransactionsBookgDtStmtIBAN ON Transactions "
                    "(BookgDt, StmtIBAN)"))
        return nullptr;
    db.Close();
    LazyDataset::Query q;
    q.file = file;
    q.columns = "StmtIBAN, BookgDt , ValDt,  ((CASE WHEN CdtDbtInd='CRDT' THEN 1 ELSE -1 END) * "
                "(CASE WHEN Details='true' THEN AmtDtlsAmt ELSE Amt END)) AS Amount, Ustrd, "
                "PartyNm, PartyIBAN, AddtlNtryInf";
    q.from = " FROM Transactions";
    q.order = " ORDER BY BookgDt ASC, StmtIBAN, rowid";
    q.types = {1, 3, 3, 2, 1, 1, 1, 1};
    std::string error;
    std::shared_ptr<LazyDataset> ds = LazyDataset::Open(std::move(q), &error);
    if (!ds)
        std::fprintf(stderr, "the list does not open: %s\n", error.c_str());
    else
        ds->Reach(ds->rowcount);
    return ds;
}

struct Outcome
{
    double seconds = 0, peakMB = 0;
    int64_t rows = 0;
};

Outcome save(const std::shared_ptr<LazyDataset> &list, bool gathered, bool ods,
             const fs::path &target)
{
    malloc_trim(0);
    const long base = bench::ResetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    ODSwrite w;
    w.datasetIN = gathered ? HeldCells(list) : list;
    w.fODSfileOUT = platform::FolderItem(target);
    if (ods)
        w.maakODSbestand();
    else
        w.XLSXcreate();
    w.datasetIN.reset();
    Outcome o;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    o.peakMB = bench::PeakMBAbove(base);
    o.rows = w.iRowCount.load();
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    int64_t rows = 1000000;
    fs::path keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            rows = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--keep"))
            keep = argv[i + 1];
    }
    const fs::path work =
        keep.empty() ? fs::temp_directory_path() / ("result_save_bench_" + std::to_string(getpid()))
                     : keep;
    fs::create_directories(work / "out");
    const fs::path file = work / "data.sqlite";
    if (!fs::exists(file)) {
        gen::StatementDbShape shape;
        shape.rows = rows;
        gen::WriteStatementDb(file, shape);
    }
    bool ok = true;
    {
        const std::shared_ptr<LazyDataset> list = openList(file);
        if (!list)
            return 1;
        for (const bool ods : {false, true}) {
            for (const bool gathered : {true, false}) {
                const char *kind = ods ? "ods" : "xlsx";
                const fs::path target =
                    work / "out" / (std::string(gathered ? "gathered." : "streamed.") + kind);
                const Outcome o = save(list, gathered, ods, target);
                std::printf("%s %s rows=%lld seconds=%.2f peak_MB=%.1f\n", kind,
                            gathered ? "gathered" : "streamed", static_cast<long long>(o.rows),
                            o.seconds, o.peakMB);
                std::fflush(stdout);
                if (!gathered)
                    ok = ok && o.rows == list->rowcount && o.peakMB <= 64;
            }
        }
    }
    if (keep.empty())
        fs::remove_all(work);
    return ok ? 0 : 1;
}
