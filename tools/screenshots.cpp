// Takes a picture of the main window in each interface language, for the
// documentation and for looking at it. Runs against a fresh temporary home,
// so the user's own settings are never touched.
//
// Usage: saldivo-screenshots <output folder> [--sample]
//   writes main-window-<code>.png, about-<code>.png, swap-<code>.png and
//   file-dialog-<code>.png; with --sample the main window shows a data set
//   of nine accounts, and main-filter-line-<n>-<code>.png the filter line
//   with 1, 2 and 8 of them and a date range.
#include "ScreenshotRun.h"
#include "extras/SWAPwindow.h"
#include "extras/info.h"
#include "platform/db.h"
#include "platform_ui/RectangleControl.h"
#include "shared/DECLenFUNCT.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"
#include "statements/StatementSchema.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using screenshots::Settle;

namespace {

const std::vector<std::string> kAccounts = {
    "NL91ABNA0417164300", "NL20INGB0001234567",     "NL39RABO0300065264",
    "BE68539007547034",   "DE89370400440532013000", "FR1420041010050500013M02606",
    "NL02TRIO0123456789", "NL44KNAB0255555555",     "LU280019400644750000"};

// A statement database with nine accounts (only its summary keys).
bool writeSample(const std::string &dataFolder)
{
    QDir().mkpath(QString::fromStdString(dataFolder));
    platform::Database db(dataFolder + "/data.sqlite");
    if (!db.CreateDatabaseFile() || !db.Execute(StatementSchema::kCreateGeneriek) ||
        !db.Execute(StatementSchema::CreateTransactions()) ||
        !db.Execute(StatementSchema::CreateBalansen()))
        return false;
    std::string accounts;
    for (const std::string &a : kAccounts)
        accounts += (accounts.empty() ? "" : " | ") + a;
    const std::pair<std::string, std::string> facts[] = {{"IBAN", accounts},
                                                         {"transactions", "128734"},
                                                         {"StartDate", "2024-01-01"},
                                                         {"EndDate", "2024-12-31"}};
    for (const auto &[key, value] : facts)
        if (!db.Execute("INSERT INTO Generiek (veld, info) VALUES (?, ?)", {key, value}))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const bool sample = argc == 3 && std::string(argv[2]) == "--sample";
    if (argc != 2 && !sample) {
        std::fprintf(stderr, "usage: saldivo-screenshots <output folder> [--sample]\n");
        return 2;
    }
    char home[] = "/tmp/saldivo-screenshots-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);

    if (sample && !writeSample(std::string(home) + "/.local/share/Saldivo Analyser")) {
        std::fprintf(stderr, "the sample data set cannot be written\n");
        return 1;
    }

    App app(argc, argv);
    QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    Hoofdscherm *w = Hoofdscherm::Instance();
    w->show();
    w->move(0, 0);
    Settle(500);
    auto file = [&out](const QString &name, const QString &code) {
        return out + "/" + name + "-" + code + ".png";
    };
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        QString code = QString::fromStdString(DECLenFUNCT::sTaal).toLower();
        if (sample) {
            for (size_t n : {1, 2, 8}) {
                screenshots::SetMainFilter({kAccounts.begin(), kAccounts.begin() + long(n)},
                                           "2024-03-01", "2024-06-30");
                ok = screenshots::Save(w->RRecHuidigeADF(),
                                       file("main-filter-line-" + QString::number(n), code)) &&
                     ok;
            }
        }
        Settle(200);
        ok = screenshots::Save(w, file("main-window", code)) && ok;

        info *about = info::Instance();
        about->show();
        about->move(w->x() + 80, w->y() + 80);
        Settle(300);
        ok = screenshots::Save(about, file("about", code)) && ok;
        about->close();

        SWAPwindow *swap = SWAPwindow::Instance();
        swap->show();
        ok = screenshots::Save(swap, file("swap", code)) && ok;
        swap->PBannuleren_Action();

        // Qt's own file dialog, as the database export shows it.
        QFileDialog dialog(w, QString::fromStdString(DECLenFUNCT::Tekst(201)),
                           QString::fromLocal8Bit(home), "ZRV database (*.ZRV)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        ok = screenshots::Save(&dialog, file("file-dialog", code)) && ok;
        dialog.reject();
        Settle(300);
        w->BBtaal()->click();
        Settle(300);
    }
    delete w;
    QDir(home).removeRecursively();
    return ok ? 0 : 1;
}
