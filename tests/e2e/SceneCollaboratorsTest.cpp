// The game's components that cannot work alone declare the collaborators they need in their scene:
// every shipped scene has them, and a scene file without one fails to load naming the file, the
// object and what is missing (instead of a game that silently does nothing). The game scene's
// display, built from the template the settings name, is checked with the scene file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/GameStart.h"
#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Value.h"
#include "platform/Log.h"
#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/Resources.h"

namespace {

// The scene names come from the source tree's content/scenes folder, while the loading goes
// through the resource root, so each scene is loaded by name as the game would ask for it. Only
// the top level of the folder is walked. A throwing scene is recorded and the loop goes on, so one
// run reports every broken scene.
TEST(SceneCollaborators, EveryShippedSceneLoadsWithWhatItsComponentsNeed) {
  Platform::Application app;
  Quillmark::App::RegisterComponents();
  Platform::Resources::SetRoot(QM_RESOURCES);
  int scenes = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(QM_SOURCE_DIR) / "content/scenes")) {
    // The comparison is exact: other files in the folder are neither loaded nor counted.
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    // LoadScene takes the bare name, so "Short.json" would be asked for as "Short".
    EXPECT_NO_THROW(Platform::SceneManager::LoadScene(entry.path().stem().string()));
    ++scenes;
  }
  // Without this count, a folder holding no .json file would let the test pass with nothing
  // checked.
  EXPECT_GT(scenes, 0);
  Platform::Resources::SetRoot({});
}

// One scene that must fail to load, with the three parts of the message it must fail with. The
// first case, for example, expects: object "Game/Loader" (GameLoader) needs a GameSystem in the
// scene.
struct MissingCase {
  const char* label;
  // A comma-separated run of JSON objects without the enclosing brackets, which the test adds.
  const char* objects;  // the scene's objects, one collaborator short
  // The path from the root object, joined with slashes: a Loader under Game is "Game/Loader".
  const char* object;
  const char* component;
  // Follows the fixed words "needs a " in the expected message, so it has to read correctly after
  // that article.
  const char* missing;
};

class MissingCollaborator : public ::testing::TestWithParam<MissingCase> {};

// Writes the case's scene into a temporary resource root, loads it by name and compares the whole
// error text, so a change in the wording or in the path of the file fails here too.
TEST_P(MissingCollaborator, FailsTheSceneLoadNamingFileObjectAndWhatIsMissing) {
  const MissingCase& c = GetParam();
  Platform::Application app;
  Quillmark::App::RegisterComponents();
  PlatformTest::TempFolder folder;
  Platform::Resources::SetRoot(folder.path());
  const auto file = folder.Write("scenes/Short.json", std::string(R"({"objects": [)") + c.objects + "]}");
  try {
    Platform::SceneManager::LoadScene("Short");
    // Reached only when the load returned normally. ADD_FAILURE records the failure without
    // leaving the test, so the root is still reset below.
    ADD_FAILURE() << "expected a ResourceError";
  } catch (const Platform::ResourceError& e) {
    EXPECT_EQ(e.what(), file.string() + ": object \"" + c.object + "\" (" + c.component + ") needs a " + c.missing +
                            " in the scene");
  }
  Platform::Resources::SetRoot({});
}

// The label becomes the last part of the test's name, so labels must be unique and hold only
// letters, digits and underscores. Each scene keeps the other collaborators of the component under
// test. In SessionWithoutGame the GameLoader lacks its GameSystem as well, yet the expected
// message names the Session, which stands first in the scene.
INSTANTIATE_TEST_SUITE_P(
    , MissingCollaborator,
    ::testing::Values(
        MissingCase{"LoaderWithoutGame", R"({"name": "Game", "children": [{"name": "Loader",
            "components": [{"type": "GameLoader"}]}]})",
                    "Game/Loader", "GameLoader", "GameSystem"},
        MissingCase{"SessionWithoutQueue", R"({"name": "Session", "components": [{"type": "GameSession"}]},
            {"name": "Game", "components": [{"type": "GameSystem"}, {"type": "GameLoader"}]})",
                    "Session", "GameSession", "Queue"},
        MissingCase{"SessionWithoutLoader", R"({"name": "Session", "components": [{"type": "GameSession"}]},
            {"name": "Game", "components": [{"type": "GameSystem"}, {"type": "Queue"}]})",
                    "Session", "GameSession", "GameLoader"},
        MissingCase{"SessionWithoutGame", R"({"name": "Session", "components": [{"type": "GameSession"},
            {"type": "Queue"}]}, {"name": "Loader", "components": [{"type": "GameLoader"}]})",
                    "Session", "GameSession", "GameSystem"},
        MissingCase{"RoomUpdatesWithoutGame", R"({"name": "Online", "components": [{"type": "CheckRoomUpdate"}]})",
                    "Online", "CheckRoomUpdate", "GameSystem"}),
    [](const auto& named) { return std::string(named.param.label); });

