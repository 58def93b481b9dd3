#pragma once
// The application object: one per run, with the version data of the program
// and the one menu bar.
#include <QApplication>

#include "shared/Version.h"

class MainMenuBar;

class App : public QApplication
{
    Q_OBJECT
  public:
    static constexpr int MajorVersion = Version::kMajor;
    static constexpr int MinorVersion = Version::kMinor;
    static constexpr int BugVersion = Version::kBug;
    static constexpr int NonReleaseVersion = 0;
    static constexpr int StageCode = 3; // final release
    static constexpr const char *ShortVersion = Version::kProgram;
    static constexpr const char *PackageInfo = "Saldivo Analyser";

    App(int &argc, char **argv);

    // The registered application object, or nullptr when another kind of
    // application object runs (as in the tests).
    static App *Instance();

    // The menu bar shown at start; the main window installs the same object.
    MainMenuBar *MenuBar() const;
    // True: the program quits when its last window closes.
    static void SetAutoQuit(bool on);
    static bool AutoQuit();
};
