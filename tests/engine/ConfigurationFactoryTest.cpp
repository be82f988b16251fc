/*
 * Checks the component that configures a scene from the engine settings. Adding it builds the UI
 * template that the settings name; the next step fits the content between the margins and hands
 * the setting records to the components that take them. The fixture supplies a template and the
 * settings that lead to it, and Configurable objects note the records they receive in a shared
 * journal, from which order and omissions are read back. Template settings must therefore be in
 * place before AddFactory, and records, targets and receiving objects before the step.
 */
#include <algorithm>

#include "SettingsFixture.h"
#include "engine/settings/ConfigurationFactory.h"
#include "engine/settings/IAdjustableObject.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/ComponentRegistry.h"

namespace QuillmarkTest {
namespace {

// A record that carries its key, so the order of hand-out can be read back.
struct TaggedData : AdjustableObjectData {
  std::string key;
  static std::shared_ptr<TaggedData> FromRecord(const Nrbf::ClassObject& record) {
    auto data = std::make_shared<TaggedData>();
    data->key = record.Get("key").AsString();
    return data;
  }
};

Nrbf::Value TaggedRecord(const std::string& key, const std::string& className = "Quillmark.TaggedData") {
  auto type = std::make_shared<Nrbf::ClassType>();
  type->name = className;
  // The class name and library describe the record's type; the name must match a registered one
  // for the record to become a TaggedData.
  type->library = std::string(Nrbf::kGameLibrary);
  type->members = {{"key", Nrbf::TypeRef::String()}};
  return std::make_shared<Nrbf::ClassObject>(type, std::vector<Nrbf::Value>{Nrbf::Value::String(key)});
}

class Configurable : public Platform::Component, public IAdjustableObject {
 public:
  std::vector<std::string>* journal = nullptr;
  void Initialize(const AdjustableObjectData& data) override {
    // The cast to a reference throws std::bad_cast if the factory hands over data of another type,
    // so a wrong type cannot pass unnoticed.
    journal->push_back(gameObject().name + ":" + dynamic_cast<const TaggedData&>(data).key);
  }
};

class ConfigurationFactoryTest : public SettingsFixture {
 protected:
  ConfigurationFactoryTest() {
    Platform::ComponentRegistry::Shared().Register<Platform::RectTransform>("RectTransform");
    AdjustableObjectData::RegisterType<TaggedData>("Quillmark.TaggedData");
    resources.Write(
        "templates/UI/Game.json",
        R"({ "name": "Game UI", "children": [ { "name": "Content", "components": [ { "type": "RectTransform" } ] } ] })");
    EngineSettings& settings = EngineSettings::instance();
    settings.SetField("Templates Folder", Nrbf::Value::String("UI/"));
    settings.SetField("Template", Nrbf::Value::String("Game"));
  }
  // Targets set through the static RegisterTarget outlive the fixture, so they are replaced by
  // empty ones; otherwise a later test could find a taker for a key it means to leave unclaimed.
  // The background and character keys are left alone because tests here use their targets without
  // registering them.
  ~ConfigurationFactoryTest() override {
    for (std::string_view key : ConfigurationFactory::s_recordKeys)
      if (key != "Background Data" && key != "Character Data") ConfigurationFactory::RegisterTarget(key, {});
  }

  ConfigurationFactory& AddFactory() {
    return Platform::GameObject::Create("Configuration").AddComponent<ConfigurationFactory>();
  }
  Configurable& AddConfigurable(const std::string& objectName) {
    auto& target = Platform::GameObject::Create(objectName).AddComponent<Configurable>();
    // Initialize writes through this pointer, so it must be set before the application steps.
    target.journal = &journal;
    return target;
  }

  std::vector<std::string> journal;
};

// The width changes by -(right + left) and the position by (left - right) / 2. Right 40 and left
// 10 turn a width of 300 into 250 and an x of 20 into 5. A missing left margin counts as 0, but
// without a right margin nothing changes, even with a left of 30.
struct MarginCase {
  std::optional<int32_t> right;
  std::optional<int32_t> left;
  float widthChange;
  float move;
};

class ConfigurationMarginTest : public ConfigurationFactoryTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(ConfigurationMarginTest, FitsTheContentBetweenTheMargins) {
  EngineSettings& settings = EngineSettings::instance();
  if (GetParam().right) settings.SetField("Right Margin", *GetParam().right);
  if (GetParam().left) settings.SetField("Left Margin", *GetParam().left);
  AddFactory();
  // The template already exists here, while the margins wait for the step, so the size and
  // position set now are the ones the margins are applied to.
  auto* content = Platform::GameObject::Find("Game UI/Content")->GetComponent<Platform::RectTransform>();
  content->SetSizeDelta({300, 500});
  content->SetAnchoredPosition({20, 8});

  app.Step();

