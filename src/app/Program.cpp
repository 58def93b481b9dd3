#include "Program.h"

#include "StartUpWarmUp.h"
#include "shell/App.h"
#include "shell/DataFolderGuard.h"
#include "shell/Hoofdscherm.h"
#include "shell/StartUpReadAhead.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>

int RunProgram(int argc, char **argv, const std::function<void(Hoofdscherm &)> &beforeShow)
{
    try {
        // Qt sets the user's locale while it makes the application object;
        // set before any thread starts, it does not change under the warm-up
        // threads (the font configuration reads numbers by the locale's
        // decimal point), as setlocale is not safe beside other threads.
        std::setlocale(LC_ALL, "");
        StartUpWarmUp warmUp;
        // Held until the process ends: a second instance opens nothing. Taken
        // first, so that the settings can be read while the application
        // object is made.
        const bool claimed = DataFolderGuard::TryClaim(DataFolderGuard::DataFolder());
        if (claimed)
            StartUpReadAhead::Begin(warmUp.Application());
        App app(argc, argv);
        warmUp.ApplicationReady();
        // The warm-up and the reading ahead end before the application object goes.
        struct Finish
        {
            StartUpWarmUp &warmUp;
            ~Finish()
            {
                StartUpReadAhead::Discard();
                warmUp.Finish();
            }
        } finish{warmUp};
        if (!claimed) {
            DataFolderGuard::TellInUse();
            return 1;
        }
        app.MenuBar();
        Hoofdscherm *window = Hoofdscherm::Instance();
        if (beforeShow)
            beforeShow(*window);
        // Its first text would otherwise read the font configuration again.
        warmUp.WaitForFontConfiguration();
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
