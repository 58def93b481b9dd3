// The main window's handlers of its update thread and update timer.
#include "extras/UpdateCheck.h"
#include "extras/Updatebeschikbaar.h"
#include "platform/jobs.h"
#include "shell/Hoofdscherm.h"

void Hoofdscherm::ThreadUpdate_Run(platform::WorkerThread *thread)
{
    // Runs on the update thread and touches no window. Closing the main window
    // raises the thread's stop flag, which cuts a slow reply short.
    UpdateCheck::RunAndPublish(thread ? &thread->StopFlag() : nullptr);
}

void Hoofdscherm::TimerUpdate_Action(QTimer *timer)
{
    UpdateCheck::TimerTick(timer);
}
