// Runs the import job on the given statement files exactly as the job window's
// worker does (BankJob on a worker thread with its stop flag, the real type
// detection and readers), without windows, and prints entries, rows, seconds,
// entries per second, the peak memory of the process and how far the job
// raised it above the program's own (extra), and the balance rows it stored.
//
//   import_bench [--keep DIR] [--cancel-after SECONDS] [--progress] [--camt-threads N]
//                [--camt-pieces-from BYTES] [--page-size B] FILE...
//
// The data folder is a fresh temporary folder, removed afterwards; with
// --keep DIR the job runs in DIR and leaves its data.sqlite there. While the
// job runs the main thread polls the job state as the window's timer does and
// reports the longest time the progress values stood still (--progress
// prints them each second, with the bar's per cent). --cancel-after
// asks the worker to stop after that many seconds, as Cancel does, and
// reports how long the worker took to stop and whether data.sqlite is gone.
// --camt-threads sets the camt reader's parsing threads (0, the default: from
// the cores free when a file's read starts), --camt-pieces-from the size from
// which a camt file is read in pieces. --page-size B builds the new data.sqlite
// with pages of B bytes instead of the program's own size. cpu is the processor
// seconds (user and system) of all the process's threads.
// The exit code is 1 when the job ended with an error text (printed on stderr).
#include "bankjob/BankJob.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "readers/CamtParallel.h"
#include "shared/DECLenFUNCT.h"
#include "shared/Version.h"
#include "statements/CAMTMT940.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double CpuSeconds()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

double PeakMegabytes()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

