#pragma once

#include "platform/core/Task.h"

namespace Quillmark::App {

// Ctrl-C (SIGINT), SIGTERM and a closed terminal (SIGHUP) only raise a flag; the frame loop sees it and ends the run
// the usual way, so saves that were written stay whole and the temporary folder is removed.
void InstallInterruptHandler();
bool Interrupted();
// A task for the application: once the flag is raised, quits the frame loop (after the turn in
// progress is saved, when a game runs).
Platform::Task QuitOnInterrupt();

}  // namespace Quillmark::App
