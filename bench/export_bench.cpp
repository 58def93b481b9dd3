// Times the statement export of the job against its floor on this machine,
// in one run: the floor is the export's main query on a connection set up
// alike, every row stepped and every column read, and as many bytes as the
// export wrote going through one buffered output stream into a file written
// as the export writes its target (temporary file, sync, rename).
//
//   export_bench --data DIR --code 96|11|20|10|all [--bank N] [--pairs K] --out FILE
//   export_bench --data DIR --tree 1 --out FILE
//   export_bench --workbook ROWS:STATEMENTS [--pairs K] --dir DIR
//
// The export and its floor run in pairs, one after the other, K times
// (default 3); each line prints the medians of their times and ratio=, the
// median of the per-pair ratios, then peak_MB= (the largest RssAnon sampled
// while the export ran: SQLite maps its sort files, so the resident size
// would count them), the same figures in CPU seconds (user and system) and
// the system's share of each side's CPU seconds alone. "all" runs XHTML,
// OFX, MT940 of banks 1 and 3 and camt.053 of banks 1 and 3 in turn. Exits 1
// when an export reports an error. With --tree the camt.053 document tree of
// the data set is built once and its anonymous memory per row printed
// (tree_bytes_per_row=). With --workbook the statement workbook of ROWS
// entries in STATEMENTS statements is timed against the same rows in one
// statement, both generated in DIR, paired the same way.
#include "StatementDbGen.h"
#include "bankjob/BankJob.h"
#include "platform/PrivateTempFolder.h"
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "writers/CAMTWRITER.h"
#include "writers/ExportFrame.h"
#include "writers/XLSXWriteExcel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// CPU seconds of the process so far (user and system), steadier than the
// wall clock on a busy machine; and the system's share alone.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double systemSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6;
}

double rssAnonMB()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("RssAnon:", 0) == 0)
            return std::atof(line.c_str() + 8) / 1024.0;
    return 0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The largest RssAnon while a job runs, sampled every 2 ms on a thread of its own.
