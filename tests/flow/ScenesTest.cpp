/*
 * Drives scene changes, the screen fade, file actions and the framed host view on a simulated
 * clock. The fixture registers scenes whose builders log their name and time, and a test starts a
 * change, steps the application frame by frame, then compares the log with the expected order and
 * timing. Time is counted in frames of a sixtieth of a second, so nothing depends on how fast the
 * machine runs. The scene manager, mixer, screen and data path are shared by the whole process, so
 * what a test sets there has to be put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/FlowComponents.h"
#include "flow/scenes/ApplicationManager.h"
#include "flow/scenes/AsyncSceneLoader.h"
#include "flow/scenes/PlaneFader.h"
#include "flow/scenes/SceneActions.h"
#include "platform/Log.h"
#include "platform/TempFolder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/Screen.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/InterfaceComponents.h"

namespace {

using namespace Quillmark;

// Scenes made in code; each records the frame time at which it was loaded.
class ScenesTest : public ::testing::Test {
 protected:
  // Component types are registered before any scene or object uses them, and both scenes before
  // Menu is loaded. That load also enters the log, which is why tests clear the log before the
  // change they measure.
  ScenesTest() {
    Platform::RegisterInterfaceComponents();
    RegisterFlowComponents();
    Platform::DataFolders::SetPersistentPath(data.path());
    for (const char* name : {"Menu", "Game"}) Register(name);
    Platform::SceneManager::LoadScene("Menu");
  }
  // The body runs before the members are destroyed, so the path is reset while the temporary
  // folder still exists. The mixer outlives the fixture, and a volume left at -80 would carry over
  // into the next test.
  ~ScenesTest() override {
    Platform::DataFolders::SetPersistentPath({});
    Platform::AudioMixer::Default().SetFloat("MasterVolume", 0);
  }
  void Register(const std::string& name) {
    // The builder captures this and adds to the log each time the scene is loaded, so it must not
    // run after the fixture is gone.
    Platform::SceneManager::RegisterScene(name, [this, name](Platform::Scene&) { loads.push_back({name, Now()}); });
  }
  // Counts only frames made through the fixture's Step; calling app.Step() directly would leave
  // this clock behind. After 30 frames it gives 0.5.
  double Now() const { return static_cast<double>(frames) / 60.0; }
  void Step() {
    app.Step();
    ++frames;
  }
  // Steps until the manager is done (at most 5 s); samples the master volume each frame.
  void RunChange() {
    // The limit of 300 frames at 60 per second keeps a change that never ends from hanging the
    // test. Samples are appended over repeated calls, and none are taken if no change is running.
    for (int i = 0; i < 300 && ApplicationManager::instance().isChanging(); ++i) {
      Step();
      float db = 0;
      Platform::AudioMixer::Default().GetFloat("MasterVolume", db);
      volumes.push_back(db);
    }
    doneAt = Now();
  }
  struct Load {
    std::string name;
    double at;
  };

  PlatformTest::TempFolder data;
  Platform::Application app;
  int frames = 0;
  std::vector<Load> loads;
  std::vector<float> volumes;
  double doneAt = 0;
};

TEST_F(ScenesTest, AChangeFadesToBlackAndSilenceLoadsAndFadesBack) {
  loads.clear();
  ApplicationManager::instance().LoadScene("Game");
  RunChange();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].name, "Game");
  // The fade out takes half a second, about 30 frames; the tolerance allows two frames either way.
  EXPECT_NEAR(loads[0].at, 0.5, 2.0 / 60) << "loaded once the screen is black";
  EXPECT_NEAR(doneAt, 1.0, 2.0 / 60) << "and back after another half second";
  EXPECT_EQ(*std::min_element(volumes.begin(), volumes.end()), -80) << "silent at full black";
  EXPECT_EQ(volumes.back(), 0) << "full volume once done";
  EXPECT_EQ(PlaneFader::instance().progress(), 0);
  EXPECT_EQ(Platform::SceneManager::GetActiveScene().name(), "Game");
}

TEST_F(ScenesTest, TheLoadingSceneShowsWhileTheSceneLoadsAndTheFadeBackIsLonger) {
  // Registering a scene of this name is all it takes for the change to go through it; the tests
  // without it see a single load.
  Register("Loading");
  loads.clear();
  ApplicationManager::instance().LoadScene("Game");
  RunChange();
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].name, "Loading");
  EXPECT_EQ(loads[1].name, "Game");
  EXPECT_GT(loads[1].at, loads[0].at) << "the scene loads after the loading scene's first frame";
  // The fade back is measured from the second load and takes a full second here, against half a
  // second without a loading scene.
  EXPECT_NEAR(doneAt, loads[1].at + 1.0, 3.0 / 60);
  ApplicationManager::instance().LoadScene("Menu", false);
  RunChange();
  EXPECT_EQ(loads.back().name, "Menu") << "an immediate change skips the loading scene";
  // Game directly before Menu shows that no loading scene was logged between them.
  EXPECT_EQ(loads[loads.size() - 2].name, "Game");
}

TEST_F(ScenesTest, ReloadingTheSceneGoesThroughTheSameFade) {
  loads.clear();
  // The constructor made Menu the active scene, so that is the name expected in the log.
  Platform::GameObject::Create("Reload").AddComponent<ReloadCurrentSceneAction>().Execute();
  RunChange();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].name, "Menu");
  EXPECT_NEAR(loads[0].at, 0.5, 2.0 / 60);
}

TEST_F(ScenesTest, AMissingSceneIsLoggedAndTheScreenComesBack) {
  Platform::LogCapture log;
  ApplicationManager::instance().LoadScene("Nowhere");
  RunChange();
  EXPECT_TRUE(log.Contains("\"Nowhere\" cannot be loaded", Platform::LogLevel::Error));
  // Progress 0 means the fade was undone although no new scene arrived.
  EXPECT_EQ(PlaneFader::instance().progress(), 0);
  EXPECT_EQ(Platform::SceneManager::GetActiveScene().name(), "Menu");
}

// Through the loading scene too: the player is not left looking at "Loading" for ever.
TEST_F(ScenesTest, AMissingSceneLoadedThroughTheLoadingSceneGivesBackTheSceneShownBefore) {
  Register("Loading");
  Platform::LogCapture log;
  loads.clear();
  ApplicationManager::instance().LoadScene("Nowhere");
  RunChange();
  EXPECT_TRUE(log.Contains("\"Nowhere\" cannot be loaded", Platform::LogLevel::Error));
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].name, "Loading");
  // Menu is loaded a second time, because showing the loading scene had already replaced it.
  EXPECT_EQ(loads[1].name, "Menu");
  EXPECT_EQ(Platform::SceneManager::GetActiveScene().name(), "Menu");
  EXPECT_EQ(PlaneFader::instance().progress(), 0);
}

TEST_F(ScenesTest, FileActionsTakePlainNamesOfTheDataFolderOnly) {
  // A sibling of the data folder, named after it, so that a relative path with one step up can
  // reach it and parallel runs do not share it.
  const auto outside = data.path().parent_path() / ("outside-" + data.path().filename().string());
  std::filesystem::create_directories(outside);
  data.Write("offline.save", "game");
  std::ofstream(outside / "victim") << "keep";
  struct Case {
    std::string name;
    bool accepted;
  };
  Platform::LogCapture log;
  // Two plain names are accepted, one present and one absent. The refused ones are a path through
  // the parent, an absolute path, a name with a subfolder, an empty name and the parent itself.
  for (const Case& c :
       {Case{"offline.save", true}, Case{"missing.save", true},
        Case{"../" + outside.filename().string() + "/victim", false}, Case{(outside / "victim").string(), false},
        Case{"a/b", false}, Case{"", false}, Case{"..", false}}) {
    Platform::GameObject& object = Platform::GameObject::Create("File");
    // The object stays inactive until its components are configured, so they do not start with
    // their default settings.
    object.SetActive(false);
    auto& exists = object.AddComponent<OnFileExistsEvent>();
    // Without this the event could also answer at start, and the count below would no longer stand
    // for the one explicit call.
    exists.executeAtStart = false;
    exists.persistentPath = false;
    exists.filePath = c.name;
    // Both events raise the same counter: an accepted name gives exactly one answer, whichever it
    // is, and a refused name gives none.
    int answers = 0;
    exists.onFileExists.Add([&] { ++answers; });
    exists.onFileDoesntExist.Add([&] { ++answers; });
    auto& remove = object.AddComponent<DeleteFileAction>();
    remove.persistentDataPath = false;
    remove.fileName = c.name;
    object.SetActive(true);
    // The check runs before the removal, so offline.save is still there when it is asked about.
    exists.Execute();
    remove.Execute();
    EXPECT_EQ(answers, c.accepted ? 1 : 0) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(data.path() / "offline.save"));
  EXPECT_TRUE(std::filesystem::exists(outside / "victim")) << "nothing outside the data folder is touched";
  EXPECT_TRUE(log.Contains("is not a plain file name", Platform::LogLevel::Error));
  std::filesystem::remove_all(outside);
}

TEST_F(ScenesTest, OnFileExistsRunsAtStartAndTellsWhichWay) {
  data.Write("offline.save", "game");
  std::vector<std::string> said;
  for (const char* name : {"offline.save", "other.save"}) {
    Platform::GameObject& object = Platform::GameObject::Create("Check");
    object.SetActive(false);
    auto& check = object.AddComponent<OnFileExistsEvent>();
    // executeAtStart keeps its default here, so the first frame alone must trigger the check.
    check.filePath = name;
    check.onFileExists.Add([&said, name] { said.push_back(std::string(name) + " exists"); });
    check.onFileDoesntExist.Add([&said, name] { said.push_back(std::string(name) + " does not"); });
    object.SetActive(true);
  }
  Step();
  // The answers follow the order in which the objects were created.
  EXPECT_EQ(said, (std::vector<std::string>{"offline.save exists", "other.save does not"}));
}

TEST_F(ScenesTest, TheStartUpSceneLoadsTheSecondSceneOfTheBuildAfterItsFirstFrame) {
  // Menu is active and first in the list, so one frame later the load must be Game.
  Platform::SceneManager::SetBuildList({"Menu", "Game"});
  Platform::GameObject::Create("Next").AddComponent<LoadNextScene>();
  loads.clear();
  Step();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].name, "Game");
}

TEST_F(ScenesTest, TheAdaptativeLoadSwitchesTheHostsViewOnlyInTheFramedPresentation) {
  Register("Desk");
  Platform::GameObject& host = Platform::GameObject::Create("Host");
  host.SetActive(false);
  auto& loader = host.AddComponent<AsyncSceneLoader>();
  loader.firstScene = "Desk";
  host.SetActive(true);
  // A few frames let the host finish loading Desk before the first case.
  for (int i = 0; i < 3; ++i) Step();
  Platform::GameObject& button = Platform::GameObject::Create("Load");
  auto& action = button.AddComponent<AdaptativeLoadSceneAction>();
  // Both outlive the scene loads of the classic case.
  Platform::SceneManager::DontDestroyOnLoad(host);
  Platform::SceneManager::DontDestroyOnLoad(button);
  action.m_name = "Game";
  struct Case {
    int width, height;
    bool framed;
  };
  // Portrait 720x1280 takes the classic full change; 1280x720 and the square 800x800 are framed,
  // so equal sides count as framed.
  for (const Case& c : {Case{720, 1280, false}, Case{1280, 720, true}, Case{800, 800, true}}) {
    Platform::Screen::SetResolution(c.width, c.height, Platform::FullScreenMode::Windowed);
    loads.clear();
    action.Execute();
    // Asked directly after Execute: the classic way starts the manager at once, while the framed
    // way leaves it idle. RunChange then returns without stepping, and the five frames below give
    // the loader its time.
    EXPECT_EQ(ApplicationManager::instance().isChanging(), !c.framed) << c.width << "x" << c.height;
    RunChange();
    for (int i = 0; i < 5; ++i) Step();
    ASSERT_FALSE(loads.empty()) << c.width << "x" << c.height;
    EXPECT_EQ(loader.currentScene() == "Game", c.framed) << c.width << "x" << c.height;
    // Unloading Game makes the next framed case load it afresh, which the check for a non-empty
    // log requires.
    if (c.framed) Platform::SceneManager::UnloadScene(*Platform::SceneManager::GetSceneByName("Game"));
    Step();
  }
  // The resolution is shared by the process, so it is restored for later tests.
  Platform::Screen::Reset();
}

TEST_F(ScenesTest, TheHostSwapsScenesBesideItselfAndDrawsThemThroughItsCamera) {
  // The creation order fixes the root indices used below: 0 the plain canvas, 1 the PC canvas, 2
  // the scene's camera, 3 the desk game camera.
  Platform::SceneManager::RegisterScene("Framed", [](Platform::Scene& scene) {
    Platform::GameObject& ui = Platform::GameObject::Create("UI", scene);
    ui.AddComponent<Platform::Canvas>();
    Platform::GameObject& pc = Platform::GameObject::Create("Desk UI", scene);
    pc.tag = "PC";
    pc.AddComponent<Platform::Canvas>();
    Platform::GameObject::Create("Scene Camera", scene).AddComponent<Platform::Camera>();
    Platform::GameObject::Create("Desk Game Camera", scene).AddComponent<Platform::Camera>();
  });
  Platform::GameObject& host = Platform::GameObject::Create("Host");
  host.SetActive(false);
  auto& loader = host.AddComponent<AsyncSceneLoader>();
  loader.firstScene = "Framed";
  // The camera sits on a child of the host, so it belongs to the host and not to a scene being
  // swapped.
  loader.mainCamera = &Platform::GameObject::Create("Host Camera", &host).AddComponent<Platform::Camera>();
  host.SetActive(true);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(loader.currentScene(), "Framed");
  ASSERT_NE(Platform::SceneManager::GetSceneByName("Menu"), nullptr) << "the first switch unloads nothing";
  Platform::Scene* framed = Platform::SceneManager::GetSceneByName("Framed");
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(&Platform::SceneManager::GetActiveScene(), framed);
  auto* ui = framed->GetRootGameObjects()[0]->GetComponent<Platform::Canvas>();
  auto* pc = framed->GetRootGameObjects()[1]->GetComponent<Platform::Canvas>();
  EXPECT_EQ(ui->renderMode, Platform::RenderMode::ScreenSpaceCamera);
  // The plain canvas is redirected to the host's camera, so the loaded scene is drawn inside the
  // host's view.
  EXPECT_EQ(ui->worldCamera.Get(), loader.mainCamera.Get());
  EXPECT_EQ(pc->renderMode, Platform::RenderMode::ScreenSpaceOverlay) << "a canvas tagged PC keeps its own way";
  // The scene's ordinary camera component is removed while its object stays; the desk game camera
  // keeps its component.
  EXPECT_EQ(framed->GetRootGameObjects()[2]->GetComponent<Platform::Camera>(), nullptr);
  EXPECT_NE(framed->GetRootGameObjects()[3]->GetComponent<Platform::Camera>(), nullptr);

  // The pointers into Framed taken above must not be used from here on, since this switch unloads
  // that scene.
  loader.SwitchTo("Game");
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(loader.currentScene(), "Game");
  EXPECT_EQ(Platform::SceneManager::GetSceneByName("Framed"), nullptr) << "the scene shown is unloaded first";
}

}  // namespace
