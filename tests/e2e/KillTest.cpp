// A game killed at any moment (SIGKILL: no handler runs) never leaves a save that fails to load.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "e2e/Fixture.h"
#include "e2e/Run.h"

namespace {

// Starts an autoplay run and kills it after the given time; true when it was still running then.
bool KillDuringAutoplay(const std::filesystem::path& data, std::chrono::milliseconds after) {
  E2e::Process game({QM_QUILLMARK, "play", "--ui", "headless", "--resources", QM_RESOURCES, "--data-dir", data.string(),
                     "--autoplay"},
                    "/dev/null", "/dev/null");
  std::this_thread::sleep_for(after);
  return game.Kill();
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

// A story in two files: the switch to the second runs on the story loader's thread.
constexpr const char* s_firstFile = R"(file: Fixture/SlowA
players: 2
languages: [English]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [hello]
  - id: hello
    input: true
    players: [0]
    skin: Cop
    text: "Let's go."
    children: [reply]
  - id: reply
    input: true
    players: [1]
    skin: Recruit
    text: "Where?"
    children: [move]
  - id: move
    input: true
    players: [0]
    skin: Cop
    text: "Across town."
    effects: [{effect: LoadFile, file: Fixture/SlowB}]
)";
constexpr const char* s_secondFile = R"(file: Fixture/SlowB
players: 2
languages: [English]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [arrive]
  - id: arrive
    skin: Narrator
    text: "They are there."
    children: [bye]
  - id: bye
    input: true
    players: [0]
    skin: Cop
    text: "Bye."
    effects: [{effect: LaunchEnding}]
)";

// On a loaded machine a save or a file switch can wait long for the disk, while the headless clock
// runs its fixed step per frame: that wait is progress, not a game that is stuck.
TEST(Kill, WritesSlowToReachTheDiskAreNotAStuckGame) {
  E2e::ScratchFolder folder;
  E2e::FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("slow_a", s_firstFile), "");
  ASSERT_EQ(root.Compile("slow_b", s_secondFile), "");
  // The first flushes: both saves' (file and folder) and the switch's persistent data.
  const auto slowDisk =
      E2e::RunOptions().Environment("QM_SLOW_FSYNC=1000,6").Environment(std::string("LD_PRELOAD=") + QM_SLOW_FSYNC);
  const auto transcript = folder / "transcript";
  const E2e::Outcome run = E2e::Run(QM_QUILLMARK,
                                    E2e::HeadlessOn(root, folder / "data", "Fixture/SlowA",
                                                    {"--seed", "1", "--autoplay", "--transcript", transcript.string()}),
                                    slowDisk);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto lines = E2e::Lines(E2e::ReadFile(transcript));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "DeadEnd\ttrue");
}

}  // namespace