class PeakSampler
{
  public:
    PeakSampler()
        : thread_([this] {
              while (!stop_) {
                  if (sampling_) {
                      const double now = rssAnonMB();
                      if (now > peak_)
                          peak_ = now;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {}
    ~PeakSampler()
    {
        stop_ = true;
        thread_.join();
    }
    void Sample(bool on) { sampling_ = on; }
    void Reset() { peak_ = 0; }
    double Peak() const { return peak_; }

  private:
    std::atomic<bool> stop_{false}, sampling_{false};
    std::atomic<double> peak_{0};
    std::thread thread_;
};

// One timed run: wall, CPU and system seconds.
struct Run
{
    double wall = 0, cpu = 0, sys = 0;
};

Run timed(const std::function<void()> &job)
{
    const auto start = Clock::now();
    const double cpu = cpuSeconds(), sys = systemSeconds();
    job();
    return {std::chrono::duration<double>(Clock::now() - start).count(), cpuSeconds() - cpu,
            systemSeconds() - sys};
}

// Medians of pairs of runs of a job and its floor, one after the other.
struct Paired
{
    double job = 0, floor = 0, ratio = 0, jobCpu = 0, floorCpu = 0, cpuRatio = 0;
    double jobSys = 0, floorSys = 0;
};

// pairs times a then b; false when a fails.
bool runPaired(int pairs, const std::function<bool(Run &)> &a, const std::function<Run()> &b,
               Paired &out)
{
    std::vector<double> jobs, floors, ratios, jobCpus, floorCpus, cpuRatios, jobSys, floorSys;
    for (int k = 0; k < pairs; ++k) {
        Run x, y;
        if (!a(x))
            return false;
        y = b();
        jobs.push_back(x.wall);
        floors.push_back(y.wall);
        ratios.push_back(y.wall > 0 ? x.wall / y.wall : 0);
        jobCpus.push_back(x.cpu);
        floorCpus.push_back(y.cpu);
        cpuRatios.push_back(y.cpu > 0 ? x.cpu / y.cpu : 0);
        jobSys.push_back(x.sys);
        floorSys.push_back(y.sys);
    }
    out = {median(jobs),      median(floors),    median(ratios), median(jobCpus),
           median(floorCpus), median(cpuRatios), median(jobSys), median(floorSys)};
    return true;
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
    // Read as the export reads them: the figures it computes in SQL, the
    // amount and the rowid as numbers, the columns as texts.
    std::vector<bool> integer(size_t(columns), false);
    for (int c = 0; c < columns; ++c) {
        const std::string name = st.ColumnName(c);
        integer[size_t(c)] = name.rfind("CAST(", 0) == 0 || name.rfind("(", 0) == 0 ||
                             name == "seqn" || name == "rowid";
    }
    uint64_t sum = 0, perRow = 0;
    rows = 0;
    std::string chunk;
    while (st.Step()) {
        for (int c = 0; c < columns; ++c)
            sum += integer[size_t(c)] ? uint64_t(st.ColumnInt(c)) : st.ColumnView(c).size();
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

// Runs the export job of code and bank to outFile; false with its error text printed.
bool exportOnce(const std::string &code, int64_t bank, const std::string &outFile)
{
    CAMTMT940::sERROR.Clear();
    CAMTMT940::sBANKactie.Set("WRITE");
    CAMTMT940::sBANKtype.Set(code);
    DECLenFUNCT::iBankSELECTED = bank;
    CAMTMT940::fBankFiles = {platform::FolderItem(fs::path(outFile))};
    BankJob job;
    job.Run();
    if (!CAMTMT940::sERROR.Empty()) {
        std::fprintf(stderr, "export_bench: %s", CAMTMT940::sERROR.Get().c_str());
        return false;
    }
    return true;
}

// Times one export against its floor; the line it prints; false on an error.
bool benchExport(const fs::path &data, const std::string &name, const std::string &code,
                 int64_t bank, int pairs, const std::string &outFile, PeakSampler &sampler)
{
    int64_t rows = 0;
    sampler.Reset();
    Paired p;
    const bool ok = runPaired(
        pairs,
        [&](Run &r) {
            // Both runs write a new file: freeing the pages of an old one is no part of either.
            fs::remove(outFile);
            sampler.Sample(true);
            bool done = false;
            r = timed([&] { done = exportOnce(code, bank, outFile); });
            sampler.Sample(false);
            return done;
        },
        [&] {
            const uint64_t bytes = fs::file_size(outFile);
            const fs::path floorFile = fs::path(outFile).concat(".floor");
            Run r = timed([&] { floorSeconds(data, code, bytes, floorFile, rows); });
            fs::remove(floorFile);
            return r;
        },
        p);
    if (!ok)
        return false;
    std::printf("export=%s rows=%lld output_MB=%.0f export_s=%.3f floor_s=%.3f ratio=%.2f "
                "peak_MB=%.1f export_cpu_s=%.3f floor_cpu_s=%.3f cpu_ratio=%.2f "
                "export_sys_s=%.3f floor_sys_s=%.3f\n",
                name.c_str(), static_cast<long long>(rows), double(fs::file_size(outFile)) / 1e6,
                p.job, p.floor, p.ratio, sampler.Peak(), p.jobCpu, p.floorCpu, p.cpuRatio, p.jobSys,
                p.floorSys);
    std::fflush(stdout);
    return true;
}

// The statement workbook of rows entries in statements statements against the
// same rows in one statement.
int benchWorkbook(const std::string &spec, int pairs, const fs::path &dir)
{
    const size_t colon = spec.find(':');
    const int64_t rows = std::atoll(spec.c_str());
    const int64_t statements =
        colon == std::string::npos ? 1 : std::atoll(spec.c_str() + colon + 1);
    if (rows <= 0 || statements <= 0)
        return 2;
    const fs::path many = dir / "many", one = dir / "one";
    try {
        for (const fs::path &d : {many, one}) {
            fs::create_directories(d);
            gen::StatementDbShape shape;
            shape.rows = rows;
            shape.accounts = 1;
            shape.statementRows = d == many ? (rows + statements - 1) / statements : rows;
            gen::WriteStatementDb(d / "data.sqlite", shape);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "export_bench: %s\n", e.what());
        return 1;
    }
    writers::iExcelQueryPauseMs = 0;
    auto workbook = [&](const fs::path &d) {
        DECLenFUNCT::fappDATA = platform::FolderItem(d);
        CAMTMT940::ResetToInitialValues();
        const fs::path target = d / "statements.xlsx";
        fs::remove(target);
        CAMTMT940::fBankFiles = {platform::FolderItem(target)};
        Run r = timed([] { writers::WriteExcel(); });
        if (!CAMTMT940::sERROR.Empty())
            std::fprintf(stderr, "export_bench: %s", CAMTMT940::sERROR.Get().c_str());
        return r;
    };
    Paired p;
    runPaired(
        pairs,
        [&](Run &r) {
            r = workbook(many);
            return CAMTMT940::sERROR.Empty();
        },
        [&] { return workbook(one); }, p);
    if (!CAMTMT940::sERROR.Empty())
        return 1;
    std::printf("workbook rows=%lld statements=%lld statements_s=%.3f one_statement_s=%.3f "
                "ratio=%.2f cpu_ratio=%.2f\n",
                static_cast<long long>(rows), static_cast<long long>(statements), p.job, p.floor,
                p.ratio, p.cpuRatio);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::string dataDir, code, outFile, workbook, dir;
    int64_t bank = 1;
    int pairs = 3;
    bool tree = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--data")
            dataDir = argv[i + 1];
        else if (a == "--code")
            code = argv[i + 1];
        else if (a == "--bank")
            bank = std::atoll(argv[i + 1]);
        else if (a == "--pairs" || a == "--repeat")
            pairs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--tree")
            tree = std::atoi(argv[i + 1]) != 0;
        else if (a == "--out")
            outFile = argv[i + 1];
        else if (a == "--workbook")
            workbook = argv[i + 1];
        else if (a == "--dir")
            dir = argv[i + 1];
    }
    if (!workbook.empty() && !dir.empty())
        return benchWorkbook(workbook, pairs, dir);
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
        std::fprintf(stderr,
                     "usage: export_bench --data DIR --code 96|11|20|10|all [--bank N] "
                     "[--pairs K] --out FILE\n"
                     "       export_bench --workbook ROWS:STATEMENTS [--pairs K] --dir DIR\n");
        return 2;
    }
    DECLenFUNCT::fappDATA = platform::FolderItem(fs::path(dataDir));
    const fs::path data = fs::path(dataDir) / "data.sqlite";
    PeakSampler sampler;
    struct Export
    {
        const char *name, *code;
        int64_t bank;
    };
    std::vector<Export> exports;
    if (code == "all")
        exports = {{"XHTML", "96", 1},       {"OFX", "11", 1},
                   {"MT940-ING", "20", 1},   {"MT940-Rabobank", "20", 3},
                   {"CAMT053-ING", "10", 1}, {"CAMT053-Rabobank", "10", 3}};
    else
        exports = {{nullptr, nullptr, bank}};
    for (const Export &e : exports) {
        const std::string c = e.code ? e.code : code;
        const std::string name = e.name ? e.name : c + "-" + std::to_string(e.bank);
        if (!benchExport(data, name, c, e.bank, pairs, outFile, sampler))
            return 1;
    }
    return 0;
}
