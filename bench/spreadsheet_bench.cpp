// The spreadsheet writers against their floors, in one run:
//   xlsx: ODSwrite::XLSXcreate against libxlsxwriter (constant memory) writing
//         the same cells, formats and files from prepared values;
//   excel (with --database FILE): WriteExcel of a statement database against
//         the same query stepped and the same cells written.
// The ODS package has its own benchmark, ods_bench.
//
//   build/bench/spreadsheet_bench [--rows N] [--keep DIR] [--database FILE]
//
// The table has N rows (default 1,000,000) of 8 columns of types 1, 2, 3, 4,
// 5, 1, 2, 3, every cell set, some texts not ASCII. Each line gives the
// seconds, ratio= and extra_MB= (peak memory above the filled table). Exits 1
// when a ratio is over its goal (1.3, 1.3) or extra_MB reaches 64.
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PeakMemory.h"
#include "ResultTable.h"
#include "platform/date.h"
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "writers/ODSwrite.h"
#include "writers/StatementBalance.h"
#include "writers/Writers.h"
#include "writers/XLSXParts.h"
#include "writers/XLSXWriteExcel.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// One prepared cell: what the floor writes without reading any text.
struct Prepared
{
    // Taken from the column's entry in bench::kResultTypes and used to pick the libxlsxwriter call
    // in the timed loop.
    int kind = 0; // 1 text, 2 amount, 3 date, 5 count
    double number = 0;
    lxw_datetime date{};
};

// Parses all numbers and dates before the clock starts, so the time covers only the library's
// writing and packing. Texts and headings are still taken from ds, which has to stay unchanged
// while this runs. L is the number of data rows a workbook holds before the next part begins.
double libxlsxwriterFloor(const Dataset &ds, const fs::path &dir, int64_t L)
{
    std::vector<Prepared> cells(ds.sData.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        Prepared &p = cells[i];
        // The cells lie row after row in one flat vector, eight to a row, so i % 8 is the column:
        // cell 17 is column 1 of the third row.
        p.kind = int(bench::kResultTypes[i % 8]);
        if (p.kind == 2 || p.kind == 5)
            p.number = XLSXParts::Number(ds.sData[i]);
        if (p.kind == 3) {
            // Dereferenced without a check, so every type 3 cell must hold a day that parses.
            const platform::Date d = *XLSXParts::Day(ds.sData[i]);
            p.date = {int(d.Year()), int(d.Month()), int(d.Day()), 0, 0, 0};
        }
    }
    const int64_t rows = int64_t(ds.sData.size()) / 8;
    // Used only to choose the file name: with L at 1,000 a table of 999 rows gives 0 and goes to
    // floor.xlsx, while one of 1,000 gives 1 and gets part names from the first file on.
    const int64_t full = rows / L;
    const auto t0 = Clock::now();
    int64_t row = 0, part = 1;
    // The option takes a non-const char pointer, so the path is kept in a string of its own, which
    // has to outlive every workbook opened with opt.
    std::string tmp = dir.string();
    lxw_workbook_options opt{};
    // In this mode the library writes a row out once a later one is begun, so cells must arrive in
    // row order, as the loop below delivers them.
    opt.constant_memory = LXW_TRUE;
    opt.tmpdir = tmp.data();
    opt.use_zip64 = LXW_TRUE;
    // Formats belong to the workbook that made them and go when it is closed, so each part builds
    // all five again: text, heading, date, amount and count.
    auto open = [&](int64_t p, lxw_workbook *&wb, lxw_worksheet *&ws, lxw_format **f) {
        const fs::path file =
            full == 0 ? dir / "floor.xlsx" : XLSXParts::PartPath(dir / "floor.xlsx", p);
        wb = workbook_new_opt(file.c_str(), &opt);
        for (int k = 0; k < 5; ++k)
            f[k] = workbook_add_format(wb);
        format_set_align(f[0], LXW_ALIGN_LEFT);
        format_set_align(f[1], LXW_ALIGN_LEFT);
        format_set_bold(f[1]);
        format_set_align(f[2], LXW_ALIGN_LEFT);
        format_set_num_format(f[2], "yyyy-mm-dd");
        format_set_align(f[3], LXW_ALIGN_RIGHT);
        format_set_num_format_index(f[3], 4);
        format_set_align(f[4], LXW_ALIGN_RIGHT);
        format_set_num_format_index(f[4], 3);
        ws = workbook_add_worksheet(wb, "Mutaties");
        worksheet_set_column(ws, 1, 8, 14, nullptr);
    };
    lxw_workbook *wb;
    lxw_worksheet *ws;
    lxw_format *f[5];
    open(part, wb, ws, f);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int col = int(i % 8);
        if (col == 0) {
            // Row is 0 only at the start of a part. The headings go there and the increment below
            // puts the first data row on sheet row 1.
            if (row == 0)
                for (int c = 0; c < 8; ++c)
                    worksheet_write_string(ws, 0, lxw_col_t(c), ds.sHead[size_t(c)].c_str(), f[1]);
            ++row;
        }
        Prepared &p = cells[i];
        if (p.kind == 1)
            worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), ds.sData[i].c_str(), f[0]);
        else if (p.kind == 2)
            worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), p.number, f[3]);
        else if (p.kind == 5)
            worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), p.number, f[4]);
        else
            worksheet_write_datetime(ws, lxw_row_t(row), lxw_col_t(col), &p.date, f[2]);
        // Tested after the last column, so a row is never divided over two parts. Setting row back
        // to 0 makes the next cell write the headings again.
        if (col == 7 && row == L) {
            workbook_close(wb);
            open(++part, wb, ws, f);
            row = 0;
        }
    }
    // Closing assembles and zips the package, so it has to happen before the time is taken.
    workbook_close(wb);
    return seconds(t0);
}

