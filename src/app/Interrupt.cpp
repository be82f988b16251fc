#include "app/Interrupt.h"

#include <unistd.h>

#include <csignal>

#include "app/GameSession.h"
#include "platform/core/Application.h"
#include "platform/core/Awaitables.h"

namespace Quillmark::App {

namespace {

// Frames the run may take, once asked to stop, to finish the save of the turn in progress.
constexpr int kGraceFrames = 120;

volatile std::sig_atomic_t s_interrupted = 0;

extern "C" void OnInterrupt(int signal) {
  // A second signal means the person no longer wants to wait: saves are written whole or not at
  // all, so ending at once loses at most the turn in progress.
  if (s_interrupted) ::_exit(128 + signal);
  s_interrupted = 1;
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep the save thread's writes whole; a prompt's poll still wakes up.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  // A closed terminal is a request to stop like any other: the game is saved and the run ends.
  ::sigaction(SIGHUP, &action, nullptr);
}

bool Interrupted() { return s_interrupted != 0; }

Platform::Task QuitOnInterrupt() {
  Platform::WaitUntil interrupted([] { return Interrupted(); });
  co_await interrupted;
  if (GameSession* session = GameSession::instance())
    session->RequestQuit();
  else
    Platform::Application::Current().Quit();
  // A save that never completes must not keep the run alive.
  for (int frame = 0; frame < kGraceFrames; ++frame) co_await Platform::NextFrame{};
  Platform::Application::Current().Quit();
}

}  // namespace Quillmark::App
