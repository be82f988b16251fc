/*
 * Checks the frame loop and its lifetimes by stepping an Application and comparing what happened
 * with what was expected. Components and a frontend push names into a shared Journal, so a single
 * vector comparison proves both which hooks ran and in what order. The tests also cover work
 * posted to the main thread, references that outlive their object, and tasks owned by a component
 * or by the application. An Application has to exist before objects are created, and a destroyed
 * component is gone only after the next Step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace {

using Platform::Application;
using Platform::GameObject;
using Journal = std::vector<std::string>;

// Keeps a reference to the journal, so the journal has to live until OnDestroy has run, which can
// be as late as the application's teardown.
class Noting : public Platform::Component {
 public:
  explicit Noting(Journal& journal) : m_journal(journal) {}

 protected:
  void Update() override { m_journal.push_back("Update"); }
  void OnDestroy() override { m_journal.push_back("OnDestroy"); }

 private:
  Journal& m_journal;
};

class RecordingFrontend : public Platform::Frontend {
 public:
  explicit RecordingFrontend(Journal& journal) : m_journal(journal) {}
  void PollInput() override { m_journal.push_back("input"); }
  void Render() override { m_journal.push_back("render"); }

 private:
  Journal& m_journal;
};

TEST(Application, FrontendFramesTheGamesWork) {
  Journal journal;
  Application app;
  app.SetFrontend(std::make_unique<RecordingFrontend>(journal));
  GameObject& object = GameObject::Create("A");
  object.AddComponent<Noting>(journal);
  Platform::Object::Destroy(&object);
  Platform::MainThread::Post([&] { journal.push_back("posted"); });
  app.Step();
  // Posted work runs before input although Destroy was requested earlier. The component was marked
  // before its first frame, so it gets OnDestroy but no Update, and its removal comes ahead of
  // rendering.
  EXPECT_EQ(journal, (Journal{"posted", "input", "OnDestroy", "render"}));
}

TEST(Application, OnlyOneAtATime) {
  EXPECT_THROW(Application::Current(), std::logic_error);
  Application app;
  EXPECT_EQ(&Application::Current(), &app);
  // The failed construction must leave the first application as the current one, which the next
  // line checks.
  EXPECT_THROW(Application second, std::logic_error);
  EXPECT_EQ(Application::TryCurrent(), &app);
}

class Quitter : public Platform::Component {
 protected:
  void Update() override {
    if (Platform::Time::frameCount() == 4) Platform::Application::Current().Quit();
  }
};

TEST(Application, RunGoesOnUntilQuit) {
  Application app;
  GameObject::Create("Q").AddComponent<Quitter>();
  app.Run();
  // Quit is called while frame 4 is running and the count stays at 4, so no fifth frame begins.
  EXPECT_EQ(Platform::Time::frameCount(), 4);
  // Whole nanoseconds per step, so waits compare exactly.
  EXPECT_EQ(Platform::Time::ticks(), 4 * Platform::Time::ToTicks(1.0 / 60.0));
  EXPECT_FLOAT_EQ(Platform::Time::deltaTime(), 1.0f / 60.0f);
}

TEST(Application, TeardownRunsTheRemainingHooks) {
  Journal journal;
  {
    Application app;
    GameObject::Create("A").AddComponent<Noting>(journal);
    GameObject& kept = GameObject::Create("Kept");
    kept.AddComponent<Noting>(journal);
    Platform::SceneManager::DontDestroyOnLoad(kept);
  }
  // No Step ran, so there is no Update. Both entries come from the inner block's end:
  // DontDestroyOnLoad does not exempt an object from teardown.
  EXPECT_EQ(journal, (Journal{"OnDestroy", "OnDestroy"}));
}

TEST(MainThread, FailingWorkIsLoggedAndLaterWorkWaitsForTheNextFrame) {
  Platform::LogCapture log;
  Application app;
  Journal journal;
  Platform::MainThread::Post([] { throw std::runtime_error("bad result"); });
  Platform::MainThread::Post([&] {
    journal.push_back("first");
    // Posted from inside posted work, so it must wait for the second Step; otherwise work that
    // reposts itself could keep one frame from ending.
    Platform::MainThread::Post([&] { journal.push_back("second"); });
  });
  app.Step();
  EXPECT_EQ(journal, (Journal{"first"}));
  EXPECT_TRUE(log.Contains("bad result", Platform::LogLevel::Error));
  app.Step();
  EXPECT_EQ(journal, (Journal{"first", "second"}));
}

TEST(Ref, FollowsItsObjectThroughConversionsAndDestruction) {
  Application app;
  GameObject& object = GameObject::Create("A");
  Journal journal;
  auto& noting = object.AddComponent<Noting>(journal);
  Platform::Ref<Noting> exact(noting);
  Platform::Ref<Platform::Component> base = exact;
  EXPECT_EQ(base.Get(), &noting);
  EXPECT_TRUE(base == Platform::Ref<Platform::Component>(&noting));
  Platform::Ref<Noting> empty;
  EXPECT_TRUE(empty == nullptr);
  EXPECT_THROW(*empty, Platform::DestroyedObjectError);
  Platform::Object::Destroy(&noting);
  app.Step();
  EXPECT_FALSE(exact);
  EXPECT_FALSE(base);
  // A reference whose object was destroyed compares equal to one that was never set.
  EXPECT_TRUE(exact == empty);
}

class Worker : public Platform::Component {};

TEST(TaskOwnership, DestroyingTheComponentAloneStopsItsTasksAndApplicationTasksOutliveScenes) {
  Application app;
  Platform::SceneManager::RegisterScene("Next", [](Platform::Scene&) {});
  GameObject& object = GameObject::Create("A");
  auto& worker = object.AddComponent<Worker>();
  int ticks = 0;
  int appTicks = 0;
  // The lambda captures nothing and takes the counter by reference, so the counter must outlive
  // every resumption of the task.
  auto loop = [](int& n) -> Platform::Task {
    for (;;) {
      co_await Platform::NextFrame{};
      ++n;
    }
  };
  auto owned = worker.StartTask(loop(ticks));
  auto global = app.StartTask(loop(appTicks));
  Platform::Object::Destroy(&worker);
  app.Step();
  EXPECT_EQ(owned.State(), Platform::TaskState::Stopped);
  Platform::SceneManager::LoadScene("Next");
  app.Step(2);
  // The owned task was resumed once in the first Step, before the component's removal took effect,
  // and not again in the two later ones.
  EXPECT_EQ(ticks, 1);
  // One increment for each of the three steps, so loading a scene did not interrupt it.
  EXPECT_EQ(appTicks, 3);
  EXPECT_TRUE(global.IsRunning());
  global.Stop();
  app.Step();
  EXPECT_EQ(appTicks, 3);
}

}  // namespace