int Usage()
{
    std::fprintf(stderr, "usage: import_bench [--keep DIR] [--cancel-after SECONDS] [--progress] "
                         "[--camt-threads N] [--camt-pieces-from BYTES] [--page-size B] FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string keep;
    double cancelAfter = -1;
    bool progress = false;
    std::vector<platform::FolderItem> files;
    readers::CamtReading camt = readers::CurrentCamtReading();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else if (a == "--cancel-after" && i + 1 < argc)
            cancelAfter = std::atof(argv[++i]);
        else if (a == "--progress")
            progress = true;
        else if (a == "--camt-threads" && i + 1 < argc)
            camt.threads = size_t(std::atoll(argv[++i]));
        else if (a == "--camt-pieces-from" && i + 1 < argc)
            camt.piecesFrom = std::atoll(argv[++i]);
        else if (a == "--page-size" && i + 1 < argc)
            CAMTMT940::SetBuildPageSize(std::atoi(argv[++i]));
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            files.emplace_back(fs::absolute(a));
    }
    if (files.empty())
        return Usage();
    readers::SetCamtReading(camt);
    for (const auto &f : files)
        if (!f.Exists()) {
            std::fprintf(stderr, "import_bench: %s does not exist\n", f.NativePath().c_str());
            return 2;
        }

    fs::path dir;
    if (keep.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "saldivo-import-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            return 2;
        }
        dir = tmpl;
    } else {
        dir = fs::absolute(keep);
        fs::create_directories(dir);
    }

    uint64_t bytes = 0;
    for (const auto &f : files)
        bytes += uint64_t(f.Length());

    CAMTMT940::ResetToInitialValues();
    DECLenFUNCT::fappDATA = platform::FolderItem(dir);
    if (DECLenFUNCT::sProgvers.empty())
        DECLenFUNCT::sProgvers = Version::kProgram;
    CAMTMT940::fBankFiles = files;
    CAMTMT940::sBANKactie.Set("READ");
    CAMTMT940::sERROR.Clear();

    const bool dataBefore = CAMTMT940::StatementDatabaseFile().Exists();
    const double baseline = PeakMegabytes();
    const double cpuBefore = CpuSeconds();
    platform::WorkerThread worker;
    const auto t0 = Clock::now();
    // The worker notes its own end: the polling below sleeps in steps that
    // would otherwise round a short import up to them.
    Clock::time_point tEnd;
    worker.Start([&worker, &tEnd] {
        CAMTMT940::SetStopFlag(&worker.StopFlag());
        BankJob job;
        job.Run();
        CAMTMT940::SetStopFlag(nullptr);
        tEnd = Clock::now();
    });

    // The polling a job window does, at a finer period: how long did the
    // values it shows stand still while the job ran?
    std::string lastStatus;
    int64_t lastCurrent = -1, lastFile = -1;
    auto lastChange = Clock::now();
    double longestStill = 0, nextReport = 1.0;
    bool cancelled = false;
    double stopSeconds = 0;
    int64_t entriesAtCancel = 0;
    while (!worker.Finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string status = CAMTMT940::sBANKstatus.Get();
        const int64_t current = CAMTMT940::iBANKcurrent, file = CAMTMT940::iBANKfileCurrent;
        if (status != lastStatus || current != lastCurrent || file != lastFile) {
            longestStill = std::max(longestStill, Since(lastChange));
            lastChange = Clock::now();
            lastStatus = status;
            lastCurrent = current;
            lastFile = file;
        }
        const double elapsed = Since(t0);
        if (progress && elapsed >= nextReport) {
            std::fprintf(
                stderr, "  %.0f s: file %lld/%lld %s %lld / %lld, rows %lld, bar %.0f %%\n",
                elapsed, (long long)file, (long long)CAMTMT940::iBANKfileCount.load(),
                status.c_str(), (long long)current, (long long)CAMTMT940::iBANKtotal.load(),
                (long long)CAMTMT940::iDETAILcount.load(), BankJob::ImportPercent());
            nextReport += 1.0;
        }
        if (cancelAfter >= 0 && elapsed >= cancelAfter) {
            entriesAtCancel = CAMTMT940::iNTRYcount;
            const auto tc = Clock::now();
            worker.RequestStop();
            worker.Join();
            stopSeconds = Since(tc);
            cancelled = true;
            break;
        }
    }
    worker.Join();
    const double cpu = CpuSeconds() - cpuBefore;
    const double seconds = std::chrono::duration<double>(tEnd - t0).count();
    const double peak = PeakMegabytes();
    const int64_t entries = CAMTMT940::iNTRYcount, rows = CAMTMT940::iDETAILcount;
    const std::string error = CAMTMT940::sERROR.Get();
    const bool dataLeft = CAMTMT940::StatementDatabaseFile().Exists();
    const bool buildLeft = BankJob::BuildFile().Exists();
    const bool notRecognised = CAMTMT940::sBANKtype.Get() == CAMTMT940::kTypeUnknown;

    // Untimed: the balance rows stored, for a floor that inserts as many.
    long long balances = -1, pageSize = -1;
    if (dataLeft && !cancelled) {
        platform::Database stored(CAMTMT940::StatementDatabaseFile().Path());
        if (stored.Connect()) {
            platform::Statement count = stored.Prepare("SELECT count(*) FROM Balansen");
            if (count.Step())
                balances = count.ColumnInt(0);
            platform::Statement page = stored.Prepare("PRAGMA page_size");
            if (page.Step())
                pageSize = page.ColumnInt(0);
        }
    }
    std::printf("import: files=%zu bytes=%llu entries=%lld rows=%lld balances=%lld seconds=%.3f "
                "entries/s=%.0f peak=%.1fMB baseline=%.1fMB extra=%.1fMB still=%.3fs cpu=%.3f "
                "page_size=%lld\n",
                files.size(), (unsigned long long)bytes, (long long)entries, (long long)rows,
                balances, seconds, seconds > 0 ? double(entries) / seconds : 0.0, peak, baseline,
                peak - baseline, longestStill, cpu, pageSize);
    // A cancel keeps what was loaded before: data.sqlite is there exactly when
    // it was before the job, and the half-built new one is gone.
    const bool cancelKeptData = dataLeft == dataBefore && !buildLeft;
    if (cancelled)
        std::printf("cancel: requested at entry %lld, the worker stopped %.3f s later and rolled "
                    "back; data.sqlite %s\n",
                    (long long)entriesAtCancel, stopSeconds,
                    cancelKeptData ? (dataLeft ? "kept as it was" : "still absent")
                                   : "not as it was before the import");
    if (notRecognised) {
        const int64_t index = CAMTMT940::iBANKfileCurrent - 1;
        std::fprintf(stderr, "import_bench: not recognised: %s\n",
                     index >= 0 && size_t(index) < CAMTMT940::fBankFiles.size()
                         ? CAMTMT940::fBankFiles[size_t(index)].NativePath().c_str()
                         : "(unknown file)");
    }
    if (keep.empty()) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    } else if (!cancelled && dataLeft)
        std::printf("kept: %s\n", CAMTMT940::StatementDatabaseFile().NativePath().c_str());

    if (cancelled)
        return cancelKeptData ? 0 : 1;
    if (notRecognised)
        return 1;
    if (!error.empty()) {
        std::fprintf(stderr, "import_bench: the job ended with an error:\n%s\n", error.c_str());
        return 1;
    }
    if (!CAMTMT940::bJOBsucceeded) {
        std::fprintf(stderr, "import_bench: the job did not complete\n");
        return 1;
    }
    return 0;
}
