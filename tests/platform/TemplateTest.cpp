/*
 * Checks how JSON templates and scenes become live objects, and how errors in them are reported. A
 * test writes files into a temporary folder that serves as the resource root, then loads them
 * through Resources or SceneManager and inspects the objects or the error text. Counter is the
 * component that the files configure: its registered fields receive the values, and its Awake
 * records whether references were already linked. The tests of bad files also check that no
 * half-built objects stay behind and that a loaded scene survives a failed load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"

namespace {

using Platform::GameObject;
using Platform::ResourceError;
using Platform::Resources;

// An authored component with one field of each kind the files use.
class Counter : public Platform::Component {
 public:
  int frames = 0;
  float ratio = 0;
  bool loud = false;
  std::string label;
  std::vector<int> steps;
  Platform::Ref<GameObject> target;
  Platform::Ref<Counter> peer;
  // Set by Awake and not by a file, so it is left out of Fields.
  bool targetLinkedAtAwake = false;

  // Lists the members that a file may set. The key in the JSON is the member's own name, so
  // renaming a member here breaks the files that use it.
  static void Fields(Platform::FieldList<Counter>& f) {
    QM_FIELD(f, frames);
    QM_FIELD(f, ratio);
    QM_FIELD(f, loud);
    QM_FIELD(f, label);
    QM_FIELD(f, steps);
    QM_FIELD(f, target);
    QM_FIELD(f, peer);
  }

 protected:
  void Awake() override { targetLinkedAtAwake = target.IsAlive(); }
};

class Templates : public ::testing::Test {
 protected:
  Templates() {
    // Runs again for each test that uses this fixture, while the registry is shared, so
    // registering the same name repeatedly has to work.
    Platform::ComponentRegistry::Shared().Register<Counter>("Counter");
    // Members are constructed before this body runs, so the folder already exists.
    Resources::SetRoot(folder.path());
  }
  // Clears the root while the folder is still there; the members are destroyed after this body,
  // the application before the folder.
  ~Templates() override { Resources::SetRoot({}); }

  // The message of the ResourceError that instantiating `path` throws; empty when it does not throw.
  std::string InstantiateError(const std::string& path) {
    try {
      // Only a ResourceError is turned into text; any other exception passes through and fails the
      // test.
      Resources::Instantiate(path);
    } catch (const ResourceError& e) {
      return e.what();
    }
    return {};
  }

  PlatformTest::TempFolder folder;
  Platform::Application app;
};

TEST_F(Templates, InstantiatesFieldsChildrenAndReferencesBeforeAwake) {
  // A name such as "UI/Popup" maps to templates/UI/Popup.json under the root. Reference paths
  // start with the name of the root object, and both references of the root point to objects
  // further down in the file, so they can be linked only once those objects exist.
  folder.Write("templates/UI/Popup.json", R"({
    "name": "Popup", "tag": "UI", "layer": 5,
    "components": [ { "type": "Counter", "frames": 3, "ratio": 0.5, "loud": true, "label": "hi",
                      "steps": [1, 2], "target": "Popup/Panel/Button", "peer": "Popup/Panel" } ],
    "children": [ { "name": "Panel", "components": [ { "type": "Counter", "target": "Popup" } ],
                    "children": [ { "name": "Button", "active": false } ] } ]
  })");
  GameObject& popup = Resources::Instantiate("UI/Popup");
  auto* counter = popup.GetComponent<Counter>();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(popup.tag, "UI");
  EXPECT_EQ(popup.layer, 5);
  EXPECT_EQ(counter->frames, 3);
  EXPECT_FLOAT_EQ(counter->ratio, 0.5f);
  EXPECT_TRUE(counter->loud);
  EXPECT_EQ(counter->label, "hi");
  EXPECT_EQ(counter->steps, (std::vector<int>{1, 2}));
  // FindChild paths start below the object, so "Popup" is not part of this one. Inactive children
  // are found too.
  GameObject* button = popup.FindChild("Panel/Button");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->activeSelf());
  EXPECT_EQ(counter->target.Get(), button);
  // The file names only the object; the field's type makes the reference resolve to the Counter on
  // it.
  EXPECT_EQ(counter->peer.Get(), popup.FindChild("Panel")->GetComponent<Counter>());
  EXPECT_TRUE(counter->targetLinkedAtAwake);
  EXPECT_EQ(popup.FindChild("Panel")->GetComponent<Counter>()->target.Get(), &popup);
}

struct BadFile {
  const char* content;
  std::vector<std::string> mentions;  // besides the file's path
};

TEST_F(Templates, BadFilesFailNamingTheFileAndTheField) {
  // The cases go from misspelled names and wrong value types to broken JSON. Positions count from
  // 0: in [1, "x"] the bad entry is item 1. For a misspelled field the message also has to offer
  // the right name, "frames" for "frmaes".
  const BadFile cases[] = {
      {R"({"name": "P", "components": [{"type": "Counter", "frmaes": 3}]})", {"unknown field \"frmaes\"", "frames"}},
      {R"({"name": "P", "components": [{"type": "Countr"}]})", {"unknown component type \"Countr\""}},
      {R"({"name": "P", "components": [{"type": "Counter", "frames": "three"}]})",
       {"field \"frames\"", "whole number"}},
      {R"({"name": "P", "components": [{"type": "Counter", "steps": [1, "x"]}]})", {"field \"steps\"", "item 1"}},
      {R"({"name": "P", "components": [{"type": "Counter", "target": "P/Nowhere"}]})",
       {"\"P/Nowhere\"", "names no object"}},
      {R"({"name": "P", "colour": "red"})", {"unknown key \"colour\""}},
      {R"({"name": "P", "children": [{"name": "C", "components": [{"frames": 1}]}]})",
       {"children[0] \"C\"", "\"type\""}},
      {R"({"name": "P", "components": [ {"type": "Counter", )", {"not valid JSON"}},
      {R"([1, 2])", {"expects an object"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "Bad" + std::to_string(n++);
    // A file name of its own for each case, so the path looked for in the message can only come
    // from that case.
    const auto file = folder.Write("templates/" + name + ".json", c.content);
    const std::string error = InstantiateError(name);
    EXPECT_NE(error.find(file.string()), std::string::npos) << c.content << "\n -> " << error;
    for (const auto& mention : c.mentions)
      EXPECT_NE(error.find(mention), std::string::npos) << c.content << "\n -> " << error;
  }
  // A file that fails must not leave its root object in the scene, whichever step refused it.
  EXPECT_EQ(GameObject::Find("P"), nullptr);
}

TEST_F(Templates, MissingTemplateLoadsAsNothingAndInstantiatingNamesIt) {
  // Loading treats a missing file as a normal result, null, while instantiating it throws an error
  // with the path that was tried.
  EXPECT_EQ(Resources::Load<Platform::Template>("Nope/Missing"), nullptr);
  const std::string error = InstantiateError("Nope/Missing");
  EXPECT_NE(error.find("templates/Nope/Missing.json"), std::string::npos) << error;
}

TEST_F(Templates, NestedTemplateInstancesTakeOverridesAndCyclesAreRefused) {
  folder.Write("templates/Button.json", R"({"name": "Button", "components": [{"type": "Counter", "label": "b"}]})");
  // Two instances of one template differ by what their entries override, here name and active, and
  // keep the rest, such as the label "b". References see the new names, hence "Dialog/Cancel".
  folder.Write("templates/Dialog.json", R"({"name": "Dialog", "children": [
      {"template": "Button", "name": "Ok"}, {"template": "Button", "name": "Cancel", "active": false}],
      "components": [{"type": "Counter", "target": "Dialog/Cancel"}]})");
  GameObject& dialog = Resources::Instantiate("Dialog");
  ASSERT_NE(dialog.FindChild("Ok"), nullptr);
  EXPECT_EQ(dialog.FindChild("Ok")->GetComponent<Counter>()->label, "b");
  EXPECT_FALSE(dialog.FindChild("Cancel")->activeSelf());
  EXPECT_EQ(dialog.GetComponent<Counter>()->target.Get(), dialog.FindChild("Cancel"));

  // Expanding a template that contains itself would have no end, so it must be detected and
  // refused.
  folder.Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  EXPECT_NE(InstantiateError("Loop").find("contains an instance of itself"), std::string::npos);
  // An entry that names a template may not bring its own component list, not even an empty one.
  folder.Write("templates/Mixed.json", R"({"name": "M", "children": [{"template": "Button", "components": []}]})");
  EXPECT_NE(InstantiateError("Mixed").find("cannot be combined"), std::string::npos);
}

TEST_F(Templates, SceneFileLoadsThroughTheSceneManager) {
  // References in a scene may cross from one root to another, as the path starts with a root's
  // name: Logic points into Canvas. Title is a child, so the scene has two roots.
  folder.Write("scenes/Menu.json", R"({"objects": [
      {"name": "Canvas", "children": [{"name": "Title"}]},
      {"name": "Logic", "components": [{"type": "Counter", "target": "Canvas/Title"}]}]})");
  EXPECT_TRUE(Platform::SceneManager::CanLoad("Menu"));
  Platform::Scene& scene = Platform::SceneManager::LoadScene("Menu");
  EXPECT_EQ(scene.rootCount(), 2u);
  EXPECT_EQ(GameObject::Find("Logic")->GetComponent<Counter>()->target.Get(), GameObject::Find("Canvas/Title"));
}

TEST_F(Templates, InvalidSceneFileFailsNamingItAndKeepsTheLoadedScene) {
  // Built in code, so the scene that has to survive does not depend on any file.
  Platform::SceneManager::RegisterScene("Start", [](Platform::Scene& s) { GameObject::Create("Keep", s); });
  Platform::SceneManager::LoadScene("Start");
  // The comma after the last object makes this invalid JSON.
  const auto file = folder.Write("scenes/Broken.json", R"({"objects": [ {"name": "A"}, ]})");
  try {
    Platform::SceneManager::LoadScene("Broken");
    // Reached only if the load does not throw; without it the test would pass with nothing
    // checked.
    FAIL() << "expected a ResourceError";
  } catch (const ResourceError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  // Valid JSON this time, but with a misspelled key, so the refusal comes from checking the
  // content.
  folder.Write("scenes/Typo.json", R"({"objets": []})");
  EXPECT_THROW(Platform::SceneManager::LoadScene("Typo"), ResourceError);
  EXPECT_NE(GameObject::Find("Keep"), nullptr);
}

TEST_F(Templates, ComponentReferenceToAnObjectWithoutThatComponentFailsAndLeavesNothing) {
  // The path is right, but Plain has no Counter for the peer field to refer to. This can come to
  // light only when references are resolved against the objects.
  folder.Write("templates/Wrong.json", R"({"name": "Wrong", "children": [{"name": "Plain"}],
      "components": [{"type": "Counter", "peer": "Wrong/Plain"}]})");
  const std::string error = InstantiateError("Wrong");
  EXPECT_NE(error.find("templates/Wrong.json"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Wrong/Plain\""), std::string::npos) << error;
  // Runs a frame first, so that objects whose destruction is put off to the end of a frame are
  // gone before the lookup.
  app.Step();
  EXPECT_EQ(GameObject::Find("Wrong"), nullptr);
}

TEST_F(Templates, InstanceUnderAnInactiveParentWaitsForItsActivation) {
  folder.Write("templates/Item.json", R"({"name": "Item", "components": [{"type": "Counter"}]})");
  GameObject& list = GameObject::Create("List");
  list.SetActive(false);
  GameObject& item = Resources::Instantiate("Item", &list);
  EXPECT_EQ(item.parent(), &list);
  // The item keeps its own active flag; it is the inactive parent that holds it back, so
  // activating the list is enough.
  EXPECT_TRUE(item.activeSelf());
  EXPECT_FALSE(item.activeInHierarchy());
  EXPECT_EQ(item.GetComponent<Counter>()->targetLinkedAtAwake, false);
  list.SetActive(true);
  EXPECT_TRUE(item.activeInHierarchy());
}

TEST_F(Templates, AsyncSceneLoadOfABadFileReportsTheError) {
  Platform::LogCapture log;
  const auto file =
      folder.Write("scenes/Late.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  auto operation = Platform::SceneManager::LoadSceneAsync("Late");
  // The failure does not throw out of the step. The operation still becomes done, with a null
  // scene and the error text, so callers have to look at scene() or error() and not at isDone()
  // alone.
  app.Step();
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(operation->scene(), nullptr);
  EXPECT_NE(operation->error().find(file.string()), std::string::npos) << operation->error();
  EXPECT_TRUE(log.Contains("unknown component type \"Nope\"", Platform::LogLevel::Error));
}

}  // namespace
