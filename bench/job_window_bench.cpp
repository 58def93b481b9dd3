// The job window during a large import: runs the real StatusBANK window
// (offscreen unless a display is asked for) on the given statement files,
// samples what its labels show, and clicks Cancel after the given seconds.
// Prints how often the counters changed, the longest time they stood still,
// how long the Cancel click took to return (it waits for the worker), and
// whether data.sqlite is gone.
//
//   job_window_bench [--cancel-after SECONDS] FILE...
#include "bankjob/StatusBANK.h"
#include "platform/db.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "shared/Version.h"
#include "statements/CAMTMT940.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    double cancelAfter = -1;
    std::vector<platform::FolderItem> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--cancel-after" && i + 1 < argc)
            cancelAfter = std::atof(argv[++i]);
        else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "usage: job_window_bench [--cancel-after SECONDS] FILE...\n");
            return 2;
        } else
            files.emplace_back(fs::absolute(a));
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: job_window_bench [--cancel-after SECONDS] FILE...\n");
        return 2;
    }
    QApplication app(argc, argv);

    std::string tmpl = (fs::temp_directory_path() / "saldivo-window-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path dir = tmpl;
    CAMTMT940::ResetToInitialValues();
    DECLenFUNCT::fappDATA = platform::FolderItem(dir);
    DECLenFUNCT::sProgvers = Version::kProgram;
    CAMTMT940::fBankFiles = files;
    CAMTMT940::sBANKactie.Set("READ");

    const auto t0 = Clock::now();
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double>(Clock::now() - t).count();
    };
    std::string lastShown;
    int changes = 0;
    double longestStill = 0, cancelSeconds = -1;
    Clock::time_point cancelClick{};
    auto lastChange = Clock::now();
    bool cancelled = false;

    // Samples what a user sees, every 50 ms, on the main thread like the window.
    QTimer sampler;
    sampler.setInterval(50);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!StatusBANK::IsOpen())
            return;
        StatusBANK *w = StatusBANK::Instance();
        const std::string shown = w->LBstatinfo()->text().toStdString() + " " +
                                  w->LBvantot()->text().toStdString() + " " +
                                  w->LBfileStatus()->text().toStdString();
        if (shown != lastShown) {
            longestStill = std::max(longestStill, since(lastChange));
            lastChange = Clock::now();
            lastShown = shown;
            ++changes;
        }
        if (cancelAfter >= 0 && !cancelled && since(t0) >= cancelAfter) {
            cancelled = true;
            cancelClick = Clock::now();
            w->PBannuleren()->click();
            cancelSeconds = since(cancelClick);
        }
    });
    sampler.start();
    StatusBANK::Instance()->ShowModal();
    sampler.stop();
    const double seconds = since(t0);
    const double closedSeconds = cancelled ? since(cancelClick) : 0.0;
    const bool dataLeft = CAMTMT940::StatementDatabaseFile().Exists();

    std::printf("window: %.3f s, %d changes of what the labels show (last: %s), longest unchanged "
                "%.3f s; rows %lld\n",
                seconds, changes, lastShown.c_str(), longestStill,
                (long long)CAMTMT940::iDETAILcount.load());
    if (cancelled)
        std::printf("cancel: the click returned after %.3f s, the window closed after %.3f s; "
                    "data.sqlite %s\n",
                    cancelSeconds, closedSeconds, dataLeft ? "still there" : "removed");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return cancelled && dataLeft ? 1 : 0;
}
