// A Cancel while the transaction list's index that an import left building
// is still being made (offscreen, reached from the main window as a user
// does), on statement databases of the sizes given (default 1,000,000 and
// 4,000,000 rows):
//
//   build        the build alone, from its start to its end
//   list         the transaction list's menu item during the build; Cancel in
//                the status window 0.5 s after the request: stop_s= the time
//                from the Cancel to the worker's stop (the click returns once
//                the worker has ended), left_s= how long the build still ran
//                after it
//   delete       the delete button during the build: status= whether the
//                status window showed (with its Cancel), stop_s= as above,
//                held_s= how long the click held the main window
//
//   list_index_wait_bench [--rows N]... [--keep DIR]
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "ResultWindowBench.h"
#include "StatementDbGen.h"
#include "analysis/ADFWindowDetails.h"
#include "analysis/Fendrix.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "platform/db.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Every question answered no, every file dialog cancelled.
class NoDialogs : public platform::Dialogs
{
  public:
    void Message(platform::MessageKind, const std::string &, const std::string &) override {}
    bool Question(const std::string &, const std::string &, const std::string &,
                  const std::string &) override
    {
        return false;
    }
    std::vector<fs::path> OpenFiles(const std::string &, const fs::path &,
                                    const std::vector<platform::FileType> &, bool) override
    {
        return {};
    }
    std::optional<fs::path> SaveFile(const std::string &, const fs::path &, const std::string &,
                                     const std::vector<platform::FileType> &) override
    {
        return std::nullopt;
    }
};

void dropIndex(const fs::path &file)
{
    platform::Database db(file);
    if (!db.Connect() ||
        !db.Execute("DROP INDEX IF EXISTS " + std::string(Fendrix::kTransactionOrderIndex)))
        throw std::runtime_error(db.ErrorMessage());
}

struct Cancelled
{
    bool status = false;
    bool result = false;
    double stop = -1;
};

// Cancels the status window once it shows and at least afterS has passed
// since t0; a result window that opens is closed. The caller deletes the
// watcher when it is done.
QPointer<QTimer> cancelWhenShown(Cancelled &c, Clock::time_point t0, double afterS)
{
    auto *timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [timer, &c, t0, afterS] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *r = qobject_cast<ADFWindowDetails *>(modal); r && r->isVisible()) {
            c.result = true;
            r->close();
        }
        auto *w = qobject_cast<WindowSTATUSgeneral *>(modal);
        if (!w || !w->isVisible() || since(t0) < afterS)
            return;
        timer->stop();
        timer->deleteLater();
        c.status = true;
        const auto at = Clock::now();
        w->PushButton1()->click(); // returns once the worker has ended
        c.stop = since(at);
    });
    timer->start(5);
    return timer;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int64_t> sizes;
    fs::path keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            sizes.push_back(std::atoll(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--keep"))
            keep = argv[i + 1];
    }
    if (sizes.empty())
        sizes = {1000000, 4000000};
    const fs::path work = keep.empty() ? fs::temp_directory_path() /
                                             ("list_index_wait_bench_" + std::to_string(::getpid()))
                                       : keep;
    bench::UseHomeIn(work);
    App app(argc, argv);
    platform::SetDialogs(std::make_unique<NoDialogs>());
    Hoofdscherm *main = Hoofdscherm::Instance();
    main->show();
    QApplication::processEvents();

    for (const int64_t rows : sizes) {
        const fs::path folder = work / std::to_string(rows);
        const fs::path file = folder / "data.sqlite";
        if (!fs::exists(file)) {
            fs::create_directories(folder);
            gen::StatementDbShape shape;
            shape.rows = rows;
            gen::WriteStatementDb(file, shape);
        }
        DECLenFUNCT::fappDATA = platform::FolderItem(folder);
        DECLenFUNCT::sMainFilter.clear();

        dropIndex(file);
        auto t0 = Clock::now();
        Fendrix::PrepareTransactionList({});
        Fendrix::WaitForPreparedList();
        const double build = since(t0);
        std::printf("build: rows=%lld seconds=%.3f\n", static_cast<long long>(rows), build);
        std::fflush(stdout);

        {
            dropIndex(file);
            Cancelled c;
            t0 = Clock::now();
            Fendrix::PrepareTransactionList({});
            QPointer<QTimer> watcher = cancelWhenShown(c, t0, 0.5);
            main->MItoonTransactiesDetails()->trigger();
            delete watcher.data();
            const double held = since(t0);
            const auto after = Clock::now();
            Fendrix::WaitForPreparedList();
            std::printf("list: rows=%lld status=%s stop_s=%.3f left_s=%.3f held_s=%.3f "
                        "result=%s\n",
                        static_cast<long long>(rows), c.status ? "yes" : "no", c.stop, since(after),
                        held, c.result ? "yes" : "no");
            std::fflush(stdout);
        }
        {
            dropIndex(file);
            Cancelled c;
            t0 = Clock::now();
            Fendrix::PrepareTransactionList({});
            QPointer<QTimer> watcher = cancelWhenShown(c, t0, 0.5);
            main->PBdeleteDB()->click();
            // One that never found the window (none showed) ends here.
            delete watcher.data();
            const double held = since(t0);
            const auto after = Clock::now();
            Fendrix::WaitForPreparedList();
            std::printf("delete: rows=%lld status=%s stop_s=%.3f left_s=%.3f held_s=%.3f "
                        "file_kept=%s\n",
                        static_cast<long long>(rows), c.status ? "yes" : "no", c.stop, since(after),
                        held, fs::exists(file) ? "yes" : "no");
            std::fflush(stdout);
        }
    }
    if (keep.empty())
        fs::remove_all(work);
    return 0;
}
