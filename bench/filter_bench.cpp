// The smart filter's pivot table and filtered list through the query builder,
// each paired with its floor in one run (A, B, A, B ..., the median of the
// per-pair ratios):
//
//   pivot       row StmtIBAN, column PartyNm (200 names), Som of Amt, on
//               1,000,000 made-up entries; floor: the value pass and the
//               grouped sums stepped with the sqlite3 C API
//   pivot wide  the same over M rows of M distinct names of W bytes each
//               (default 1,000,000 of 2,048); peak_MB= the peak resident
//               memory above the process before it, cancel_s= how long a stop
//               asked two seconds into a run took to end it
//   pivot tall  row PartyNm, column StmtId, Som of Amt, over N entries
//               (default 600,000) of R row values (300,000) by C column
//               values (255); peak_MB= the peak resident memory above the
//               process before it, read_s= a pass over every cell
//   list        StmtIBAN, BookgDt, Amt where PartyNm is "O'Brien|Jansen" and
//               Amt above 100; floor: the same SELECT through the sqlite3 C
//               API, every column read as text
//
//   filter_bench [--db FILE] [--rows N] [--wide-rows M] [--width W] [--pairs P]
//                [--keep DIR] [--tall-rows R] [--tall-columns C] [--tall-entries N]
//
// --rows N makes the entries of the pivot and the list N instead of 1,000,000.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "PairedRuns.h"
#include "StatementDbGen.h"
#include "filters/FilterQuery.h"
#include "platform/db.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

class Progress : public FilterQueryProgress
{
  public:
    void BeginCount(int64_t) override {}
    void CountOne() override {}
    bool StopRequested() const override { return stop.load(std::memory_order_relaxed); }
    std::atomic<bool> stop{false};
};

// 200 counter-party names, the list's two among them.
void makeEntries(const fs::path &file, int64_t n)
{
    gen::StatementDbShape shape;
    shape.rows = n;
    shape.accounts = 5;
    shape.seed = 20240202;
    shape.names = {"O'Brien", "Jansen"};
    for (int i = 2; i < 200; ++i)
        shape.names.push_back("Tegenpartij " + std::to_string(i));
    gen::WriteStatementDb(file, shape);
}

// rows entries over five accounts, each with a counter-party name of its own
// of width bytes.
void makeWide(const fs::path &file, int64_t rows, int width)
{
    gen::StatementDbShape shape;
    gen::WriteStatementDb(file, shape);
    platform::Database db(file);
    if (!db.Connect() ||
        !db.Execute("WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < ?) "
                    "INSERT INTO Transactions (StmtIBAN, PartyNm, Amt, CdtDbtInd) "
                    "SELECT 'NL0' || (x % 5), printf('%09d', x) || "
                    "substr(replace(hex(zeroblob(?)), '0', char(97 + x % 26)), 1, ?), "
                    "(x % 100000) * 0.01, 'CRDT' FROM k",
                    {platform::SqlValue(rows), platform::SqlValue(int64_t(width / 2 + 1)),
                     platform::SqlValue(int64_t(width - 9))}))
        throw std::runtime_error(db.ErrorMessage());
}

// entries rows of rowValues names by columnValues statement ids.
void makeTall(const fs::path &file, int64_t entries, int64_t rowValues, int64_t columnValues)
{
    gen::StatementDbShape shape;
    gen::WriteStatementDb(file, shape);
    platform::Database db(file);
    if (!db.Connect() ||
        !db.Execute("WITH RECURSIVE k(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM k WHERE x < ?) "
                    "INSERT INTO Transactions (StmtIBAN, PartyNm, StmtId, Amt, CdtDbtInd) "
                    "SELECT 'NL01', printf('Party %07d', x % ?), printf('S%03d', x % ?), "
                    "(x % 100000) * 0.01, 'CRDT' FROM k",
                    {platform::SqlValue(entries - 1), platform::SqlValue(rowValues),
                     platform::SqlValue(columnValues)}))
        throw std::runtime_error(db.ErrorMessage());
}