// The game scene's parts that meet the display, and the display template, one collaborator short.
struct DisplayCase {
  const char* label;
  const char* objects;  // the scene's objects; "Configuration" builds the template "Short"
  // With null no template file is written, and the test also expects the logged error about the
  // missing template.
  const char* display;  // templates/Short.json, or null for none
  const char* message;  // after "<scene file>: "; {template} is the template file
};

// A scene with nothing but the factory, for the cases where the fault lies in the template. The
// Queue cases spell the same object out beside their Queue.
constexpr const char* kConfiguration = R"({"name": "Configuration", "components": [{"type": "ConfigurationFactory"}]})";

class DisplayShort : public ::testing::TestWithParam<DisplayCase> {};

// The scene's factory builds the display from a template written by the test, so a fault can lie
// in either file. The message always starts with the scene file, and names the template file as
// well where the fault is inside the template.
TEST_P(DisplayShort, FailsTheSceneLoadNamingSceneTemplateObjectAndWhatIsMissing) {
  const DisplayCase& c = GetParam();
  Platform::Application app;
  Quillmark::App::RegisterComponents();
  Platform::Resources::SetRoot(QM_RESOURCES);
  // Fetched while the root still points at the real resources; the root moves to the temporary
  // folder only afterwards. Anything the instance reads from the root when first created therefore
  // comes from the shipped files.
  Quillmark::EngineSettings& settings = Quillmark::EngineSettings::instance();
  PlatformTest::TempFolder folder;
  Platform::Resources::SetRoot(folder.path());
  settings.SetField("Templates Folder", Quillmark::Nrbf::Value::String("templates/"));
  settings.SetField("Template", Quillmark::Nrbf::Value::String("Short"));
  const auto scene = folder.Write("scenes/Short.json", std::string(R"({"objects": [)") + c.objects + "]}");
  // The folder's path only fills the other branch when there is no template: the one case with
  // null has no {template} in its message.
  const auto display = c.display ? folder.Write("templates/templates/Short.json", c.display) : folder.path();
  // Has to exist before the load, because the missing template is logged during it.
  Platform::LogCapture log;
  try {
    Platform::SceneManager::LoadScene("Short");
    ADD_FAILURE() << "expected a ResourceError";
  } catch (const Platform::ResourceError& e) {
    std::string expected = scene.string() + ": " + c.message;
    // The 10 is the length of "{template}". Only the first occurrence is replaced, which is enough
    // as no message holds two; the Queue messages hold none and stay as they are.
    if (const size_t at = expected.find("{template}"); at != std::string::npos)
      expected.replace(at, 10, display.string());
    EXPECT_EQ(e.what(), expected);
  }
  if (!c.display) {
    // The missing template itself is only logged; the exception comes from the Queue, which then
    // finds no message display.
    EXPECT_TRUE(
        log.Contains("There is no template Short in the folder Resources/templates/", Platform::LogLevel::Error));
  }
  // The search for leftovers comes after one step, so objects that go away only during that step
  // do not count as left.
  app.Step();
  // Queue and Configuration come from the scene file, Game from the template's root. A name the
  // case never used is trivially absent.
  for (const char* name : {"Queue", "Configuration", "Game"})
    EXPECT_EQ(Platform::GameObject::Find(name), nullptr) << name << " is left of the failed scene";
  Platform::Resources::SetRoot({});
}

