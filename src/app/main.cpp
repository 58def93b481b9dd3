// Program entry of Saldivo Analyser: the application object with its menu
// bar, then the main window, whose open event does the start-up work.
#include "shell/App.h"
#include "shell/Hoofdscherm.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    try {
        App app(argc, argv);
        app.MenuBar();
        Hoofdscherm::Instance()->show();
        int rc = app.exec();
        // A version check stuck in a name lookup or a connect would hold up
        // the quit for seconds; it has nothing to keep, so the program ends
        // without waiting for it (no destructor runs that could wait on it).
        if (Hoofdscherm *w = Hoofdscherm::Existing(); w && !w->StopUpdateCheck(150)) {
            std::fflush(nullptr);
            std::quick_exit(rc);
        }
        delete Hoofdscherm::Existing();
        return rc;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Saldivo Analyser: unhandled error: %s\n", e.what());
        return 1;
    }
}
