// Takes pictures of the status windows of three long waits, each started from
// its real button over a large set: the swap window's "Kiezen" of a copy of
// the set, the result list's save as a workbook, and an import (the counter
// over its bar). Each picture is taken once its window has shown for a
// while; Cancel then ends the work, and the tool checks that the loaded set
// stayed as it was and that the save left no file.
//
// Usage: saldivo-wait-screenshots <output folder> <folder holding data.sqlite> [statement file]
// (a large set, such as one bench/gen_statement_db makes; a large camt.053
// file, such as one bench/gen_camt053 makes, for the import's picture).
#include "ScreenshotRun.h"
#include "analysis/ADFWindowDetails.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "bankjob/StatusBANK.h"
#include "extras/SWAPwindow.h"
#include "platform/files.h"
#include "platform_ui/ui.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Qt's message boxes; the open and save dialogs answer with the tool's files.
class Answers : public platform::Dialogs
{
  public:
    explicit Answers(std::unique_ptr<platform::Dialogs> qt) : qt_(std::move(qt)) {}
    std::vector<fs::path> open;
    std::optional<fs::path> save;
    void Message(platform::MessageKind kind, const std::string &title,
                 const std::string &text) override
    {
        std::printf("message: %s\n", text.c_str());
        qt_->Message(kind, title, text);
    }
    bool Question(const std::string &title, const std::string &text, const std::string &ok,
                  const std::string &cancel) override
    {
        return qt_->Question(title, text, ok, cancel);
    }
    std::vector<fs::path> OpenFiles(const std::string &, const fs::path &,
                                    const std::vector<platform::FileType> &, bool) override
    {
        return std::exchange(open, {});
    }
    std::optional<fs::path> SaveFile(const std::string &, const fs::path &, const std::string &,
                                     const std::vector<platform::FileType> &) override
    {
        return save;
    }

  private:
    std::unique_ptr<platform::Dialogs> qt_;
};

// Once visible(w) has held for a while the screen is saved and cancel(w)
// pressed; prints how long after start the window first showed.
template <class W>
bool shoot(const QString &file, const std::function<W *()> &find,
           const std::function<void(W *)> &cancel, const std::function<void()> &start,
           int settleMs = 1200)
{
    bool saved = false;
    std::optional<Clock::time_point> first;
    const Clock::time_point t0 = Clock::now();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        W *w = find();
        if (!w || !w->isVisible() || saved)
            return;
        if (!first) {
            first = Clock::now();
            std::printf("%s: the status window showed %.3f s after the click\n",
                        file.toUtf8().constData(),
                        std::chrono::duration<double>(*first - t0).count());
        }
        if (since(*first) * 1000 < settleMs)
            return;
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        std::printf("%s\n", file.toUtf8().constData());
        cancel(w);
    });
    poll.start(10);
    start();
    std::printf("%s: the click returned after %.3f s\n", file.toUtf8().constData(), since(t0));
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: saldivo-wait-screenshots <output folder> <data folder> "
                             "[statement file]\n");
        return 2;
    }
    const fs::path source = fs::path(argv[2]) / "data.sqlite";
    const fs::path statement = argc == 4 ? fs::absolute(argv[3]) : fs::path();
    int args = 2;
    screenshots::ScreenshotRun run("saldivo-wait-screenshots");
    if (const int rc = run.Start(args, argv))
        return rc;
    auto made = std::make_unique<Answers>(platform::SetDialogs(nullptr));
    Answers *answers = made.get();
    platform::SetDialogs(std::move(made));
    Hoofdscherm *main = run.Main();
    {
        platform::Database db = screenshots::CreateStatementDatabase();
    }
    const fs::path data = CAMTMT940::StatementDatabaseFile().Path();
    fs::copy_file(source, data, fs::copy_options::overwrite_existing);
    main->updateFileOpen();
    bool ok = true;

    // The swap window: the set saved as a copy, then that copy chosen.
    {
        QTimer::singleShot(0, [] {
            SWAPwindow *s = SWAPwindow::Existing();
            s->PBaddSWAP()->click();
            s->LBswapFiles()->setCurrentItem(s->LBswapFiles()->topLevelItem(0));
            QTimer::singleShot(0, s->PBchooseSWAP(), &QPushButton::click);
        });
        const std::string before = platform::ReadFileBytes(data);
        ok = shoot<WindowSTATUSgeneral>(
                 run.File("wait-swap-choose", "nl"), [] { return WindowSTATUSgeneral::Existing(); },
                 [](WindowSTATUSgeneral *w) {
                     w->PushButton1()->click();
                     QTimer::singleShot(200, [] {
                         if (SWAPwindow *s = SWAPwindow::Existing())
                             s->PBannuleren()->click();
                     });
                 },
                 [main] { main->PBswap()->click(); }) &&
             ok;
        const bool same = platform::ReadFileBytes(data) == before;
        std::printf("after Cancel the loaded set is %s\n", same ? "unchanged" : "CHANGED");
        ok = same && ok;
    }

    // The result list's save, from its button, at once after the list opened.
    {
        const fs::path target =
            fs::path(QDir::homePath().toStdString()) / "Documents" / "ExportDetails.xlsx";
        fs::create_directories(target.parent_path());
        answers->save = target;
        QTimer::singleShot(0, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *list = qobject_cast<ADFWindowDetails *>(w); list && list->isVisible()) {
                    QTimer::singleShot(0, list->PBopslaanODS(), &QPushButton::click);
                    return;
                }
        });
        ok = shoot<WindowSTATUSgeneral>(
                 run.File("wait-result-save", "nl"), [] { return WindowSTATUSgeneral::Existing(); },
                 [](WindowSTATUSgeneral *w) {
                     w->PushButton1()->click();
                     QTimer::singleShot(200, [] {
                         for (QWidget *top : QApplication::topLevelWidgets())
                             if (auto *list = qobject_cast<ADFWindowDetails *>(top);
                                 list && list->isVisible())
                                 list->close();
                     });
                 },
                 [main] { main->MItoonTransactiesDetails()->trigger(); }) &&
             ok;
        std::printf("after Cancel the workbook is %s\n",
                    fs::exists(target) ? "THERE" : "not there");
        ok = !fs::exists(target) && ok;
    }

    // An import: the counter over the bar.
    if (!statement.empty()) {
        answers->open = {statement};
        ok = shoot<StatusBANK>(
                 run.File("wait-import", "nl"),
                 [] { return StatusBANK::IsOpen() ? StatusBANK::Instance() : nullptr; },
                 [](StatusBANK *w) {
                     std::printf("counter %s over a bar at %d %%\n",
                                 w->LBvantot()->text().toUtf8().constData(), w->PB()->value());
                     w->PBannuleren()->click();
                 },
                 [main] { main->PBopen()->click(); }, 4000) &&
             ok;
    }
    return ok ? 0 : 1;
}
