#include "Program.h"

#include "StartUpWarmUp.h"
#include "shell/App.h"
#include "shell/DataFolderGuard.h"
#include "shell/Hoofdscherm.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int RunProgram(int argc, char **argv, const std::function<void(Hoofdscherm &)> &beforeShow)
{
    try {
        StartUpWarmUp warmUp;
        App app(argc, argv);
        warmUp.ApplicationReady();
        // The warm-up ends before the application object goes.
        struct Finish
        {
            StartUpWarmUp &warmUp;
            ~Finish() { warmUp.Finish(); }
        } finish{warmUp};
        // Held until the process ends: a second instance opens nothing.
        if (!DataFolderGuard::Claim(DataFolderGuard::DataFolder()))
            return 1;
        app.MenuBar();
        Hoofdscherm *window = Hoofdscherm::Instance();
        if (beforeShow)
            beforeShow(*window);
        window->show();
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
