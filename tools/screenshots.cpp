// Takes a picture of the main window in each interface language, for the
// documentation and for looking at the layout. Runs against a fresh temporary
// home, so the user's own settings are never touched.
//
// Usage: saldivo-screenshots <output folder>   (writes main-window-<code>.png)
#include "shared/DECLenFUNCT.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"

#include <QDir>
#include <QElapsedTimer>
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: saldivo-screenshots <output folder>\n");
        return 2;
    }
    char home[] = "/tmp/saldivo-screenshots-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);

    App app(argc, argv);
    QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    Hoofdscherm *w = Hoofdscherm::Instance();
    w->show();
    w->move(0, 0);
    settle(500);
    for (int i = 0; i < 4; ++i) {
        QString code = QString::fromStdString(DECLenFUNCT::sTaal).toLower();
        // The frame too, when a window manager draws one around the window.
        QRect frame = w->frameGeometry();
        QPixmap shot =
            w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (shot.isNull())
            shot = w->grab();
        QString file = out + "/main-window-" + code + ".png";
        if (!shot.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot be written\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
        w->BBtaal()->click();
        settle(300);
    }
    delete w;
    QDir(home).removeRecursively();
    return 0;
}
