// Takes a picture of the main window in each interface language, for the
// documentation and for looking at the layout. Runs against a fresh temporary
// home, so the user's own settings are never touched.
//
// Usage: saldivo-screenshots <output folder> [--sample]
//   writes main-window-<code>.png and about-<code>.png; with --sample the main
//   window shows a data set of nine accounts and an active filter, so the
//   summary's wrapping and cut can be looked at.
#include "extras/info.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"
#include "statements/StatementSchema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A statement database with nine accounts (only its summary keys).
bool writeSample(const std::string &dataFolder)
{
    QDir().mkpath(QString::fromStdString(dataFolder));
    platform::Database db(dataFolder + "/data.sqlite");
    if (!db.CreateDatabaseFile() || !db.Execute(StatementSchema::kCreateGeneriek) ||
        !db.Execute(StatementSchema::CreateTransactions()) ||
        !db.Execute(StatementSchema::CreateBalansen()))
        return false;
    const std::pair<const char *, const char *> facts[] = {
        {"IBAN", "NL91ABNA0417164300 | NL20INGB0001234567 | NL39RABO0300065264 | "
                 "BE68539007547034 | DE89370400440532013000 | FR1420041010050500013M02606 | "
                 "NL02TRIO0123456789 | NL44KNAB0255555555 | LU280019400644750000"},
        {"transactions", "128734"},
        {"StartDate", "2024-01-01"},
        {"EndDate", "2024-12-31"}};
    for (const auto &[key, value] : facts)
        if (!db.Execute("INSERT INTO Generiek (veld, info) VALUES (?, ?)", {key, value}))
            return false;
    return true;
}

bool save(QWidget *w, const QString &file, bool withFrame = true)
{
    // The frame too, when a window manager draws one around the window.
    QRect frame = w->frameGeometry();
    QPixmap shot;
    if (withFrame)
        shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull())
        shot = w->grab();
    if (!shot.save(file, "PNG")) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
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
    settle(500);
    for (int i = 0; i < 4; ++i) {
        QString code = QString::fromStdString(DECLenFUNCT::sTaal).toLower();
        if (sample)
            w->LBfilteractief()->setText("Filter: NL91ABNA0417164300, 2024-03-01 - 2024-06-30");
        settle(200);
        if (!save(w, out + "/main-window-" + code + ".png"))
            return 1;
        info *about = info::Instance();
        about->show();
        about->move(w->x() + 80, w->y() + 80);
        settle(300);
        // Drawn by the window itself: a window just mapped may not be on the screen yet.
        if (!save(about, out + "/about-" + code + ".png", false))
            return 1;
        about->close();
        settle(300);
        w->BBtaal()->click();
        settle(300);
    }
    delete w;
    QDir(home).removeRecursively();
    return 0;
}
