// Preloaded into the game by tests (LD_PRELOAD) to play a disk that is slow to flush, as a loaded
// machine's is: QM_SLOW_FSYNC="MS,COUNT" makes each of the first COUNT calls of fsync wait MS
// milliseconds before flushing.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<int> g_calls{0};

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto s_real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  int delay = 0;
  int count = 0;
  if (const char* setting = std::getenv("QM_SLOW_FSYNC")) {
    char* rest = nullptr;
    delay = static_cast<int>(std::strtol(setting, &rest, 10));
    if (rest && *rest == ',') count = static_cast<int>(std::strtol(rest + 1, nullptr, 10));
  }
  if (g_calls++ < count) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return s_real ? s_real(fd) : 0;
}
