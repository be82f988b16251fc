/*
 * Pins down when a task runs, suspends, resumes and ends, relative to the frames of an application
 * on a simulated clock. A test starts a coroutine on a Host component, advances frames with Step
 * and compares the journal, a list of lines that tasks, hosts and guards append to, with the
 * expected order. Since time moves only with Step, waits can be checked to the exact frame. The
 * handle from StartTask tells how a task ended: finished, stopped or failed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/core/TaskScheduler.h"
#include "platform/core/Time.h"

namespace {

using Platform::Application;
using Platform::GameObject;
using Platform::Task;
using Platform::TaskState;
using Journal = std::vector<std::string>;

// Hosts the tasks of a test and notes its own Update/LateUpdate, so task phases can be placed.
class Host : public Platform::Component {
 public:
  // Keeps a reference, so the journal must outlive the host.
  explicit Host(Journal& journal) : m_journal(journal) {}
  // Off by default, so that the journal holds only what the tasks write unless a test wants the
  // frame phases too.
  bool noteFrames = false;

 protected:
  void Update() override {
    if (noteFrames) m_journal.push_back("Update");
  }
  void LateUpdate() override {
    if (noteFrames) m_journal.push_back("LateUpdate");
  }

 private:
  Journal& m_journal;
};

class Tasks : public ::testing::Test {
 protected:
  Host& NewHost(const char* name = "Host") { return GameObject::Create(name).AddComponent<Host>(journal); }
  void Note(const std::string& line) { journal.push_back(line); }

  // Declared before app and so destroyed after it: hosts and task frames that go down with the
  // application can still write here.
  Journal journal;
  Application app{[] {
    Platform::ApplicationDef def;
    // Each Step advances the time by 0.1 s, so a wait of 0.2 s takes two steps.
    def.clock = std::make_unique<Platform::SimulatedClock>(0.1);
    return def;
  }()};
};

TEST_F(Tasks, TaskThatNeverSuspendsCompletesWithinStart) {
  Host& host = NewHost();
  // The captures of a coroutine lambda live in the lambda object, not in the coroutine frame. The
  // task bodies here therefore capture nothing and take what they need as parameters, which the
  // frame keeps.
  auto body = [](Journal& j) -> Task {
    j.push_back("ran");
    co_return;
  };
  auto handle = host.StartTask(body(journal));
  EXPECT_EQ(journal, (Journal{"ran"}));
  EXPECT_EQ(handle.State(), TaskState::Finished);
  // A task that ends inside StartTask leaves nothing behind for the scheduler to resume.
  EXPECT_EQ(app.Tasks().runningCount(), 0u);
}

TEST_F(Tasks, StartRunsToTheFirstSuspensionAtOnce) {
  Host& host = NewHost();
  auto body = [](Journal& j) -> Task {
    j.push_back("before");
    co_await Platform::NextFrame{};
    j.push_back("after");
  };
  auto handle = host.StartTask(body(journal));
  EXPECT_EQ(journal, (Journal{"before"}));
  EXPECT_TRUE(handle.IsRunning());
  app.Step();
  EXPECT_EQ(journal, (Journal{"before", "after"}));
  EXPECT_EQ(handle.State(), TaskState::Finished);
}

TEST_F(Tasks, PhasesOfAFrame) {
  Host& host = NewHost();
  host.noteFrames = true;
  auto body = [](Journal& j) -> Task {
    co_await Platform::NextFrame{};
    j.push_back("next frame");
    co_await Platform::EndOfFrame{};
    j.push_back("end of frame");
    co_await Platform::EndOfFrame{};
    j.push_back("end of next frame");
  };
  host.StartTask(body(journal));
  app.Step(2);
  // In frame 1 the task resumes between Update and LateUpdate, then again after LateUpdate. The
  // second EndOfFrame is awaited when the end of frame 1 is already being handled, so it must wait
  // for the end of frame 2 and not complete on the spot.
  EXPECT_EQ(journal, (Journal{"Update", "next frame", "LateUpdate", "end of frame", "Update", "LateUpdate",
                              "end of next frame"}));
}

struct WaitCase {
  double step;
  double seconds;
  int64_t framesLater;
};

TEST(TaskWaitSeconds, ResumesOnTheExactSimulatedFrame) {
  // The wait ends on the first frame at or past its time: 0.51 s at 60 steps a second is 30.6
  // frames, so 31, and 0.3 s in steps of 0.25 s takes 2. Zero and negative waits still take one
  // frame. Rounding in sums of 0.1 or 1/60 must not add a frame to the even cases.
  const WaitCase cases[] = {{0.1, 0.5, 5}, {1.0 / 60, 0.5, 30}, {1.0 / 60, 0.51, 31},
                            {0.1, 0.0, 1}, {0.1, -1, 1},        {0.25, 0.3, 2}};
  for (const auto& c : cases) {
    Platform::ApplicationDef def;
    def.clock = std::make_unique<Platform::SimulatedClock>(c.step);
    Application app(std::move(def));
    Journal journal;
    auto& host = GameObject::Create("Host").AddComponent<Host>(journal);
    // Starts the wait at a time other than zero, so that it has to count from the moment it is
    // awaited.
    app.Step(3);
    const int64_t startFrame = Platform::Time::frameCount();
    int64_t resumedFrame = -1;
    auto body = [](double seconds, int64_t& resumed) -> Task {
      co_await Platform::WaitSeconds(seconds);
      resumed = Platform::Time::frameCount();
    };
    host.StartTask(body(c.seconds, resumedFrame));
    // The limit keeps a task that is not resumed from hanging the test; resumedFrame then stays -1
    // and the check below fails.
    for (int i = 0; i < 100 && resumedFrame < 0; ++i) app.Step();
    EXPECT_EQ(resumedFrame - startFrame, c.framesLater) << "step " << c.step << " wait " << c.seconds;
  }
}

TEST_F(Tasks, StopsWhenItsObjectIsDestroyedAndNeverResumes) {
  Host& host = NewHost();
  auto body = [](Journal& j) -> Task {
    for (;;) {
      co_await Platform::NextFrame{};
      j.push_back("tick");
    }
  };
  auto handle = host.StartTask(body(journal));
  app.Step();
  Platform::Object::Destroy(&host.gameObject());
  app.Step();  // the destroying frame still resumes the task, before the object goes
  EXPECT_EQ(handle.State(), TaskState::Stopped);
  app.Step(3);
  // One tick comes from the step before Destroy and one from the destroying step; the three steps
  // after that add none.
  EXPECT_EQ(journal, (Journal{"tick", "tick"}));
  EXPECT_EQ(app.Tasks().runningCount(), 0u);
}

TEST_F(Tasks, StopsWhenItsObjectIsDeactivatedAndStaysStoppedAfterReactivation) {
  Host& host = NewHost();
  auto body = [](Journal& j) -> Task {
    co_await Platform::WaitSeconds(0.2);
    j.push_back("woke");
  };
  auto handle = host.StartTask(body(journal));
  host.gameObject().SetActive(false);
  // The stop takes effect within SetActive, without a step in between.
  EXPECT_EQ(handle.State(), TaskState::Stopped);
  host.gameObject().SetActive(true);
  // Five steps are 0.5 s, well past the 0.2 s wait, so a task revived by the reactivation would
  // have written its line.
  app.Step(5);
  EXPECT_TRUE(journal.empty());
  // Disabling only the component keeps its tasks running.
  auto kept = host.StartTask(body(journal));
  host.SetEnabled(false);
  app.Step(3);
  EXPECT_EQ(kept.State(), TaskState::Finished);
}

TEST_F(Tasks, TaskThatDeactivatesItsOwnObjectEndsAtItsNextSuspension) {
  Host& host = NewHost();
  auto body = [](Journal& j, GameObject& self) -> Task {
    // Runs inside StartTask, while the coroutine is executing. A coroutine frame may be destroyed
    // only while suspended, so the stop has to wait for the co_await below.
    self.SetActive(false);
    j.push_back("still running until it suspends");
    co_await Platform::NextFrame{};
    j.push_back("never");
  };
  auto handle = host.StartTask(body(journal, host.gameObject()));
  EXPECT_EQ(handle.State(), TaskState::Stopped);
  host.gameObject().SetActive(true);
  app.Step(2);
  EXPECT_EQ(journal, (Journal{"still running until it suspends"}));
}

TEST_F(Tasks, CannotStartOnAnInactiveObject) {
  Platform::LogCapture log;
  Host& host = NewHost("Sleeping");
  host.gameObject().SetActive(false);
  auto body = [](Journal& j) -> Task {
    j.push_back("ran");
    co_return;
  };
  auto handle = host.StartTask(body(journal));
  EXPECT_FALSE(handle.IsValid());
  // Built by hand, so it belongs to no GameObject; starting a task on it is refused as well.
  Host detached(journal);
  EXPECT_FALSE(detached.StartTask(body(journal)).IsValid());
  // Calling a coroutine body only creates the task; its first line does not run until StartTask
  // accepts it.
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(log.Contains("inactive", Platform::LogLevel::Error));
}

// Notes its destruction: shows that a stopped task's frame (and an awaited child's) is freed.
struct Guard {
  Journal& journal;
  std::string name;
  ~Guard() { journal.push_back(name + " freed"); }
};

TEST_F(Tasks, AwaitedTaskRunsInsideAndStoppingTheOuterFreesBoth) {
  Host& host = NewHost();
  // Static functions of a local struct can call one another by name, which lets one coroutine
  // await another without captures.
  struct Bodies {
    static Task Inner(Journal& j) {
      Guard g{j, "inner"};
      j.push_back("inner started");
      co_await Platform::WaitSeconds(10);
      j.push_back("inner never ends");
    }
    static Task Outer(Journal& j) {
      Guard g{j, "outer"};
      co_await Inner(j);
      j.push_back("outer never goes on");
    }
  };
  auto handle = host.StartTask(Bodies::Outer(journal));
  app.Step(2);
  handle.Stop();
  // Stop destroys the suspended frames before it returns, the awaited task's first, and their
  // guards write these lines.
  EXPECT_EQ(journal, (Journal{"inner started", "inner freed", "outer freed"}));
  // 200 steps are 20 s, twice the inner wait, so a wait left registered would have come due.
  app.Step(200);
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(Tasks, AwaitedTaskResultsFlowInOrderAndItsExceptionIsRethrownWhereAwaited) {
  Host& host = NewHost();
  struct Bodies {
    // Takes the name by value, so that the coroutine frame owns the string across the suspension.
    static Task Step(Journal& j, std::string name) {
      co_await Platform::NextFrame{};
      j.push_back(name);
    }
    static Task Fails() {
      co_await Platform::NextFrame{};
      throw std::runtime_error("inner failure");
    }
    static Task Outer(Journal& j) {
      co_await Step(j, "first");
      co_await Step(j, "second");
      try {
        co_await Fails();
      } catch (const std::runtime_error& e) {
        j.push_back(std::string("caught ") + e.what());
      }
    }
  };
  auto handle = host.StartTask(Bodies::Outer(journal));
  // The three awaited tasks wait one frame each, and four steps are enough to run them one after
  // another.
  app.Step(4);
  EXPECT_EQ(journal, (Journal{"first", "second", "caught inner failure"}));
  EXPECT_EQ(handle.State(), TaskState::Finished);
}

TEST_F(Tasks, TopLevelExceptionIsLoggedWithTheOwner) {
  Platform::LogCapture log;
  Host& host = NewHost("Owner");
  auto body = []() -> Task {
    co_await Platform::NextFrame{};
    throw std::runtime_error("lost connection");
  };
  auto handle = host.StartTask(body());
  app.Step();
  EXPECT_EQ(handle.State(), TaskState::Failed);
  // An ASSERT, because the next line calls back() on the entries, which needs at least one.
  ASSERT_TRUE(log.Contains("lost connection", Platform::LogLevel::Error));
  EXPECT_EQ(log.Entries().back().context, "Owner");
}

TEST_F(Tasks, WaitUntilPollsOncePerFrameFromTheNextFrame) {
  Host& host = NewHost();
  int polls = 0;
  bool open = false;
  auto body = [](Journal& j, int& n, bool& flag) -> Task {
    co_await Platform::WaitUntil([&] {
      ++n;
      return flag;
    });
    j.push_back("open");
  };
  host.StartTask(body(journal, polls, open));
  EXPECT_EQ(polls, 1);  // checked once when awaited
  app.Step(3);
  // One check when awaited plus one for each of the three steps. The next step makes the fifth and
  // finds the flag set; after that the condition is not called again.
  EXPECT_EQ(polls, 4);
  open = true;
  app.Step();
  EXPECT_EQ(journal, (Journal{"open"}));
  app.Step();
  EXPECT_EQ(polls, 5);
}

class CountingOperation : public Platform::AsyncOperation {
 public:
  // Counts the call and leaves the answer to the base class; the counter is mutable because this
  // override is const.
  bool keepWaiting() const override {
    ++polls;
    return AsyncOperation::keepWaiting();
  }
  mutable int polls = 0;
};

TEST_F(Tasks, AsyncOperationResumesOnTheFirstFrameItIsCompleted) {
  Host& host = NewHost();
  CountingOperation operation;
  auto body = [](Journal& j, Platform::AsyncOperation& op) -> Task {
    co_await op;
    j.push_back("done at frame " + std::to_string(Platform::Time::frameCount()));
  };
  host.StartTask(body(journal, operation));
  app.Step(2);
  EXPECT_EQ(operation.polls, 3);
  // Completing does not resume the task by itself: it goes on in the next step, which is frame 3.
  operation.MarkAsCompleted();
  app.Step();
  EXPECT_EQ(journal, (Journal{"done at frame 3"}));
  // Already completed: goes on without suspending; Start makes it wait again.
  host.StartTask(body(journal, operation));
  // The second task wrote its line inside StartTask, with no step in between, so the frame number
  // is still 3.
  EXPECT_EQ(journal.back(), "done at frame 3");
  EXPECT_EQ(journal.size(), 2u);
  operation.Start();
  EXPECT_TRUE(operation.keepWaiting());
}

TEST_F(Tasks, OperationFreedWhileAwaitedEndsTheTaskQuietly) {
  Host& host = NewHost();
  auto operation = std::make_unique<Platform::AsyncOperation>();
  auto body = [](Journal& j, Platform::AsyncOperation& op) -> Task {
    co_await op;
    j.push_back("never");
  };
  auto handle = host.StartTask(body(journal, *operation));
  // The suspended task still holds a reference to the freed operation, so the steps below must end
  // it without going through that reference. It counts as stopped, not failed.
  operation.reset();
  app.Step(2);
  EXPECT_EQ(handle.State(), TaskState::Stopped);
  EXPECT_TRUE(journal.empty());
}

TEST_F(Tasks, AwaitingAStartedTaskThroughItsHandle) {
  Host& host = NewHost();
  auto worker = [](Journal& j) -> Task {
    co_await Platform::WaitSeconds(0.3);
    j.push_back("worker done");
  };
  auto waiter = [](Journal& j, Platform::TaskHandle other) -> Task {
    co_await other;
    j.push_back("waiter done");
  };
  auto workerHandle = host.StartTask(worker(journal));
  host.StartTask(waiter(journal, workerHandle));
  // The worker is due after three steps; the other two leave room for the waiter to be resumed
  // after it.
  app.Step(5);
  EXPECT_EQ(journal, (Journal{"worker done", "waiter done"}));
}

TEST_F(Tasks, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
  Host& host = NewHost();
  host.noteFrames = true;
  std::thread worker([this] { Platform::MainThread::Post([this] { Note("posted"); }); });
  // Joining first makes sure the post has happened and that no other thread is near the journal
  // when it is read.
  worker.join();
  EXPECT_TRUE(journal.empty());
  app.Step();
  EXPECT_EQ(journal, (Journal{"posted", "Update", "LateUpdate"}));
}

}  // namespace
