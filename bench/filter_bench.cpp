// Times the smart filter's pivot table and filtered list through the query
// builder against bare sqlite3 stepping the least SQL that gives the same
// result, on a statement database given with --db FILE or, by default, one
// of 1,000,000 made-up entries with 200 counter-party names. Best of three.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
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
#include "filters/FilterQuery.h"
#include "platform/db.h"
#include "platform/text.h"
#include "statements/StatementSchema.h"

namespace fs = std::filesystem;

namespace {

class NoProgress : public FilterQueryProgress
{
  public:
    void BeginCount(int64_t) override {}
    void CountOne() override {}
    bool StopRequested() const override { return false; }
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

} // namespace

int main(int argc, char **argv)
{
    fs::path given;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--db") == 0)
            given = argv[i + 1];
    const fs::path folder =
        fs::temp_directory_path() / ("filter_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path data = folder / "data.sqlite";
    if (given.empty())
        makeEntries(data, 1000000);
    else
        fs::create_symlink(fs::absolute(given), data);

    sqlite3 *db = nullptr;
    sqlite3_open_v2(data.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
    NoProgress progress;

    FilterQueryInput pivot;
    pivot.table = "Transactions";
    pivot.pivot = true;
    pivot.rowField = "StmtIBAN";
    pivot.colField = "PartyNm";
    pivot.valueField = "Amt";
    pivot.operation = "Som";
    FilterQueryResult result;
    const double pivotTime =
        bench::BestOfThree([&] { result = FilterQuery::Uitvoeren(data, pivot, progress); });
    if (result.status != FilterQueryResult::Status::Done) {
        std::fprintf(stderr, "pivot: %s\n", result.message.c_str());
        return 1;
    }
    int64_t cents = 0;
    const Dataset &ds = *result.data;
    for (int64_t r = 1; r <= ds.rowcount; ++r)
        for (int64_t c = 2; c <= ds.colcount; ++c)
            cents += std::llround(platform::Val(ds.GetCell(r, c)) * 100.0);
    const double pivotFloor = bench::BestOfThree([&] {
        stepBare(db, "SELECT DISTINCT PartyNm FROM Transactions");
        stepBare(db, "SELECT StmtIBAN, PartyNm, SUM(Amt) FROM Transactions GROUP BY 1, 2");
    });
    std::printf("pivot: rows=%lld columns=%lld total=%lld.%02lld time=%.3f floor=%.3f ratio=%.2f\n",
                static_cast<long long>(ds.rowcount), static_cast<long long>(ds.colcount - 1),
                static_cast<long long>(cents / 100),
                static_cast<long long>(std::llabs(cents % 100)), pivotTime, pivotFloor,
                pivotTime / pivotFloor);

    FilterQueryInput list;
    list.table = "Transactions";
    list.fields = {"StmtIBAN", "BookgDt", "Amt"};
    list.veld = {"PartyNm", "Amt"};
    list.op = {"gelijk aan", "groter dan"};
    list.waarde = {"O'Brien|Jansen", "100"};
    const double listTime =
        bench::BestOfThree([&] { result = FilterQuery::Uitvoeren(data, list, progress); });
    if (result.status != FilterQueryResult::Status::Done) {
        std::fprintf(stderr, "list: %s\n", result.message.c_str());
        return 1;
    }
    const double listFloor = bench::BestOfThree([&] {
        stepBare(db, "SELECT StmtIBAN, BookgDt, Amt FROM Transactions WHERE PartyNm IN "
                     "('O''Brien', 'Jansen') AND Amt > 100");
    });
    std::printf("list: rows=%lld time=%.3f floor=%.3f ratio=%.2f\n",
                static_cast<long long>(result.data->rowcount), listTime, listFloor,
                listTime / listFloor);
    sqlite3_close(db);
    fs::remove_all(folder);
    return 0;
}
