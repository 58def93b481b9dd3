// The main window's handlers of its update thread and update timer.
#include "extras/UpdateCheck.h"
#include "extras/Updatebeschikbaar.h"
#include "shell/Hoofdscherm.h"

void Hoofdscherm::ThreadUpdate_Run(platform::WorkerThread *)
{
    // Runs on the update thread and touches no window.
    UpdateCheck::RunAndPublish();
}

void Hoofdscherm::TimerUpdate_Action(QTimer *timer)
{
    UpdateCheck::TimerTick(timer);
}