// Steps a statement, reading every column as text.
void stepBare(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < n; ++c)
            sqlite3_column_text(st, c);
    sqlite3_finalize(st);
}

sqlite3 *openBare(const fs::path &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
    return db;
}

FilterQueryInput pivotOf(const std::string &row, const std::string &col)
{
    FilterQueryInput in;
    in.table = "Transactions";
    in.pivot = true;
    in.rowField = row;
    in.colField = col;
    in.valueField = "Amt";
    in.operation = "Som";
    return in;
}

bool run(const fs::path &data, const FilterQueryInput &in, FilterQueryResult &result,
         Progress &progress)
{
    result = FilterQuery::Uitvoeren(data, in, progress);
    if (result.status != FilterQueryResult::Status::Done) {
        std::fprintf(stderr, "filter_bench: %s\n", result.message.c_str());
        return false;
    }
    return true;
}

const char *kPivotFloor[] = {"SELECT DISTINCT PartyNm FROM Transactions",
                             "SELECT StmtIBAN, PartyNm, SUM(Amt) FROM Transactions GROUP BY 1, 2"};

} // namespace

int main(int argc, char **argv)
{
    fs::path given, keep;
    int64_t rows = 1000000, wideRows = 1000000, tallRows = 300000, tallColumns = 255,
            tallEntries = 600000;
    int width = 2048, pairs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--db"))
            given = argv[i + 1];
        else if (!std::strcmp(argv[i], "--rows"))
            rows = std::max<int64_t>(1, std::atoll(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--wide-rows"))
            wideRows = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--width"))
            width = std::max(16, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--pairs"))
            pairs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--tall-rows"))
            tallRows = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--tall-columns"))
            tallColumns = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--tall-entries"))
            tallEntries = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--keep"))
            keep = argv[i + 1];
    }
    const fs::path folder =
        keep.empty() ? fs::temp_directory_path() / ("filter_bench_" + std::to_string(::getpid()))
                     : keep;
    fs::create_directories(folder);
    const fs::path data = folder / "data.sqlite";
    const fs::path wide =
        folder / ("wide-" + std::to_string(wideRows) + "-" + std::to_string(width) + ".sqlite");
    if (!given.empty()) {
        fs::remove(data);
        fs::create_symlink(fs::absolute(given), data);
    } else if (!fs::exists(data)) {
        makeEntries(data, rows);
    }
    Progress progress;
    FilterQueryResult result;

    // A pivot of many rows by the most columns it shows: its peak memory.
    if (tallRows > 0) {
        const fs::path tall =
            folder / ("tall-" + std::to_string(tallEntries) + "-" + std::to_string(tallRows) + "x" +
                      std::to_string(tallColumns) + ".sqlite");
        if (!fs::exists(tall))
            makeTall(tall, tallEntries, tallRows, tallColumns);
        malloc_trim(0);
        const double before = bench::ResidentMB();
        bench::ResetPeak();
        const double s =
            bench::Seconds([&] { run(tall, pivotOf("PartyNm", "StmtId"), result, progress); });
        const double peak = bench::PeakMB() - before;
        int64_t cells = 0;
        const double read = bench::Seconds([&] {
            if (result.data)
                result.data->VisitRows(0, result.data->rowcount,
                                       [&](int64_t, const std::string *row) {
                                           for (int64_t c = 0; c < result.data->colcount; ++c)
                                               cells += !row[c].empty();
                                           return true;
                                       });
        });
        std::printf("pivot tall: entries=%lld rows=%lld columns=%lld seconds=%.2f "
                    "peak_MB=%.1f read_s=%.2f cells_filled=%lld\n",
                    static_cast<long long>(tallEntries),
                    static_cast<long long>(result.data ? result.data->rowcount : -1),
                    static_cast<long long>(result.data ? result.data->colcount - 1 : -1), s, peak,
                    read, static_cast<long long>(cells));
        std::fflush(stdout);
        result = FilterQueryResult();
        malloc_trim(0);
    }

    // The pivot of 200 names.
    sqlite3 *db = openBare(data);
    const FilterQueryInput pivot = pivotOf("StmtIBAN", "PartyNm");
    if (!run(data, pivot, result, progress))
        return 1;
    int64_t cents = 0;
    const Dataset &ds = *result.data;
    for (int64_t r = 1; r <= ds.rowcount; ++r)
        for (int64_t c = 2; c <= ds.colcount; ++c)
            cents += std::llround(platform::Val(ds.GetCell(r, c)) * 100.0);
    std::printf("pivot: rows=%lld columns=%lld total=%lld.%02lld ",
                static_cast<long long>(ds.rowcount), static_cast<long long>(ds.colcount - 1),
                static_cast<long long>(cents / 100),
                static_cast<long long>(std::llabs(cents % 100)));
    const bench::Pairs p = bench::PairedRuns(
        pairs, [&] { run(data, pivot, result, progress); },
        [&] {
            for (const char *sql : kPivotFloor)
                stepBare(db, sql);
        });
    std::printf("seconds=%.3f floor_s=%.3f ratio=%.2f\n", p.a, p.b, p.ratio);
    std::fflush(stdout);

    // The list in one pass.
    FilterQueryInput list;
    list.table = "Transactions";
    list.fields = {"StmtIBAN", "BookgDt", "Amt"};
    list.veld = {"PartyNm", "Amt"};
    list.op = {"gelijk aan", "groter dan"};
    list.waarde = {"O'Brien|Jansen", "100"};
    if (!run(data, list, result, progress))
        return 1;
    const int64_t listRows = result.data->rowcount;
    const bench::Pairs l = bench::PairedRuns(
        pairs, [&] { run(data, list, result, progress); },
        [&] {
            stepBare(db, "SELECT \"StmtIBAN\", \"BookgDt\", \"Amt\" FROM \"Transactions\" WHERE "
                         "\"PartyNm\" IN ('O''Brien', 'Jansen') AND \"Amt\" > 100");
        });
    std::printf("list: rows=%lld seconds=%.3f floor_s=%.3f ratio=%.2f\n",
                static_cast<long long>(listRows), l.a, l.b, l.ratio);
    std::fflush(stdout);
    sqlite3_close(db);

    // The pivot of a column of wide values, every one different.
    if (wideRows > 0) {
        if (!fs::exists(wide))
            makeWide(wide, wideRows, width);
        const FilterQueryInput widePivot = pivotOf("StmtIBAN", "PartyNm");
        sqlite3 *w = openBare(wide);
        double peak = 0;
        const bench::Pairs pw = bench::PairedMedians(
            std::min(pairs, 3),
            [&] {
                result = FilterQueryResult();
                malloc_trim(0);
                const double before = bench::ResidentMB();
                bench::ResetPeak();
                const double s = bench::Seconds([&] { run(wide, widePivot, result, progress); });
                peak = std::max(peak, bench::PeakMB() - before);
                return s;
            },
            [&] {
                return bench::Seconds([&] {
                    for (const char *sql : kPivotFloor)
                        stepBare(w, sql);
                });
            });
        sqlite3_close(w);
        // A stop two seconds in.
        double cancel = 0;
        {
            Progress stopping;
            std::atomic<double> askedAt{0};
            std::thread stopper([&] {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                askedAt = std::chrono::duration<double>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
                stopping.stop = true;
            });
            const FilterQueryResult r = FilterQuery::Uitvoeren(wide, widePivot, stopping);
            const double back =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            stopper.join();
            cancel = r.status == FilterQueryResult::Status::Cancelled ? back - askedAt : -1;
        }
        std::printf("pivot wide: values=%lld width=%d columns=%lld seconds=%.2f floor_s=%.2f "
                    "ratio=%.2f peak_MB=%.1f cancel_s=%.3f\n",
                    static_cast<long long>(wideRows), width,
                    static_cast<long long>(result.data ? result.data->colcount - 1 : -1), pw.a,
                    pw.b, pw.ratio, peak, cancel);
    }
    if (keep.empty())
        fs::remove_all(folder);
    return 0;
}
