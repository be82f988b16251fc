// A component's required collaborators are checked when a scene file loads (or a template is
// instantiated into a scene): after every object of the file is built and before any of them wakes, so a missing one
// fails the load naming the file, the object and what is missing instead of leaving the component to do nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"

namespace {

using Platform::GameObject;

class IClock {
 public:
  virtual ~IClock() = default;
};

class Clock : public Platform::Component, public IClock {};
class Bell : public Platform::Component {};

int s_awakened = 0;

// Needs a clock (by interface) and a bell (by type) somewhere in its scene.
class Ringer : public Platform::Component {
 public:
  static void Requires(Platform::RequirementList& requirements) {
    requirements.Need<IClock>("clock");
    requirements.Need<Bell>("Bell");
  }

 protected:
  void Awake() override { ++s_awakened; }
};

class SceneRequirements : public ::testing::Test {
 protected:
  SceneRequirements() {
    auto& registry = Platform::ComponentRegistry::Shared();
    registry.Register<Clock>("Clock");
    registry.Register<Bell>("Bell");
    registry.Register<Ringer>("Ringer");
    Platform::Resources::SetRoot(folder.path());
    s_awakened = 0;
  }
  ~SceneRequirements() override { Platform::Resources::SetRoot({}); }

  PlatformTest::TempFolder folder;
  Platform::Application app;
};

TEST_F(SceneRequirements, CollaboratorsAnywhereInTheSceneSatisfyThem) {
  // The clock inactive and deep in another root, the bell inside a template instance.
  folder.Write("templates/Tower.json", R"({"name": "Tower", "children": [{"name": "Top",
      "components": [{"type": "Bell"}]}]})");
  folder.Write("scenes/Square.json", R"({"objects": [
      {"name": "Hall", "children": [{"name": "Door", "components": [{"type": "Ringer"}]}]},
      {"name": "Walls", "active": false, "children": [{"name": "Face", "components": [{"type": "Clock"}]}]},
      {"template": "Tower"}]})");
  EXPECT_NO_THROW(Platform::SceneManager::LoadScene("Square"));
  EXPECT_EQ(s_awakened, 1);
}

TEST_F(SceneRequirements, ATemplateInstantiatedLaterIsCheckedAgainstTheSceneItJoins) {
  const auto file = folder.Write("templates/Post.json", R"({"name": "Post", "components": [{"type": "Ringer"}]})");
  GameObject::Create("Face").AddComponent<Clock>();
  try {
    Platform::Resources::Instantiate("Post");
    FAIL() << "expected a ResourceError";
  } catch (const Platform::ResourceError& e) {
    EXPECT_EQ(e.what(), file.string() + ": object \"Post\" (Ringer) needs a Bell in the scene");
  }
  EXPECT_EQ(s_awakened, 0);
  app.Step();
  EXPECT_EQ(GameObject::Find("Post"), nullptr);
  GameObject::Create("Tower").AddComponent<Bell>();
  Platform::Resources::Instantiate("Post");
  EXPECT_EQ(s_awakened, 1);
}

struct MissingCase {
  const char* label;
  const char* scene;
  const char* object;
  const char* missing;
};

class MissingCollaborator : public SceneRequirements, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingCollaborator, FailsTheLoadNamingFileObjectAndWhatIsMissingBeforeAnythingWakes) {
  const MissingCase& c = GetParam();
  folder.Write("templates/Post.json", R"({"name": "Post", "components": [{"type": "Ringer"}]})");
  const auto file = folder.Write("scenes/Broken.json", c.scene);
  try {
    Platform::SceneManager::LoadScene("Broken");
    FAIL() << "expected a ResourceError";
  } catch (const Platform::ResourceError& e) {
    const std::string expected =
        file.string() + ": object \"" + c.object + "\" (Ringer) needs a " + c.missing + " in the scene";
    EXPECT_EQ(e.what(), expected);
  }
  EXPECT_EQ(s_awakened, 0) << "nothing of the failed scene runs";
  app.Step();
  EXPECT_EQ(GameObject::Find(c.object), nullptr) << "the objects built are destroyed";
}

INSTANTIATE_TEST_SUITE_P(
    , MissingCollaborator,
    ::testing::Values(MissingCase{"NoClock", R"({"objects": [{"name": "Hall", "children": [{"name": "Door",
            "components": [{"type": "Ringer"}, {"type": "Bell"}]}]}]})",
                                  "Hall/Door", "clock"},
                      MissingCase{"NoBell", R"({"objects": [{"name": "Door", "components": [{"type": "Ringer"}]},
            {"name": "Face", "components": [{"type": "Clock"}]}]})",
                                  "Door", "Bell"},
                      MissingCase{"NothingAtAll",
                                  R"({"objects": [{"name": "Door", "components": [{"type": "Ringer"}]}]})", "Door",
                                  "clock"},
                      MissingCase{"InsideATemplateInstance", R"({"objects": [{"template": "Post", "name": "Gate"},
            {"name": "Face", "components": [{"type": "Clock"}]}]})",
                                  "Gate", "Bell"}),
    [](const auto& named) { return std::string(named.param.label); });

}  // namespace
