#include "app/Interrupt.h"

#include <csignal>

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

}  // namespace Quillmark::App
