// Builds a statement database of N entries (default one million) in a
// temporary folder, then times its export copy and its checked import
// (copy beside, quick_check, rename) and prints the peak memory.
#include "platform/db.h"
#include "statements/DatabaseTransfer.h"
#include "statements/StatementSchema.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Fills a scratch database, exports it, then imports that export back over the database it came
// from, so both timings cover the same entries. The order is fixed: CopyOut reads the filled file,
// and ReplaceWith reads what CopyOut wrote. The exit code is 0 when both transfers succeed, 1 when
// an insert or a transfer fails, and 2 when the database file cannot be created.
int main(int argc, char **argv)
{
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    fs::path dir =
        fs::temp_directory_path() / ("saldivo-transfer-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path data = dir / "data.sqlite";
    {
        // The connection and its statement live only in this block, so both are gone, the
        // statement first, before the file is copied and replaced.
        platform::Database db(data);
        if (!db.CreateDatabaseFile())
            return 2;
        db.Execute(StatementSchema::kCreateGeneriek);
        db.Execute(StatementSchema::CreateBalansen());
        db.Execute(StatementSchema::CreateTransactions());
        // One transaction spans the inserts; without it SQLite would commit every row separately
        // and the fill would take far longer.
        db.Begin();
        platform::Statement ins =
            db.Prepare("INSERT INTO Transactions (StmtIBAN, Amt, CdtDbtInd, BookgDt, Ustrd) "
                       "VALUES (?, ?, ?, ?, ?)");
        for (long r = 0; r < rows; ++r) {
            ins.Bind(1, std::string_view("NL91ABNA0417164300"));
            ins.Bind(2, double(r % 100000) + 0.25);
            ins.Bind(3, std::string_view(r % 2 ? "CRDT" : "DBIT"));
            ins.Bind(4, std::string_view("2026-12-21"));
            ins.Bind(5, std::string_view("Factuur 2026-" + std::to_string(r)));
            if (!ins.Execute()) {
                std::fprintf(stderr, "insert: %s\n", ins.ErrorMessage().c_str());
                return 1;
            }
        }
        db.Commit();
    }
    auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    auto t0 = std::chrono::steady_clock::now();
    DatabaseTransfer::Result out = DatabaseTransfer::CopyOut(data, dir / "export.ZRV");
    auto t1 = std::chrono::steady_clock::now();
    DatabaseTransfer::Result in = DatabaseTransfer::ReplaceWith(dir / "export.ZRV", data);
    auto t2 = std::chrono::steady_clock::now();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in kilobytes, as the high-water mark of the whole process, so the fill
    // counts towards it too.
    std::printf("database transfer: %ld entries, %.1f MB, export %.3f s, checked import %.3f s, "
                "peak memory %.1f MB\n",
                rows, double(fs::file_size(data)) / 1e6, seconds(t0, t1), seconds(t1, t2),
                double(ru.ru_maxrss) / 1024.0);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return out.Ok() && in.Ok() ? 0 : 1;
}
