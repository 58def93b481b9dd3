// Takes pictures of the sign of work of each long operation on a large data
// set (the status window over the window it works for), each started from
// its menu item or the result window's own command, in each interface
// language; Cancel then leaves the window as it was.
//
// Usage: saldivo-list-work-screenshots <output folder> <folder holding data.sqlite>
// (a large set, such as one bench/gen_statement_db makes).
#include "ScreenshotRun.h"
#include "analysis/ADFWindowDetails.h"
#include "analysis/Fendrix.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "shared/DECLenFUNCT.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// Once the status window has shown for a while, the screen is saved and
// Cancel pressed; false when no status window came.
bool whileWorking(const QString &file, const std::function<void()> &start)
{
    bool saved = false;
    int seen = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A window that opened without a sign of work is closed again.
        auto *list = qobject_cast<ADFWindowDetails *>(QApplication::activeModalWidget());
        if (list && list->isVisible() && list->property("shot").toString() != "inside") {
            list->close();
            return;
        }
        WindowSTATUSgeneral *s = WindowSTATUSgeneral::Existing();
        if (!s || !s->isVisible() || saved)
            return;
        if (++seen < 10) // the bar and the counter have moved
            return;
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        std::printf("%s\n", file.toUtf8().constData());
        s->PushButton1()->click();
    });
    poll.start(20);
    const auto t0 = std::chrono::steady_clock::now();
    start();
    std::printf("%s: %.2f s\n", file.toUtf8().constData(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return saved;
}

// Runs inside on the result window the next modal loop shows.
void inList(const std::function<void(ADFWindowDetails *)> &inside)
{
    auto *timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [timer, inside] {
        auto *w = qobject_cast<ADFWindowDetails *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        w->setProperty("shot", "inside");
        inside(w);
        w->close();
    });
    timer->start(20);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: saldivo-list-work-screenshots <output folder> <data folder>\n");
        return 2;
    }
    const std::filesystem::path source = std::filesystem::path(argv[2]) / "data.sqlite";
    int args = 2;
    screenshots::ScreenshotRun run("saldivo-list-work-screenshots");
    if (const int rc = run.Start(args, argv))
        return rc;
    Hoofdscherm *main = run.Main();
    {
        platform::Database made = screenshots::CreateStatementDatabase();
    }
    const std::filesystem::path data = CAMTMT940::StatementDatabaseFile().Path();
    std::filesystem::copy_file(source, data, std::filesystem::copy_options::overwrite_existing);
    main->updateFileOpen();
    bool ok = true;
    run.ForEachLanguage([&](const QString &code) {
        auto shot = [&](const char *name, const std::function<void()> &start) {
            const bool saved = whileWorking(run.File(name, code), start);
            if (!saved)
                std::printf("no sign of work: %s %s\n", name, code.toUtf8().constData());
            ok = saved && ok;
        };
        // The first list of a set whose index is not made yet.
        {
            platform::Database db(data);
            if (db.Connect())
                db.Execute("DROP INDEX IF EXISTS " + std::string(Fendrix::kTransactionOrderIndex));
        }
        shot("work-open-list", [&] { main->MItoonTransactiesDetails()->trigger(); });
        Fendrix::PrepareTransactionList({});
        (void)Fendrix::TransactionList(Fendrix::IBANCondition("-"));
        shot("work-per-party", [&] { main->MItransPerPartyIBAN()->trigger(); });
        shot("work-day-of-week", [&] { main->MIdayofweek()->trigger(); });
        inList([&](ADFWindowDetails *w) {
            shot("work-sort", [&] { emit w->LBdetails()->horizontalHeader()->sectionClicked(5); });
            shot("work-quick-filter", [&] { w->QuickFilterdataSet("NL01", 0); });
            shot("work-copy",
                 [&] { w->LBdetails_ContextualMenuAction("Alle regels naar klembord"); });
        });
        main->MItoonTransactiesDetails()->trigger();
    });
    return ok ? 0 : 1;
}
