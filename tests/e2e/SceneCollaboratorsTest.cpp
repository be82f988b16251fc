// The game's components that cannot work alone declare the collaborators they need in their scene:
// every shipped scene has them, and a scene file without one fails to load naming the file, the
// object and what is missing (instead of a game that silently does nothing).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/GameStart.h"
#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/Resources.h"

namespace {

TEST(SceneCollaborators, EveryShippedSceneLoadsWithWhatItsComponentsNeed) {
  Platform::Application app;
  Quillmark::App::RegisterComponents();
  Platform::Resources::SetRoot(QM_RESOURCES);
  int scenes = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(QM_SOURCE_DIR) / "content/scenes")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_NO_THROW(Platform::SceneManager::LoadScene(entry.path().stem().string()));
    ++scenes;
  }
  EXPECT_GT(scenes, 0);
  Platform::Resources::SetRoot({});
}

struct MissingCase {
  const char* label;
  const char* objects;  // the scene's objects, one collaborator short
  const char* object;
  const char* component;
  const char* missing;
};

class MissingCollaborator : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingCollaborator, FailsTheSceneLoadNamingFileObjectAndWhatIsMissing) {
  const MissingCase& c = GetParam();
  Platform::Application app;
  Quillmark::App::RegisterComponents();
  PlatformTest::TempFolder folder;
  Platform::Resources::SetRoot(folder.path());
  const auto file = folder.Write("scenes/Short.json", std::string(R"({"objects": [)") + c.objects + "]}");
  try {
    Platform::SceneManager::LoadScene("Short");
    ADD_FAILURE() << "expected a ResourceError";
  } catch (const Platform::ResourceError& e) {
    EXPECT_EQ(e.what(), file.string() + ": object \"" + c.object + "\" (" + c.component + ") needs a " + c.missing +
                            " in the scene");
  }
  Platform::Resources::SetRoot({});
}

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

}  // namespace
