// A component's required collaborators are checked when a scene file loads (or a template is
// instantiated into a scene): after every object of the file, and every part its components compose
// into the scene, is built and before any of them wakes, so a missing one fails the load naming the
// file, the object and what is missing instead of leaving the component to do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

namespace {

using Platform::GameObject;

class IClock {
 public:
  virtual ~IClock() = default;
};

class Clock : public Platform::Component, public IClock {};
class Bell : public Platform::Component {};

int s_awakened = 0;
std::vector<std::string> s_woken;  // objects, in the order their Journal components woke

class Journal : public Platform::Component {
 protected:
  void Awake() override { s_woken.push_back(gameObject().name); }
};

// Adds the template its field names to the scene file it is in, and wakes it when it wakes itself.
class Builder : public Platform::Component {
 public:
  std::string part;
  static void Fields(Platform::FieldList<Builder>& fields) { fields.Add("part", &Builder::part); }
  void Compose(Platform::SceneComposer& composer) {
    const auto found = Platform::Resources::Load<Platform::Template>(part);
    if (!found) throw Platform::ResourceError("there is no template " + part);
    m_built = composer.Add(*found).root;
  }

 protected:
  void Awake() override {
    s_woken.push_back(gameObject().name);
    if (Platform::GameObject* built = m_built.Get()) built->SetActive(true);
  }

 private:
  Platform::Ref<Platform::GameObject> m_built;
};

// Needs a bell among its object's descendants.
class Clapper : public Platform::Component {
 public:
  static void Requires(Platform::RequirementList& requirements) { requirements.NeedUnder<Bell>("Bell"); }
};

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
    registry.Register<Journal>("Journal");
    registry.Register<Builder>("Builder");
    registry.Register<Clapper>("Clapper");
    Platform::Resources::SetRoot(folder.path());
    s_awakened = 0;
    s_woken.clear();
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

TEST_F(SceneRequirements, APartComposedWhileTheFileLoadsSatisfiesItAndWakesWithItsComposer) {
  // The ringer's clock and bell are in the part the builder adds; the part is there, asleep, when
  // the file is checked, and wakes when the builder does, before the roots that follow it.
  folder.Write("templates/Tower.json", R"({"name": "Tower", "components": [{"type": "Journal"}],
      "children": [{"name": "Face", "components": [{"type": "Clock"}, {"type": "Bell"}]}]})");
  folder.Write("scenes/Square.json", R"({"objects": [
      {"name": "Door", "components": [{"type": "Ringer"}, {"type": "Journal"}]},
      {"name": "Crane", "components": [{"type": "Builder", "part": "Tower"}]},
      {"name": "Gate", "components": [{"type": "Journal"}]}]})");
  ASSERT_NO_THROW(Platform::SceneManager::LoadScene("Square"));
  EXPECT_EQ(s_awakened, 1);
  EXPECT_EQ(s_woken, (std::vector<std::string>{"Door", "Crane", "Tower", "Gate"}));
}

struct MissingCase {
  const char* label;
  const char* scene;
  const char* object;
  const char* missing;
  const char* part = "";  // the template the message names after the scene file, when the object is in a composed part
  const char* component = "Ringer";
  const char* where = " in the scene";
};

class MissingCollaborator : public SceneRequirements, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingCollaborator, FailsTheLoadNamingFileObjectAndWhatIsMissingBeforeAnythingWakes) {
  const MissingCase& c = GetParam();
  folder.Write("templates/Post.json", R"({"name": "Post", "components": [{"type": "Ringer"}]})");
  folder.Write("templates/Chime.json", R"({"name": "Chime", "components": [{"type": "Clock"}]})");
  const auto file = folder.Write("scenes/Broken.json", c.scene);
  const std::string part = *c.part ? (folder.path() / "templates" / c.part).string() + ".json: " : "";
  try {
    Platform::SceneManager::LoadScene("Broken");
    FAIL() << "expected a ResourceError";
  } catch (const Platform::ResourceError& e) {
    const std::string expected = file.string() + ": " + part + "object \"" + c.object + "\" (" + c.component +
                                 ") needs a " + c.missing + c.where;
    EXPECT_EQ(e.what(), expected);
  }
  EXPECT_EQ(s_awakened, 0) << "nothing of the failed scene runs";
  EXPECT_TRUE(s_woken.empty()) << "nothing of the failed scene runs";
  app.Step();
  EXPECT_EQ(GameObject::Find(c.object), nullptr) << "the objects built are destroyed";
  EXPECT_EQ(GameObject::Find("Crane"), nullptr) << "the composing object is destroyed";
  EXPECT_EQ(GameObject::Find("Chime"), nullptr) << "the composed part is destroyed";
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
                                  "Gate", "Bell"},
                      MissingCase{"NotInTheComposedPart", R"({"objects": [{"name": "Door",
            "components": [{"type": "Ringer"}]}, {"name": "Crane", "components": [{"type": "Builder", "part": "Chime"}]}]})",
                                  "Door", "Bell"},
                      MissingCase{"ForAnObjectOfTheComposedPart", R"({"objects": [{"name": "Face",
            "components": [{"type": "Clock"}]}, {"name": "Crane", "components": [{"type": "Builder", "part": "Post"}]}]})",
                                  "Post", "Bell", "Post"},
                      MissingCase{"UnderItButElsewhereInTheScene", R"({"objects": [{"name": "Hall",
            "components": [{"type": "Clapper"}], "children": [{"name": "Door"}]},
            {"name": "Tower", "components": [{"type": "Bell"}]}]})",
                                  "Hall", "Bell", "", "Clapper", " under it"}),
    [](const auto& named) { return std::string(named.param.label); });

TEST_F(SceneRequirements, APartThatCannotBeComposedFailsTheLoadNamingTheComposer) {
  const auto file = folder.Write("scenes/Broken.json", R"({"objects": [{"name": "Hall", "children": [{"name": "Crane",
      "components": [{"type": "Builder", "part": "Nowhere"}]}]}]})");
  try {
    Platform::SceneManager::LoadScene("Broken");
    FAIL() << "expected a ResourceError";
  } catch (const Platform::ResourceError& e) {
    EXPECT_EQ(e.what(), file.string() + ": object \"Hall/Crane\" (Builder): there is no template Nowhere");
  }
  EXPECT_TRUE(s_woken.empty());
}

}  // namespace
