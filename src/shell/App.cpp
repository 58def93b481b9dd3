#include "shell/App.h"

#include "shell/MainMenuBar.h"
#include "shell/MenuBarIconStyle.h"

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(PackageInfo);
    setApplicationVersion(ShortVersion);
    setOrganizationName("Mervalo");
    MenuBarIconStyle::Install();
    // High-resolution displays and the system's dark appearance are followed
    // by Qt 6 without a switch of its own.
}

App *App::Instance()
{
    return qobject_cast<App *>(QCoreApplication::instance());
}

MainMenuBar *App::MenuBar() const
{
    return MainMenuBar::Instance();
}

void App::SetAutoQuit(bool on)
{
    QApplication::setQuitOnLastWindowClosed(on);
}

bool App::AutoQuit()
{
    return QApplication::quitOnLastWindowClosed();
}
