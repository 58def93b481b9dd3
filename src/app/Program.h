#pragma once
// The program's run from its entry to its end: the application object with
// its menu bar, the data folder's lock, the main window (whose open event does
// the start-up work), the event loop, and the end.
#include <functional>

class Hoofdscherm;

// The exit code of the run. beforeShow, when given, sees the main window
// before it is first shown (the start-up benchmark watches its first paint).
int RunProgram(int argc, char **argv, const std::function<void(Hoofdscherm &)> &beforeShow = {});
