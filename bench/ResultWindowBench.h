#pragma once
// What the benchmarks of the transactions window share: a home of their own,
// and the window reached from its menu item with work done in it.
#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "analysis/ADFWindowDetails.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "shell/Hoofdscherm.h"

namespace bench {

// Settings and data folders under work/home, and no display: before the
// application object is made.
inline void UseHomeIn(const std::filesystem::path &work)
{
    std::filesystem::create_directories(work / "home");
    setenv("HOME", (work / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work / "home/.config").c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs action once on the result window the next modal loop shows, then closes it.
inline void WhenShown(const std::function<void(ADFWindowDetails *)> &action)
{
    auto *timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *w = qobject_cast<ADFWindowDetails *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(w);
        w->close();
    });
    timer->start(0);
}

// The menu click on the statement database in folder, and what happens in
// the window it opens.
inline void OpenList(const std::filesystem::path &folder,
                     const std::function<void(ADFWindowDetails *)> &inWindow)
{
    DECLenFUNCT::fappDATA = platform::FolderItem(folder);
    WhenShown(inWindow);
    Hoofdscherm::Instance()->MItoonTransactiesDetails()->trigger();
}

} // namespace bench