// DisplayWithItsFlowBesideIt has a MobileFlow, but as a sibling of the UI Manager, and expects the
// same message as no flow at all: "under it" means among its descendants, unlike "in the scene".
INSTANTIATE_TEST_SUITE_P(
    , DisplayShort,
    ::testing::Values(
        DisplayCase{"DisplayWithoutFlow", kConfiguration, R"({"name": "Game", "children": [{"name": "UI Manager",
            "components": [{"type": "MobileUIManager"}], "children": [{"name": "Buttons",
            "components": [{"type": "MobileButtons"}]}]}]})",
                    R"({template}: object "Game/UI Manager" (MobileUIManager) needs a flow (IFlow) under it)"},
        DisplayCase{"DisplayWithItsFlowBesideIt", kConfiguration,
                    R"({"name": "Game", "children": [{"name": "UI Manager",
            "components": [{"type": "MobileUIManager"}], "children": [{"name": "Buttons",
            "components": [{"type": "MobileButtons"}]}]}, {"name": "Flow", "components": [{"type": "MobileFlow"}]}]})",
                    R"({template}: object "Game/UI Manager" (MobileUIManager) needs a flow (IFlow) under it)"},
        DisplayCase{"DisplayWithoutButtons", kConfiguration, R"({"name": "Game", "children": [{"name": "UI Manager",
            "components": [{"type": "MobileUIManager"}], "children": [{"name": "Flow",
            "components": [{"type": "MobileFlow"}]}]}]})",
                    R"({template}: object "Game/UI Manager" (MobileUIManager) needs a button set (IButtons) under it)"},
        DisplayCase{
            "FlowWithoutPool", kConfiguration, R"({"name": "Game", "children": [{"name": "UI Manager",
            "components": [{"type": "MobileUIManager"}], "children": [{"name": "Flow",
            "components": [{"type": "MobileFlow"}]}, {"name": "Buttons", "components": [{"type": "MobileButtons"}]}]}]})",
            R"({template}: object "Game/UI Manager/Flow" (MobileFlow) needs an object pool (ObjectPool) in the scene)"},
        DisplayCase{"EndScreenWithoutEnding", kConfiguration,
                    R"({"name": "Game", "children": [{"name": "End", "components": [{"type": "EndScreen"}]}]})",
                    R"({template}: object "Game/End" (EndScreen) needs an Ending in the scene)"},
        DisplayCase{"QueueWithoutDisplay",
                    R"({"name": "Queue", "components": [{"type": "Queue"}]}, {"name": "Configuration",
            "components": [{"type": "ConfigurationFactory"}]})",
                    R"({"name": "Game", "children": [{"name": "Buttons", "components": [{"type": "MobileButtons"}]}]})",
                    R"(object "Queue" (Queue) needs a message display (IMessageDisplay) in the scene)"},
        DisplayCase{"QueueWithoutChoiceButtons",
                    R"({"name": "Queue", "components": [{"type": "Queue"}]}, {"name": "Configuration",
            "components": [{"type": "ConfigurationFactory"}]})",
                    R"({"name": "Game", "children": [{"name": "UI Manager", "components": [{"type": "MobileUIManager"}],
            "children": [{"name": "Flow", "components": [{"type": "MobileFlow"}]}]}]})",
                    R"(object "Queue" (Queue) needs a set of choice buttons (IChoiceButtons) in the scene)"},
        DisplayCase{"QueueWithoutTheTemplate",
                    R"({"name": "Queue", "components": [{"type": "Queue"}]}, {"name": "Configuration",
            "components": [{"type": "ConfigurationFactory"}]})",
                    nullptr, R"(object "Queue" (Queue) needs a message display (IMessageDisplay) in the scene)"},
        DisplayCase{
            "TemplateOfAnUnknownComponent", kConfiguration, R"({"name": "Game", "components": [{"type": "Nothing"}]})",
            R"(object "Configuration" (ConfigurationFactory): {template}: root "Game"/components[0]: unknown component type "Nothing")"}),
    [](const auto& named) { return std::string(named.param.label); });

}  // namespace