// The statement export's query stepped and its 45 cells a row written, without the writer.
double excelFloor(const fs::path &db, const fs::path &dir)
{
    // The clock starts before the database is opened, so connecting and sorting the rows count
    // here.
    const auto t0 = Clock::now();
    platform::Database con(db);
    con.Connect();
    // Lets SQLite keep the temporary data of the ORDER BY in a file instead of in memory.
    con.Execute("PRAGMA temp_store=FILE");
    platform::Statement st = con.Prepare("SELECT * FROM Transactions ORDER BY StmtIBAN, "
                                         "CAST(StmtElctrncSeqNb AS INTEGER), BookgDt ASC");
    std::string tmp = dir.string();
    lxw_workbook_options opt{};
    opt.constant_memory = LXW_TRUE;
    opt.tmpdir = tmp.data();
    opt.use_zip64 = LXW_TRUE;
    const int64_t L = DECLenFUNCT::ISplitSET;
    int64_t row = 0, part = 0;
    lxw_workbook *wb = nullptr;
    lxw_worksheet *ws = nullptr;
    lxw_format *text = nullptr, *amount = nullptr, *date = nullptr;
    // Part goes up before it is used, so the files run from floor_1.xlsx even when there is only
    // one. The second sheet is created but gets no cells.
    auto open = [&] {
        wb = workbook_new_opt((dir / ("floor_" + std::to_string(++part) + ".xlsx")).c_str(), &opt);
        text = workbook_add_format(wb);
        amount = workbook_add_format(wb);
        format_set_num_format_index(amount, 4);
        date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        ws = workbook_add_worksheet(wb, "Mutaties");
        workbook_add_worksheet(wb, "Bankmutatie info");
    };
    open();
    const int n = st.ColumnCount();
    while (st.Step()) {
        if (row == 0)
            for (int c = 0; c < 45; ++c)
                worksheet_write_string(ws, 0, lxw_col_t(c), "head", text);
        ++row;
        // Stops at the query's own column count if the table has fewer than 45 columns.
        for (int c = 0; c < 45 && c < n; ++c) {
            const std::string v = st.ColumnText(c);
            if (v.empty())
                continue;
            // These numbers are positions in the SELECT * result, so they depend on the order of
            // the columns in Transactions and must change along with it.
            if (c == 10 || c == 11 || c == 13 || c == 38 || c == 42)
                worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(c), st.ColumnDouble(c),
                                       amount);
            else if (c == 1 || c == 5 || c == 14 || c == 15) {
                // Every filled date cell gets the same fixed day: the stored text is not parsed,
                // and only the cost of writing a date is measured.
                lxw_datetime d{2024, 1, 1, 0, 0, 0};
                worksheet_write_datetime(ws, lxw_row_t(row), lxw_col_t(c), &d, date);
            } else
                worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(c), v.c_str(), text);
        }
        if (row == L) {
            workbook_close(wb);
            open();
            row = 0;
        }
    }
    workbook_close(wb);
    return seconds(t0);
}

} // namespace

