// A game killed at any moment (SIGKILL: no handler runs) never leaves a save that fails to load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "Run.h"

namespace {

// Starts an autoplay run and kills it after the given time; true when it was still running then.
bool KillDuringAutoplay(const std::filesystem::path& data, std::chrono::milliseconds after) {
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string dataDir = data.string();
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(QM_QUILLMARK, QM_QUILLMARK, "play", "--ui", "headless", "--resources", QM_RESOURCES, "--data-dir",
          dataDir.c_str(), "--autoplay", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(after);
  const bool running = ::kill(child, SIGKILL) == 0;
  int status = 0;
  ::waitpid(child, &status, 0);
  return running;
}

TEST(Kill, AGameKilledAtAnyMomentLeavesASaveThatLoads) {
  E2e::ScratchFolder folder;
  std::mt19937 rng(2026);
  int killed = 0;
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const auto data = folder / ("data" + std::to_string(trial % 3));
    if (KillDuringAutoplay(data, std::chrono::milliseconds(20 + rng() % 400))) ++killed;
    // The next run resumes whatever was saved and plays on to the end.
    const E2e::Outcome resumed = E2e::RunQuillmark(
        {"play", "--ui", "headless", "--resources", QM_RESOURCES, "--data-dir", data.string(), "--autoplay"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
  }
  EXPECT_GT(killed, 0) << "no run was still going when it was killed";
}

}  // namespace
