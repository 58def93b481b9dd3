// Times the statement export of the job against its floor on this machine,
// in one run: the floor is the export's main query on a connection set up
// alike, every row stepped and every column read, and as many bytes as the
// export wrote going through one buffered output stream into a file written
// as the export writes its target (temporary file, sync, rename).
//
//   export_bench --data DIR --code 96|11|20|10 [--bank N] [--repeat K] --out FILE
//   export_bench --data DIR --tree 1 --out FILE
//
// Prints rows= export_s= floor_s= ratio= peak_anon_MB= (the largest RssAnon
// sampled during the exports: SQLite maps its sort files, so the resident
// size would count them), then the same times in CPU seconds. Each is run K times (default 3), in
// turn, and the fastest counts. Exits 1 when the export reports an error.
// With --tree the camt.053 document tree of the data set is built once and
// its anonymous memory per row printed (tree_bytes_per_row=).
#include "bankjob/BankJob.h"
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "writers/CAMTWRITER.h"
#include "writers/ExportFrame.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// CPU seconds of the process so far (user and system), steadier than the
// wall clock on a busy machine.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double rssAnonMB()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("RssAnon:", 0) == 0)
            return std::atof(line.c_str() + 8) / 1024.0;
    return 0;
}

writers::ExportColumns columnsOf(const std::string &code)
{
    if (code == "96")
        return {true, true, true};
    if (code == "11")
        return {false, true, false};
    if (code == "10")
        return writers::CAMT053Columns();
    return {true, true, false};
}

// The floor: the main query read whole, and bytes written through one stream.
double floorSeconds(const fs::path &data, const std::string &code, uint64_t bytes,
                    const fs::path &out, int64_t &rows)
{
    const auto start = Clock::now();
    platform::Database db(data);
    if (!db.Connect())
        return -1;
    db.Execute("PRAGMA temp_store=FILE");
    platform::Statement st = db.Prepare(writers::ExportQuery(columnsOf(code), ""));
    // Written as every output file of the program is: a temporary file beside
    // the target, synced and renamed over it.
    platform::AtomicFile file(out);
    platform::BinaryOutputStream &stream = file.Stream();
    const int columns = st.ColumnCount();
    uint64_t sum = 0, perRow = 0;
    rows = 0;
    std::string chunk;
    // Read as the export reads them: the sequence number as an integer, the
    // key flag and the cents as integers, the rest as texts.
    auto integer = [](int c) { return c == 2 || c == 3 || c == 7; };
    while (st.Step()) {
        for (int c = 0; c < columns; ++c)
            sum += integer(c) ? uint64_t(st.ColumnInt(c)) : st.ColumnView(c).size();
        ++rows;
    }
    perRow = rows ? bytes / uint64_t(rows) + 1 : bytes;
    chunk.assign(std::max<uint64_t>(perRow, 1), 'x');
    for (uint64_t written = 0; written < bytes;) {
        const uint64_t n = std::min<uint64_t>(chunk.size(), bytes - written);
        stream.Write(std::string_view(chunk.data(), n));
        written += n;
    }
    file.Commit();
    if (sum == 42)
        std::printf(" ");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    std::string dataDir, code, outFile;
    int64_t bank = 1;
    int repeat = 3;
    bool tree = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--data")
            dataDir = argv[i + 1];
        else if (a == "--code")
            code = argv[i + 1];
        else if (a == "--bank")
            bank = std::atoll(argv[i + 1]);
        else if (a == "--repeat")
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--tree")
            tree = std::atoi(argv[i + 1]) != 0;
        else if (a == "--out")
            outFile = argv[i + 1];
    }
    if (tree && !dataDir.empty()) {
        DECLenFUNCT::fappDATA = platform::FolderItem(fs::path(dataDir));
        platform::Database db(fs::path(dataDir) / "data.sqlite");
        if (!db.Connect())
            return 1;
        platform::Statement count = db.Prepare("SELECT COUNT(*) FROM Transactions");
        const int64_t n = count.Step() ? count.ColumnInt(0) : 0;
        const double before = rssAnonMB();
        CAMTWRITER writer;
        writer.maakbestand();
        const double after = rssAnonMB();
        std::printf("rows=%lld tree_MB=%.1f tree_bytes_per_row=%.0f\n", static_cast<long long>(n),
                    after - before, n > 0 ? (after - before) * 1024 * 1024 / double(n) : 0.0);
        return 0;
    }
    if (dataDir.empty() || code.empty() || outFile.empty()) {
        std::fprintf(stderr, "usage: export_bench --data DIR --code 96|11|20|10 [--bank N] "
                             "[--repeat K] --out FILE\n");
        return 2;
    }
    DECLenFUNCT::fappDATA = platform::FolderItem(fs::path(dataDir));
    const fs::path data = fs::path(dataDir) / "data.sqlite";

    std::atomic<bool> sampling{true};
    std::atomic<double> peak{0};
    std::thread sampler([&] {
        while (sampling) {
            const double now = rssAnonMB();
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    double best = 1e300, floorBest = 1e300, cpuBest = 1e300, floorCpuBest = 1e300;
    int64_t rows = 0;
    for (int k = 0; k < repeat; ++k) {
        CAMTMT940::sERROR.Clear();
        CAMTMT940::sBANKactie.Set("WRITE");
        CAMTMT940::sBANKtype.Set(code);
        DECLenFUNCT::iBankSELECTED = bank;
        CAMTMT940::fBankFiles = {platform::FolderItem(fs::path(outFile))};
        // Both runs write a new file: freeing the pages of an old one is no part of either.
        fs::remove(outFile);
        const auto start = Clock::now();
        const double cpu = cpuSeconds();
        BankJob job;
        job.Run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        cpuBest = std::min(cpuBest, cpuSeconds() - cpu);
        if (!CAMTMT940::sERROR.Empty()) {
            sampling = false;
            sampler.join();
            std::fprintf(stderr, "export_bench: %s", CAMTMT940::sERROR.Get().c_str());
            return 1;
        }
        const uint64_t bytes = fs::file_size(outFile);
        const double floorCpu = cpuSeconds();
        const double f = floorSeconds(data, code, bytes, fs::path(outFile).concat(".floor"), rows);
        floorCpuBest = std::min(floorCpuBest, cpuSeconds() - floorCpu);
        if (f < 0) {
            std::fprintf(stderr, "export_bench: %s does not open\n", data.c_str());
            return 1;
        }
        floorBest = std::min(floorBest, f);
        fs::remove(fs::path(outFile).concat(".floor"));
    }
    sampling = false;
    sampler.join();
    std::printf(
        "rows=%lld export_s=%.3f floor_s=%.3f ratio=%.2f peak_anon_MB=%.1f export_cpu_s=%.3f "
        "floor_cpu_s=%.3f cpu_ratio=%.2f\n",
        static_cast<long long>(rows), best, floorBest, floorBest > 0 ? best / floorBest : 0.0,
        peak.load(), cpuBest, floorCpuBest, floorCpuBest > 0 ? cpuBest / floorCpuBest : 0.0);
    return 0;
}
