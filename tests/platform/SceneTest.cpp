/*
 * Exercises loading, replacing and unloading scenes, objects and services that outlive a scene,
 * and searches across scenes. Scenes are registered as functions that fill them, and a Recorder in
 * each writes its hooks to the journal, so the tests can compare the exact order in which old and
 * new scenes end and begin. Much depends on when a load is asked for: between frames the old scene
 * is destroyed inside the call, while during a frame or a running task it is disabled at once and
 * destroyed at the end of the frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Recorder.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProcessService.h"
#include "platform/core/SceneManager.h"

namespace {

using Platform::GameObject;
using Platform::LoadSceneMode;
using Platform::SceneManager;
using PlatformTest::Recorder;
using Journal = std::vector<std::string>;

class Scenes : public ::testing::Test {
 protected:
  // Registers a scene holding one object named after it, recorded under that name.
  void Register(const std::string& name) {
    // The function runs later, at the load, so the name is captured by value. It also captures the
    // fixture, whose journal must still exist at that time.
    SceneManager::RegisterScene(name, [this, name](Platform::Scene& scene) {
      GameObject::Create(name, scene).AddComponent<Recorder>(journal, name).recordUpdates = false;
    });
  }

  // Declared before the application so that it is destroyed after it, since scenes still loaded at
  // the end record their last hooks here.
  Journal journal;
  Platform::Application app;
};

TEST_F(Scenes, SingleLoadBetweenFramesEndsTheOldSceneBeforeTheNewOneAwakes) {
  Register("Menu");
  Register("Game");
  SceneManager::LoadScene("Menu");
  // Takes the menu past its Start, so that clearing the journal leaves just the hooks of the
  // switch.
  app.Step();
  journal.clear();
  Platform::Scene& game = SceneManager::LoadScene("Game");
  // No Step has run since the load: the whole switch, including the old scene's destruction,
  // happened inside LoadScene.
  EXPECT_EQ(journal, (Journal{"Menu.OnDisable", "Menu.OnDestroy", "Game.Awake", "Game.OnEnable"}));
  EXPECT_EQ(&SceneManager::GetActiveScene(), &game);
  EXPECT_EQ(SceneManager::sceneCount(), 1u);
  EXPECT_EQ(GameObject::Find("Menu"), nullptr);
}

// Loads a scene from inside a frame, as a menu button does.
class Loader : public Platform::Component {
 public:
  std::string next;

 protected:
  void Update() override {
    // The exchange empties the field before the load begins, so the request is made once even if
    // Update runs again.
    if (!next.empty()) SceneManager::LoadScene(std::exchange(next, {}));
  }
};

TEST_F(Scenes, SingleLoadDuringAFrameDisablesAtOnceAndDestroysAtTheEndOfTheFrame) {
  Register("Menu");
  Register("Game");
  SceneManager::LoadScene("Menu");
  auto& loader = GameObject::Create("Loader").AddComponent<Loader>();
  app.Step();
  journal.clear();
  loader.next = "Game";
  app.Step();
  // Asked for from Update, the load leaves Menu.OnDestroy to the end of the frame, after the new
  // scene has awoken. The new scene gets its Start in the next step.
  EXPECT_EQ(journal, (Journal{"Menu.OnDisable", "Game.Awake", "Game.OnEnable", "Menu.OnDestroy"}));
  journal.clear();
  app.Step();
  EXPECT_EQ(journal, (Journal{"Game.Start"}));
}

// A member task that replaces its own scene and then still reads its own fields.
class SelfReplacing : public Platform::Component {
 public:
  explicit SelfReplacing(Journal& journal) : m_journal(journal) {}
  Platform::Task Run() {
    SceneManager::LoadScene("Game");
    // Reads the component's fields and its object after their scene has been replaced, which works
    // only if their destruction waits until this step of the task is over.
    m_journal.push_back("still here: " + gameObject().name);
    co_await Platform::NextFrame{};
    // Not reached: the load stopped the task, so it is not resumed after the wait.
    m_journal.push_back("never");
  }

 private:
  Journal& m_journal;
};

TEST_F(Scenes, TaskThatReplacesItsOwnSceneBetweenFramesFinishesItsStepSafely) {
  Register("Menu");
  Register("Game");
  Platform::Scene& menu = SceneManager::LoadScene("Menu");
  auto& self = GameObject::Create("Self", menu).AddComponent<SelfReplacing>(journal);
  journal.clear();
  // The task runs up to its first wait inside StartTask, so the scene is already replaced when the
  // handle is returned.
  auto handle = self.StartTask(self.Run());
  EXPECT_EQ(handle.State(), Platform::TaskState::Stopped);
  app.Step();
  // Although no frame was running, Menu.OnDestroy comes last: the running task belongs to that
  // scene, so its destruction waits for the end of the next step.
  EXPECT_EQ(journal, (Journal{"Menu.OnDisable", "Game.Awake", "Game.OnEnable", "still here: Self", "Game.Start",
                              "Menu.OnDestroy"}));
}

TEST_F(Scenes, AdditiveLoadKeepsTheActiveSceneAndUnloadEndsOnlyTheAddedOne) {
  Register("Base");
  Register("Extra");
  Platform::Scene& base = SceneManager::LoadScene("Base");
  Platform::Scene& extra = SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
  app.Step();
  EXPECT_EQ(journal,
            (Journal{"Base.Awake", "Base.OnEnable", "Extra.Awake", "Extra.OnEnable", "Base.Start", "Extra.Start"}));
  EXPECT_EQ(&SceneManager::GetActiveScene(), &base);
  EXPECT_EQ(SceneManager::sceneCount(), 2u);
  EXPECT_EQ(SceneManager::GetSceneByName("Extra"), &extra);
  journal.clear();
  // Tells whether the scene object still exists after the unload, when the plain reference may no
  // longer be used.
  Platform::Ref<Platform::Scene> extraRef(extra);
  EXPECT_TRUE(SceneManager::UnloadScene(extra));
  // Called between frames, so the added scene ends inside the call and the base scene gets no
  // hook.
  EXPECT_EQ(journal, (Journal{"Extra.OnDisable", "Extra.OnDestroy"}));
  EXPECT_FALSE(extraRef);
  EXPECT_NE(GameObject::Find("Base"), nullptr);
  EXPECT_EQ(SceneManager::GetSceneByName("Extra"), nullptr);
}

TEST_F(Scenes, UnloadingTheActiveSceneActivatesTheNextAndTheLastSceneStays) {
  Platform::LogCapture log;
  Register("A");
  Register("B");
  Platform::Scene& a = SceneManager::LoadScene("A");
  Platform::Scene& b = SceneManager::LoadScene("B", LoadSceneMode::Additive);
  // Unloading the active scene makes the remaining one active; a request to unload that one is
  // refused with false and an error in the log.
  EXPECT_TRUE(SceneManager::UnloadScene(a));
  EXPECT_EQ(&SceneManager::GetActiveScene(), &b);
  EXPECT_FALSE(SceneManager::UnloadScene(b));
  EXPECT_TRUE(log.Contains("last loaded scene", Platform::LogLevel::Error));
  EXPECT_TRUE(b.isLoaded());
}

TEST_F(Scenes, ObjectKeptAcrossLoadsSurvivesASingleLoad) {
  Register("Menu");
  Register("Game");
  SceneManager::LoadScene("Menu");
  GameObject& kept = GameObject::Create("Kept");
  GameObject& child = GameObject::Create("Child", &kept);
  child.AddComponent<Recorder>(journal, "kept").recordUpdates = false;
  SceneManager::DontDestroyOnLoad(child);  // keeps the whole tree from its root
  SceneManager::LoadScene("Game");
  app.Step();
  EXPECT_EQ(GameObject::Find("Kept/Child"), &child);
  // The root moved to the special scene as well, although only its child was named in the call.
  EXPECT_EQ(&kept.scene(), &SceneManager::DontDestroyOnLoadScene());
  // The tree is moved without being switched off and on, so no OnDisable may appear.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "kept.OnDisable"), 0);
}

TEST_F(Scenes, UnknownSceneFailsNamingItAndChangesNothing) {
  Register("Menu");
  SceneManager::LoadScene("Menu");
  try {
    SceneManager::LoadScene("Missing");
    // Reached only when LoadScene returns normally, which would mean that the unknown name was
    // accepted.
    FAIL() << "expected a ResourceError";
  } catch (const Platform::ResourceError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Missing\""), std::string::npos) << e.what();
  }
  EXPECT_NE(GameObject::Find("Menu"), nullptr);
  // The background version also fails at the call itself, and not later through the operation's
  // error text.
  EXPECT_THROW(SceneManager::LoadSceneAsync("Missing"), Platform::ResourceError);
}

TEST_F(Scenes, AsyncLoadCompletesAtTheStartOfTheNextFrame) {
  Register("Game");
  auto operation = SceneManager::LoadSceneAsync("Game", LoadSceneMode::Additive);
  EXPECT_TRUE(operation->keepWaiting());
  app.Step();
  EXPECT_TRUE(operation->isDone());
  ASSERT_NE(operation->scene(), nullptr);
  EXPECT_EQ(operation->scene()->name(), "Game");
  EXPECT_TRUE(operation->error().empty());
  // Loaded before Update: the new scene's component already started in that frame.
  EXPECT_EQ(journal, (Journal{"Game.Awake", "Game.OnEnable", "Game.Start"}));
}

TEST_F(Scenes, BuildListNamesScenesByIndex) {
  SceneManager::SetBuildList({"Start", "Menu"});
  EXPECT_EQ(SceneManager::SceneNameAt(1), "Menu");
  // An index past the end or below zero gives an empty name instead of an error.
  EXPECT_EQ(SceneManager::SceneNameAt(2), "");
  EXPECT_EQ(SceneManager::SceneNameAt(-1), "");
}

struct Marker : Platform::Component {};

TEST_F(Scenes, FindObjectOfTypeSearchesEveryLoadedScene) {
  Register("A");
  SceneManager::LoadScene("A");
  Platform::Scene& other = SceneManager::CreateScene("Other");
  GameObject& holder = GameObject::Create("Holder", other);
  auto& marker = holder.AddComponent<Marker>();
  EXPECT_EQ(Platform::FindObjectOfType<Marker>(), &marker);
  // Inactive objects are skipped unless true is passed, in this search across scenes as in those
  // within one object.
  holder.SetActive(false);
  EXPECT_EQ(Platform::FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(Platform::FindObjectOfType<Marker>(true), &marker);
  // The one Recorder sits in scene "A" and the marker in "Other", so the searches together cover
  // both scenes.
  EXPECT_EQ(Platform::FindObjectsOfType<Recorder>().size(), 1u);
  holder.tag = "Player";
  holder.SetActive(true);
  EXPECT_EQ(GameObject::FindWithTag("Player"), &holder);
}

// A service that counts its hooks. The awake count belongs to the instance, while the destroy
// count is static because it must be readable once the instance is gone.
class Settings : public Platform::ProcessService<Settings> {
 public:
  static constexpr std::string_view s_objectName = "Settings";
  int awakened = 0;
  static inline int s_destroyed = 0;

 protected:
  void OnServiceAwake() override { ++awakened; }
  void OnServiceDestroy() override { ++s_destroyed; }
};

TEST_F(Scenes, ProcessServiceIsMadeOnFirstUseAndSurvivesLoads) {
  Register("Menu");
  Register("Game");
  SceneManager::LoadScene("Menu");
  // TryInstance only looks and leaves the service unmade; the call to instance() below creates it
  // on an object that carries s_objectName.
  EXPECT_EQ(Settings::TryInstance(), nullptr);
  Settings& settings = Settings::instance();
  EXPECT_EQ(settings.gameObject().name, "Settings");
  EXPECT_EQ(&Settings::instance(), &settings);
  SceneManager::LoadScene("Game");
  app.Step();
  EXPECT_EQ(&Settings::instance(), &settings);
  // Still 1 after the scene change, so the service was carried over and not made afresh.
  EXPECT_EQ(settings.awakened, 1);
}

TEST_F(Scenes, SecondServiceInstanceRemovesItsOwnObject) {
  Settings& first = Settings::instance();
  // The static count lasts from test to test, so an earlier service's end has to be wiped out
  // first.
  Settings::s_destroyed = 0;
  GameObject& duplicate = GameObject::Create("Settings copy");
  auto& second = duplicate.AddComponent<Settings>();
  // The duplicate is turned down inside AddComponent: it is disabled, its object is marked for
  // destruction and OnServiceAwake is not called.
  EXPECT_FALSE(second.enabled());
  EXPECT_TRUE(duplicate.IsDestroying());
  EXPECT_EQ(second.awakened, 0);
  app.Step();
  EXPECT_EQ(GameObject::Find("Settings copy"), nullptr);
  EXPECT_EQ(&Settings::instance(), &first);
  // Removing the duplicate does not call OnServiceDestroy, and the first instance stays in place.
  EXPECT_EQ(Settings::s_destroyed, 0);
}

// Asks for the service while the application is ending.
class LateUser : public Platform::Component {
 public:
  explicit LateUser(std::string& error) : m_error(error) {}

 protected:
  // The exception is caught here and its text handed to the test, since one that left the hook
  // would be kept from the test by the application.
  void OnDestroy() override {
    try {
      Settings::instance();
    } catch (const std::logic_error& e) {
      m_error = e.what();
    }
  }

 private:
  std::string& m_error;
};

TEST(ProcessServiceLifetime, InstanceEndsWithTheApplicationAndIsNotRemadeDuringTeardown) {
  // Declared outside the block because LateUser writes to it while the application is being
  // destroyed.
  std::string error;
  {
    Platform::Application app;
    Settings::instance();
    GameObject& late = GameObject::Create("Late");
    late.AddComponent<LateUser>(error);
    SceneManager::DontDestroyOnLoad(late);  // ends after the service
  }
  // The late request during teardown failed with an error and left no new instance behind.
  EXPECT_EQ(Settings::TryInstance(), nullptr);
  EXPECT_NE(error.find("application is ending"), std::string::npos) << error;
}

}  // namespace
