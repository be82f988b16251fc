/*
 * Checks the platform layer's data folders, worker pool and random numbers through their public
 * calls, against real files, processes and threads. The two folder tests that write set the shared
 * persistent path to a scratch folder, let a cleanup object go out of scope, look at what is left
 * on disk, and finally set an empty path. The pool tests follow a job from a worker to the main
 * thread, and the random tests replay a saved state.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/MainThread.h"
#include "platform/system/DataFolders.h"
#include "platform/system/WorkerPool.h"

namespace {

using Platform::DataFolders;

// The first two fields are the arguments of DefaultPersistentPath; null stands for a variable that
// is not set.
struct DefaultCase {
  const char* xdg;
  const char* home;
  const char* expected;  // null: the current folder's fallback
};

TEST(DataFolders, DefaultFollowsTheXdgRules) {
  const DefaultCase cases[] = {
      {"/data", "/home/ann", "/data/quillmark"},
      {"", "/home/ann", "/home/ann/.local/share/quillmark"},
      {nullptr, "/home/ann", "/home/ann/.local/share/quillmark"},
      {"relative/dir", "/home/ann", "/home/ann/.local/share/quillmark"},
      {nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Passing both values in keeps the test independent of the real environment. An empty or
    // relative xdg counts as unset: "relative/dir" with /home/ann gives
    // /home/ann/.local/share/quillmark.
    const auto path = DataFolders::DefaultPersistentPath(c.xdg, c.home);
    if (c.expected)
      EXPECT_EQ(path, std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    else
      EXPECT_EQ(path, std::filesystem::current_path() / "quillmark-data");
  }
}

TEST(DataFolders, TemporaryFolderIsMadeOnDemandAndDeletedWithItsContent) {
  PlatformTest::TempFolder folder;
  DataFolders::SetPersistentPath(folder.path() / "data");
  const std::string mine = "data/Tmp/" + std::to_string(::getpid());
  {
    // The deletion happens in this object's destructor, so the checks on what is gone stand after
    // the block.
    Platform::TemporaryFolderCleanup cleanup;
    const auto tmp = DataFolders::TemporaryPath();
    EXPECT_EQ(tmp, folder.path() / mine);
    EXPECT_TRUE(std::filesystem::is_directory(tmp));
    folder.Write(mine + "/part/chunk.bin", "x");
    // Lies beside Tmp, not in it, to show that the cleanup reaches no further than Tmp.
    folder.Write("data/offline.save", "kept");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "data" / "Tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "data" / "offline.save"));
  // The path outlives the test while its folder does not, so it must not stay set.
  DataFolders::SetPersistentPath({});
}

// Two runs on one data folder (a test suite's processes, two players on one machine): one ending
// leaves the other's scratch files alone, and clears what a killed run left.
TEST(DataFolders, ARunDeletesOnlyItsOwnTemporaryFolderAndThoseOfRunsGone) {
  PlatformTest::TempFolder folder;
  DataFolders::SetPersistentPath(folder.path() / "data");
  // Gives a process id that was real and has certainly ended.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  // Leaves without running destructors or flushing buffers, which would delete the parent's folder
  // or repeat its output.
  if (gone == 0) ::_exit(0);
  // Until it is waited for, an ended child still occupies its process id.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  // The parent process is alive throughout the test, so its id stands for another run in progress.
  const std::string running = "data/Tmp/" + std::to_string(::getppid()) + "/chunks/1.bin";
  const std::string killed = "data/Tmp/" + std::to_string(gone) + "/chunks/1.bin";
  const std::string other = "data/Tmp/notes/keep.txt";
  folder.Write(running, "another run");
  folder.Write(killed, "left behind");
  folder.Write(other, "not a run's");
  {
    Platform::TemporaryFolderCleanup cleanup;
    // Write takes a path below the scratch folder, while TemporaryPath returns a full one.
    folder.Write(DataFolders::TemporaryPath().lexically_relative(folder.path()).string() + "/mine.bin", "x");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "data" / "Tmp" / std::to_string(::getpid())));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / running));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / killed));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / other));
  DataFolders::SetPersistentPath({});
}

TEST(WorkerPool, JobsHandTheirResultsToTheMainThread) {
  Platform::Application app;
  Platform::WorkerPool pool(3);
  std::vector<int> results;  // main thread only
  std::atomic<int> ran{0};
  for (int i = 0; i < 20; ++i)
    pool.Run([i, &ran, &results] {
      ++ran;
      Platform::MainThread::Post([i, &results] { results.push_back(i); });
    });
  // Waits for the jobs, not for what they posted: the results stay empty until Step runs the
  // posted calls here.
  pool.WaitIdle();
  EXPECT_EQ(ran.load(), 20);
  EXPECT_TRUE(results.empty());
  app.Step();
  EXPECT_EQ(results.size(), 20u);
}

TEST(WorkerPool, AFailingJobIsLoggedAndTheWorkerGoesOn) {
  Platform::LogCapture log;
  // With a single worker, the second job can only run if that worker survived the exception.
  Platform::WorkerPool pool(1);
  std::atomic<bool> after{false};
  pool.Run([] { throw std::runtime_error("disk full"); });
  pool.Run([&after] { after = true; });
  pool.WaitIdle();
  EXPECT_TRUE(after.load());
  EXPECT_TRUE(log.Contains("disk full", Platform::LogLevel::Error));
}

TEST(Random, StateRoundTripsAndSeedsReproduce) {
  using Platform::Random;
  Random::InitState(42);
  const auto start = Random::GetState();
  std::vector<int32_t> first;
  for (int i = 0; i < 8; ++i) first.push_back(Random::Range(0, 1000));
  Random::SetState(start);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::Range(0, 1000), first[static_cast<size_t>(i)]);
  Random::InitState(42);
  EXPECT_EQ(Random::GetState(), start);
}

TEST(Random, RangesStayInBounds) {
  using Platform::Random;
  Random::InitState(7);
  for (int i = 0; i < 2000; ++i) {
    // Whole numbers exclude the upper bound, giving -3 to 3; the float checks below admit both
    // ends.
    const int32_t n = Random::Range(-3, 4);
    EXPECT_GE(n, -3);
    EXPECT_LT(n, 4);
    const float v = Random::Value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    const float f = Random::Range(2.0f, 2.5f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LE(f, 2.5f);
  }
  // An empty or reversed range gives its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
  // The width of this range, 4294967295, does not fit in an int32_t.
  const int32_t wide = Random::Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
}

}  // namespace
