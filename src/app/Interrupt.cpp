#include "app/Interrupt.h"

#include <csignal>

#include "app/GameSession.h"
#include "platform/core/Application.h"
#include "platform/core/Awaitables.h"

namespace Quillmark::App {

namespace {

volatile std::sig_atomic_t s_interrupted = 0;

extern "C" void OnInterrupt(int) { s_interrupted = 1; }

}  // namespace

void InstallInterruptHandler() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

bool Interrupted() { return s_interrupted != 0; }

Platform::Task QuitOnInterrupt() {
  Platform::WaitUntil interrupted([] { return Interrupted(); });
  co_await interrupted;
  if (GameSession* session = GameSession::instance())
    session->RequestQuit();
  else
    Platform::Application::Current().Quit();
}

}  // namespace Quillmark::App
