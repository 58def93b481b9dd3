// Times the transaction list and the Benford test against bare sqlite3
// stepping the same rows, on a statement database given with --db FILE or,
// by default, one of --rows N made-up entries (1,000,000). Best of three runs
// each.
//
//   analysis_bench [--db FILE] [--rows N]
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>
#include <stdexcept>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "BenchTiming.h"
#include "StatementDbGen.h"
#include "analysis/Chisquare.h"
#include "analysis/Fendrix.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "statements/StatementSchema.h"

namespace fs = std::filesystem;

namespace {

// Amounts over several decades, so leading digits vary.
void makeEntries(const fs::path &file, int64_t n)
{
    // With a fixed seed and shape, only the number of rows differs between generated databases.
    gen::StatementDbShape shape;
    shape.rows = n;
    shape.accounts = 3;
    shape.seed = 20240101;
    shape.amounts = gen::StatementDbShape::Amounts::Decades;
    gen::WriteStatementDb(file, shape);
}

} // namespace

int main(int argc, char **argv)
{
    fs::path given;
    int64_t rows = 1000000;
    // Stops one short of the end so that argv[i + 1] exists; an option without its value is
    // ignored, as are unknown words.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--db") == 0)
            given = argv[i + 1];
        else if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::max<int64_t>(1, std::atoll(argv[i + 1]));
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("analysis_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path data = folder / "data.sqlite";
    if (given.empty()) {
        makeEntries(data, rows);
    } else {
        // The given database is linked, not copied. The target must be absolute, because a
        // relative one would be resolved from the link's own folder.
        fs::create_symlink(fs::absolute(given), data);
    }
    // Set ahead of the Fendrix calls, which are passed no path.
    DECLenFUNCT::fappDATA = platform::FolderItem(folder);

    // The transaction list.
    DatasetRef list;
    const double listTime = bench::BestOfThree([&] { list = Fendrix::DSanalyse(1); });
    // Selects eight columns; the stepping loop below reads columns 0 to 7 and has to change along
    // with this list.
    const std::string listSql = "SELECT StmtIBAN, BookgDt , ValDt,  " +
                                std::string(Fendrix::kSignedAmount) +
                                " AS Amount, Ustrd, PartyNm, PartyIBAN, AddtlNtryInf FROM "
                                "Transactions ORDER BY BookgDt ASC";
    sqlite3 *db = nullptr;
    sqlite3_open_v2(data.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Lets SQLite put the sorter's overflow for ORDER BY in temporary files instead of holding it
    // in memory.
    sqlite3_exec(db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
    size_t bytes = 0;
    // Preparing and finalizing lie inside the timed work, so each run pays for parsing and sorting
    // again.
    const double listFloor = bench::BestOfThree([&] {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, listSql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 8; ++c) {
                // Asking for text makes SQLite write numbers out as digits, and the byte count is
                // then that text's length. A NULL adds zero.
                sqlite3_column_text(st, c);
                bytes += size_t(sqlite3_column_bytes(st, c));
            }
        sqlite3_finalize(st);
    });
    std::printf("transaction list: rows=%lld time=%.3f floor=%.3f ratio=%.2f\n",
                static_cast<long long>(list->rowcount), listTime, listFloor, listTime / listFloor);
    // Lets go of the list before the Benford runs are timed.
    list.reset();

    // The Benford test.
    DatasetRef benford;
    const double benfordTime =
        bench::BestOfThree([&] { benford = Fendrix::DSbenfordLaw(false, false); });
    const std::string a(Fendrix::kAmount);
    // Multiplying by 100 brings cents in front of the decimal point: 0.37 becomes 37.0 and counts
    // as 3, not 0. abs drops the minus sign, which would otherwise be the first character.
    const std::string digitSql = "SELECT substr(cast(abs(" + a +
                                 " * 100) as text),1,1) FROM Transactions WHERE " + a + " <> 0";
    // Indexed by the character's byte, so digit d is counted at '0' + d; 256 places cover every
    // byte value.
    std::array<int64_t, 256> floorCounts{};
    const double benfordFloor = bench::BestOfThree([&] {
        // The work runs more than once, so without this the counts would add up over the runs.
        floorCounts.fill(0);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, digitSql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            if (const unsigned char *t = sqlite3_column_text(st, 0))
                ++floorCounts[t[0]];
        sqlite3_finalize(st);
    });
    // The nine counts summed inside SQLite, one row back: the engine copies the
    // digit's text for each sum, so on SQLite 3.46 this costs two to three
    // times the floor. Shown for comparison only.
    std::string sums;
    // A comparison in SQLite is 1 or 0, so each sum counts the rows that have that digit.
    for (int d = 1; d <= 9; ++d)
        sums += ", SUM(d='" + std::to_string(d) + "')";
    // LIMIT -1 drops no rows, but a subquery with a LIMIT is not merged into an aggregate query,
    // so the digit is worked out once per row and not again for each sum.
    const std::string sumsSql = "SELECT COUNT(*)" + sums + " FROM (SELECT substr(cast(abs(" + a +
                                " * 100) as text),1,1) AS d FROM Transactions WHERE " + a +
                                " <> 0 LIMIT -1)";
    // Column 0 of the result is COUNT(*), which makes column d the sum for digit d; element 0
    // stays zero.
    std::array<int64_t, 10> sumCounts{};
    const double sumsTime = bench::BestOfThree([&] {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sumsSql.c_str(), -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            for (int d = 1; d <= 9; ++d)
                sumCounts[size_t(d)] = sqlite3_column_int64(st, d);
        sqlite3_finalize(st);
    });
    sqlite3_close(db);
    // Differences here and in the next loop go to stderr only and leave the exit code alone.
    for (int d = 1; d <= 9; ++d)
        if (sumCounts[size_t(d)] != floorCounts[size_t('0' + d)])
            std::fprintf(stderr, "digit %d: %lld summed in SQL against %lld stepping\n", d,
                         static_cast<long long>(sumCounts[size_t(d)]),
                         static_cast<long long>(floorCounts[size_t('0' + d)]));
    int64_t n = 0;
    std::string counts;
    for (int d = 1; d <= 9; ++d) {
        // The observed count for digit d is text in row d, column 2; stoll throws if that is not a
        // number.
        const int64_t o = std::stoll(benford->GetCell(d, 2));
        n += o;
        counts += (d > 1 ? "," : "") + std::to_string(o);
        if (o != floorCounts[size_t('0' + d)])
            std::fprintf(stderr, "digit %d: %lld against %lld stepping\n", d,
                         static_cast<long long>(o),
                         static_cast<long long>(floorCounts[size_t('0' + d)]));
    }
    double chi2 = 0;
    for (int d = 1; d <= 9; ++d) {
        // Benford's expected count, N times log10(1 + 1/d). For N = 1000 that is about 301.0 for
        // digit 1 and 45.8 for digit 9.
        const double e = double(n) * std::log(1.0 + 1.0 / d) / std::log(10.0);
        const double o = double(std::stoll(benford->GetCell(d, 2)));
        // Observing 320 where 301.03 is expected adds about 1.20. With no entries e is zero, and
        // the test avoids 0 / 0.
        chi2 += n > 0 ? (o - e) * (o - e) / e : 0;
    }
    // Nine digit classes with a fixed total leave 8 degrees of freedom.
    std::printf("benford: N=%lld counts=%s chi2=%.6f p=%.17g time=%.3f floor=%.3f ratio=%.2f\n",
                static_cast<long long>(n), counts.c_str(), chi2, Chisquare::Pvalue(8, chi2),
                benfordTime, benfordFloor, benfordTime / benfordFloor);
    std::printf("benford, nine sums in SQL (bare sqlite3, for comparison): time=%.3f ratio=%.2f "
                "(%s)\n",
                sumsTime, sumsTime / benfordFloor, sqlite3_libversion());
    // With --db this removes the link and not the database it points to.
    fs::remove_all(folder);
    // Fails when the bare list read no bytes at all, as with an empty table; using the sum also
    // keeps those reads from being idle work.
    return bytes > 0 ? 0 : 1;
}