  EXPECT_EQ(content->sizeDelta(), Platform::Vector2(300 + GetParam().widthChange, 500));
  EXPECT_EQ(content->anchoredPosition(), Platform::Vector2(20 + GetParam().move, 8));
}

// The move is an integer division: (0 - 5) / 2 is -2.
INSTANTIATE_TEST_SUITE_P(Margins, ConfigurationMarginTest,
                         ::testing::Values(MarginCase{40, 10, -50, -15}, MarginCase{10, 40, -50, 15},
                                           MarginCase{5, std::nullopt, -5, -2}, MarginCase{std::nullopt, 30, 0, 0}));

TEST_F(ConfigurationFactoryTest, HandsOutTheRecordsInOrderAndRemovesItself) {
  for (std::string_view key : ConfigurationFactory::s_recordKeys)
    EngineSettings::instance().SetField(std::string(key), TaggedRecord(std::string(key)));
  for (const char* name : {"Display", "Flow", "Buttons", "Loader", "Cutscenes", "Music"}) AddConfigurable(name);
  AddConfigurable("Background");
  AddConfigurable("Character");
  // The background and character records have no entry here, yet the journal must show them
  // between the buttons and the loader.
  const std::vector<std::pair<std::string_view, std::string>> targets = {{"UI Manager Data", "Display"},
                                                                         {"Flow Data", "Flow"},
                                                                         {"Buttons Data", "Buttons"},
                                                                         {"Loader Data", "Loader"},
                                                                         {"Kinematics Loader Data", "Cutscenes"},
                                                                         {"Music Manager Data", "Music"}};
  // The lambda keeps its own copy of the name, since the registered target outlives this loop and
  // the list.
  for (const auto& [key, objectName] : targets)
    ConfigurationFactory::RegisterTarget(key, [name = objectName] { return ConfigurationFactory::FindOnObject(name); });
  auto& factory = AddFactory();
  // The reference can be asked whether the component still exists after its removal, when using
  // factory itself would be invalid.
  const Platform::Ref<ConfigurationFactory> alive(factory);

  app.Step(2);

  EXPECT_EQ(journal,
            (std::vector<std::string>{"Display:UI Manager Data", "Flow:Flow Data", "Buttons:Buttons Data",
                                      "Background:Background Data", "Character:Character Data", "Loader:Loader Data",
                                      "Cutscenes:Kinematics Loader Data", "Music:Music Manager Data"}));
  EXPECT_FALSE(alive.IsAlive());
}

// Three records are set: one of an unregistered class, which is an error, one without a target,
// which is only a warning, and one that must still arrive.
TEST_F(ConfigurationFactoryTest, ABadOrUnclaimedRecordLeavesTheOthersToBeHandedOut) {
  EngineSettings& settings = EngineSettings::instance();
  settings.SetField("UI Manager Data", TaggedRecord("x", "Quillmark.Unregistered"));
  settings.SetField("Flow Data", TaggedRecord("Flow Data"));
  settings.SetField("Background Data", TaggedRecord("Background Data"));
  AddConfigurable("Background");
  ConfigurationFactory::RegisterTarget("UI Manager Data", [] { return ConfigurationFactory::FindOnObject("Display"); });
  Platform::LogCapture log;
  AddFactory();

  app.Step();

  EXPECT_EQ(journal, std::vector<std::string>{"Background:Background Data"});
  EXPECT_TRUE(log.Contains("The setting \"UI Manager Data\" is not applied", Platform::LogLevel::Error));
  EXPECT_TRUE(log.Contains("No component of the scene takes the setting \"Flow Data\"", Platform::LogLevel::Warning));
}

TEST_F(ConfigurationFactoryTest, AMissingTemplateIsLoggedAndTheSceneIsNotConfigured) {
  EngineSettings& settings = EngineSettings::instance();
  settings.SetField("Template", Nrbf::Value::String("Missing"));
  settings.SetField("Background Data", TaggedRecord("Background Data"));
  AddConfigurable("Background");
  // Capturing starts before AddFactory because the template is looked up while the component is
  // being added.
  Platform::LogCapture log;

  auto& factory = AddFactory();
  const Platform::Ref<ConfigurationFactory> alive(factory);
  app.Step(2);

  const auto entries = log.Entries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const Platform::LogEntry& e) {
    return e.level == Platform::LogLevel::Error && e.text == "There is no template Missing in the folder Resources/UI/";
  }));
  EXPECT_EQ(Platform::GameObject::Find("Game UI"), nullptr);
  EXPECT_TRUE(journal.empty());
  // Unlike after a successful hand-out, the factory is still there after two steps.
  EXPECT_TRUE(alive.IsAlive());
}

TEST_F(ConfigurationFactoryTest, WithoutTheTemplateSettingsTheErrorNamesTheKey) {
  Platform::LogCapture log;
  // Loading an empty container replaces the template settings made by the fixture's constructor.
  EngineSettings::instance().Load(
      [] {
        // The span does not own its bytes, so they are static to outlive the lambda that returns
        // it.
        static const auto bytes = Nrbf::Write(EngineSettingsContainer().ToValue());
        return std::span<const uint8_t>(bytes);
      }(),
      "empty settings");

  AddFactory();

  // No step was run: the error is logged while the factory is being added.
  EXPECT_TRUE(log.Contains("The scene is not configured: The setting \"Templates Folder\" of Settings is missing",
                           Platform::LogLevel::Error));
}

}  // namespace
}  // namespace QuillmarkTest
