/*
 * Gives a screenshot tool a throwaway home with the application and main window running in it, and
 * the steps to fill a database, set a filter and save pictures. Start has to succeed before the
 * rest is used: it redirects the home first, then builds the application, output path and main
 * window that the other methods rely on. Save runs the event loop through Settle before it grabs,
 * so pending layout and painting reach the picture.
 */
#include "ScreenshotRun.h"

#include "filters/WindowFilter.h"
#include "shared/DECLenFUNCT.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"
#include "statements/StatementSchema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

namespace screenshots {

void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // processEvents returns as soon as nothing is pending, so it is called again until the time is
    // up; timers that fire late still get their turn.
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QPixmap Titled(QWidget *w, const QPixmap &content)
{
    const int bar = 24;
    QPixmap shot(content.width(), content.height() + bar);
    shot.fill(QColor(0x3b, 0x4a, 0x5c));
    QPainter p(&shot);
    p.drawPixmap(0, bar, content);
    QFont font = QApplication::font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRect text(8, 0, content.width() - 16, bar);
    // Cut at the frame's width, as a window manager does.
    p.drawText(text, Qt::AlignCenter,
               p.fontMetrics().elidedText(w->windowTitle(), Qt::ElideRight, text.width()));
    return shot;
}

bool Save(QWidget *w, const QString &file)
{
    Settle(150);
    QPixmap shot;
    const QRect frame = w->frameGeometry();
    // grab() renders the widget without its frame, so a framed window is taken from the screen
    // instead.
    if (w->isWindow() && frame != w->geometry())
        shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    // Without a window manager no frame shows the title: the picture gets a bar of its own.
    if (shot.isNull())
        shot = w->isWindow() ? Titled(w, w->grab()) : w->grab();
    if (!shot.save(file, "PNG")) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(file));
        return false;
    }
    std::printf("%s  [%s]\n", qPrintable(file), qPrintable(w->windowTitle()));
    return true;
}

platform::Database CreateStatementDatabase()
{
    platform::Database db(CAMTMT940::StatementDatabaseFile().Path());
    db.CreateDatabaseFile();
    db.Execute(StatementSchema::kCreateGeneriek);
    db.Execute(StatementSchema::CreateBalansen());
    db.Execute(StatementSchema::CreateTransactions());
    return db;
}

void SetMainFilter(const std::vector<std::string> &accounts, const std::string &startDate,
                   const std::string &endDate)
{
    MainFilter f;
    f.accounts = accounts;
    // The start date alone decides whether the filter has dates; when it is empty, the shared date
    // range below keeps its values.
    f.hasDates = !startDate.empty();
    f.startDate = startDate;
    f.endDate = endDate;
    DECLenFUNCT::sMainFilter = f.ToText();
    if (f.hasDates) {
        DECLenFUNCT::sStartDATE = startDate;
        DECLenFUNCT::sEndDATE = endDate;
    }
    WindowFilter::ShowFilterLine();
}

ScreenshotRun::ScreenshotRun(const char *tool) : tool_(tool) {}

ScreenshotRun::~ScreenshotRun()
{
    // app_ is destroyed only after this body, and widgets must be gone before the application is.
    delete main_;
    if (!home_.empty())
        QDir(QString::fromStdString(home_)).removeRecursively();
}

int ScreenshotRun::Start(int &argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", tool_.c_str());
        return 2;
    }
    std::string home = "/tmp/" + tool_ + "-XXXXXX";
    // mkdtemp replaces the X's in place. home_ is set only after it succeeds, so the destructor
    // has nothing to remove when Start ends early.
    if (!mkdtemp(home.data()))
        return 1;
    home_ = home;
    setenv("HOME", home_.c_str(), 1);
    // An inherited XDG_DATA_HOME would take precedence over HOME, so it is redirected too.
    setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);

    app_ = std::make_unique<App>(argc, argv);
    out_ = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out_);
    main_ = Hoofdscherm::Instance();
    main_->show();
    Settle(300);
    return 0;
}

QString ScreenshotRun::File(const QString &name, const QString &code) const
{
    return out_ + "/" + name + "-" + code + ".png";
}

void ScreenshotRun::ForEachLanguage(const std::function<void(const QString &code)> &take)
{
    for (int i = 0; i < 4; ++i) {
        // The code is read before the click, so the first round shows the language in force on
        // entry.
        take(QString::fromStdString(DECLenFUNCT::sTaal).toLower());
        main_->BBtaal()->click();
        Settle(300);
    }
}

} // namespace screenshots