int main(int argc, char **argv)
{
    int64_t rows = 1000000;
    fs::path keep, database;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rows" && i + 1 < argc)
            rows = std::atoll(argv[++i]);
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else if (a == "--database" && i + 1 < argc)
            database = argv[++i];
        else {
            // An option at the end without its value also lands here, since each test asks for a
            // following argument. Code 2 stays distinct from the 1 of a missed goal.
            std::fprintf(stderr, "usage: %s [--rows N] [--keep DIR] [--database FILE]\n", argv[0]);
            return 2;
        }
    }
    const fs::path work =
        fs::temp_directory_path() / ("spreadsheet_bench-" + std::to_string(getpid()));
    // With --keep only the writer's workbook lands outside work and survives the removal at the
    // end; the floor's files go either way.
    const fs::path out = keep.empty() ? work / "out" : keep;
    fs::create_directories(out);
    fs::create_directories(work / "floor");
    fs::create_directories(work / "data");
    DECLenFUNCT::fappDATA = platform::FolderItem(work / "data");
    bool ok = true;

    const DatasetRef ds = bench::MakeResultTable(rows);
    {
        ODSwrite w;
        w.datasetIN = ds;
        w.fODSfileOUT = platform::FolderItem(out / "result.xlsx");
        // Reset once the table is filled, so the table's memory is part of the base and not of
        // extra.
        const long base = bench::ResetPeak();
        const auto t0 = Clock::now();
        w.XLSXcreate();
        const double writer = seconds(t0);
        // Read before the floor runs, because its prepared cells would otherwise raise the peak.
        const double extra = bench::PeakMBAbove(base);
        const double floor = libxlsxwriterFloor(*ds, work / "floor", DECLenFUNCT::ISplitSET);
        const double ratio = writer / floor;
        std::printf("xlsx rows=%lld writer=%.2fs libxlsxwriter=%.2fs ratio=%.2f extra_MB=%.1f\n",
                    static_cast<long long>(rows), writer, floor, ratio, extra);
        // A writer of 12.5 s over a floor of 10 s gives 1.25 and passes; exactly 1.3 still does,
        // but exactly 64 MB does not.
        ok = ok && ratio <= 1.3 && extra < 64;
    }
    if (!database.empty()) {
        // The writer reads data.sqlite in the data folder.
        const fs::path link = work / "data" / "data.sqlite";
        // The path is made absolute because a relative link target is resolved from the link's own
        // folder, not from the working directory.
        fs::create_symlink(fs::absolute(database), link);
        CAMTMT940::fBankFiles = {platform::FolderItem(work / "floor" / "excel.xlsx")};
        writers::iExcelQueryPauseMs = 0;
        // One trial call, made before the clock starts, finds out whether opening balances can be
        // had. If it throws, the export runs with a callback that returns 0 for each, and the
        // output line says so.
        bool realSaldo = true;
        try {
            writers::dGetSaldo("", "", "2024-01-01");
        } catch (const std::exception &) {
            realSaldo = false;
        }
        const auto t0 = Clock::now();
        if (realSaldo)
            writers::WriteExcel();
        else
            writers::WriteExcelWith(
                [](const std::string &, const std::string &, const std::string &) { return 0.0; });
        const double writer = seconds(t0);
        const double floor = excelFloor(database, work / "floor");
        const double ratio = writer / floor;
        // The temporary string with the error text lives until the end of this whole statement, so
        // its c_str() is still valid while printf reads it.
        std::printf("excel rows=%lld writer=%.2fs floor=%.2fs ratio=%.2f%s%s\n",
                    static_cast<long long>(CAMTMT940::iBANKcurrent.load()), writer, floor, ratio,
                    realSaldo ? "" : " (opening balances 0: dGetSaldo not available)",
                    CAMTMT940::sERROR.Empty() ? ""
                                              : (" error: " + CAMTMT940::sERROR.Get()).c_str());
        ok = ok && ratio <= 1.3;
    }
    // Removes the link to the database but not the file it points to, as remove_all does not
    // follow symbolic links.
    fs::remove_all(work);
    return ok ? 0 : 1;
}
