// The end-of-story participants, the save menu action, the "Loader Data" record and how scenes
// reach the loader's components.
#include "engine/settings/ConfigurationFactory.h"
#include "engine/settings/EngineSettings.h"
#include "flow/GameLoaderFixture.h"
#include "flow/QueueTestSupport.h"
#include "flow/loader/CheckExistingSaveAction.h"
#include "flow/loader/CheckpointButton.h"
#include "flow/loader/Ending.h"
#include "flow/loader/LoaderComponents.h"
#include "flow/queue/Queue.h"
#include "platform/resources/ComponentRegistry.h"

namespace QuillmarkTest {
namespace {

// A story that stops after one input line: 0 node (start) -> 1 "Bye" (input), then nothing.
class EndOfStoryTest : public StoryFixture {
 protected:
  EndOfStoryTest() {
    source.Add("short", 1, [] { return Objects(MakeNode().Start().Children({1}), MakeLine("Bye").Player()); });
    SetEventsHandlerSetting("DebugEventsHandler");
    queue = &Platform::GameObject::Create("Queue").AddComponent<Queue>();
    app.Step();
    queue->SetNoDelay(true);
    system = &Platform::GameObject::Create("Game System").AddComponent<GameSystem>();
    system->SetFileSource(source);
  }
  // Three frames bring the story to its input line, then selecting object 1, "Bye", leaves it with
  // no child to go to. The ending flag is set before that selection so that it is in place when
  // the dead end is reached.
  void PlayToTheEnd(bool ending) {
    system->Start("short", 0, 4);
    app.Step(3);
    system->SetEnding(ending);
    system->Select(system->story()->fictionObjects().at(1).get());
    app.Step(3);
  }

  Queue* queue = nullptr;
  GameSystem* system = nullptr;
};

// The flag passed to SetEnding(), how often onEnding must then be raised, and whether the button's
// object must be active afterwards.
struct EndCase {
  bool ending;
  int endings;
  bool buttonShown;
};

class EndOfStoryCaseTest : public EndOfStoryTest, public ::testing::WithParamInterface<EndCase> {};

// Both participants are present in each case, so a case checks the one that must react and also
// that the other one stays quiet.
TEST_P(EndOfStoryCaseTest, AnEndingLaunchesItAndAnyOtherDeadEndShowsTheCheckpointButton) {
  auto& ending = Platform::GameObject::Create("Ending").AddComponent<Ending>();
  int endings = 0;
  ending.onEnding.Add([&] { ++endings; });
  auto& button = Platform::GameObject::Create("Retry").AddComponent<CheckpointButton>();

  PlayToTheEnd(GetParam().ending);

  EXPECT_EQ(endings, GetParam().endings);
  EXPECT_EQ(button.gameObject().activeSelf(), GetParam().buttonShown);
}

INSTANTIATE_TEST_SUITE_P(DeadEnds, EndOfStoryCaseTest,
                         ::testing::Values(EndCase{true, 1, false}, EndCase{false, 0, true}));

// SetEnding() is not called here, so the dead end is of the kind that brings the button back, as
// in EndCase{false, 0, true}.
TEST_F(EndOfStoryTest, TheCheckpointButtonHidesAtEverySelectionAndStillHearsTheDeadEnd) {
  auto& button = Platform::GameObject::Create("Retry").AddComponent<CheckpointButton>();
  system->Start("short", 0, 4);
  // Checked before any frame has run: Start() alone does not hide the button, the selection made
  // during the following frames does.
  EXPECT_TRUE(button.gameObject().activeSelf());
  app.Step(3);
  EXPECT_FALSE(button.gameObject().activeSelf()) << "hidden by the start node's selection";
  // The button's object is inactive at this point, yet it must still take part in the flow, or it
  // could not show itself again at the dead end.
  EXPECT_TRUE(button.AffectFlow());

  system->Select(system->story()->fictionObjects().at(1).get());
  app.Step(3);
  EXPECT_TRUE(button.gameObject().activeSelf());
}

struct SaveFileCase {
  bool present;
  int onSave;
  int onNoSave;
};

// The folder is a member, so it exists before the constructor body points the persistent path at
// it. The destructor body clears the path before the members go, so no later test is left with the
// path of a removed folder.
class CheckExistingSaveTest : public ::testing::TestWithParam<SaveFileCase> {
 protected:
  CheckExistingSaveTest() { Platform::DataFolders::SetPersistentPath(folder.path()); }
  ~CheckExistingSaveTest() override { Platform::DataFolders::SetPersistentPath({}); }
  ScopedFolder folder;
  Platform::Application app;
};

TEST_P(CheckExistingSaveTest, RaisesOnSaveOnlyWhenSaveBytesExists) {
  // Three arbitrary bytes are enough: the action is expected to go by the file's presence and not
  // by whether it can be read as a save.
  if (GetParam().present) WriteBytes(folder / CheckExistingSaveAction::s_fileName, {1, 2, 3});
  auto& action = Platform::GameObject::Create("Continue").AddComponent<CheckExistingSaveAction>();
  int onSave = 0;
  int onNoSave = 0;
  action.onSave.Add([&] { ++onSave; });
  action.onNoSave.Add([&] { ++onNoSave; });

  action.Execute();
  EXPECT_EQ(onSave, GetParam().onSave);
  EXPECT_EQ(onNoSave, GetParam().onNoSave);
}

// Exactly one of the two events is raised in each case, so a menu can hang its two branches on
// them.
INSTANTIATE_TEST_SUITE_P(Files, CheckExistingSaveTest,
                         ::testing::Values(SaveFileCase{true, 1, 0}, SaveFileCase{false, 0, 1}));

// Builds a "Loader Data" record with just the given members. Names and values are appended in the
// same pass because a value belongs to the member at the same position. A string member is typed
// String, anything else Object, and the type is taken before the value is moved away.
Nrbf::Value LoaderRecord(std::vector<std::pair<std::string, Nrbf::Value>> members) {
  auto type = std::make_shared<Nrbf::ClassType>();
  type->name = std::string(GameLoaderData::s_className);
  type->library = std::string(Nrbf::kGameLibrary);
  std::vector<Nrbf::Value> values;
  for (auto& [name, value] : members) {
    type->members.push_back({name, value.IsString() ? Nrbf::TypeRef::String() : Nrbf::TypeRef::Object()});
    values.push_back(std::move(value));
  }
  return std::make_shared<Nrbf::ClassObject>(type, std::move(values));
}

TEST(GameLoaderDataRecord, ReadsItsMembersAndKeepsDefaultsForMissingOnes) {
  const auto data = GameLoaderData::FromRecord(
      LoaderRecord(
          {{"file", Nrbf::Value::String("Stories/harbour")}, {"player", int32_t{-1}}, {"removeSaveAtStart", true}})
          .AsClass());
  EXPECT_EQ(data->file, "Stories/harbour");
  EXPECT_EQ(data->player, -1);
  EXPECT_TRUE(data->removeSaveAtStart);
  // The record has no such member, so this is the default of GameLoaderData.
  EXPECT_EQ(data->startMaxPunchlines, 4);
}

TEST(GameLoaderDataRecord, AMemberOfAnotherTypeIsNamed) {
  try {
    // Text stands where a count is expected. The error has to carry the member's name, so that
    // whoever edits the settings can find the entry.
    GameLoaderData::FromRecord(LoaderRecord({{"startMaxPunchlines", Nrbf::Value::String("four")}}).AsClass());
    FAIL() << "a string count was taken";
  } catch (const SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find("startMaxPunchlines"), std::string::npos) << e.what();
  }
}

class LoaderRegistrationTest : public GameLoaderFixture {
 protected:
  // The factory's targets are static and would outlive the test, so an empty one is put in place
  // of "Loader Data".
  ~LoaderRegistrationTest() override { ConfigurationFactory::RegisterTarget("Loader Data", {}); }
};

TEST_F(LoaderRegistrationTest, ScenesNameTheComponentsAndTheLoaderTakesItsRecord) {
  RegisterLoaderComponents();
  for (const char* name : {"GameLoader", "Ending", "CheckpointButton", "CheckExistingSaveAction",
                           "LoadLastCheckpointAction", "SavePlayer"})
    EXPECT_NE(Platform::ComponentRegistry::Shared().Find(name), nullptr) << name;

  // The record goes through the settings and is looked up again, so the loader gets what a scene
  // would get. Only "file" is given; the other members stay at their defaults.
  EngineSettings::instance().SetField("Loader Data", LoaderRecord({{"file", Nrbf::Value::String("main")}}));
  const auto record = EngineSettings::instance().FindRecord("Loader Data");
  ASSERT_NE(record, nullptr);
  // The loader is created before the game system here, the reverse of Open(), and the story must
  // start all the same.
  loader = &Platform::GameObject::Create("Loader").AddComponent<GameLoader>();
  loader->SetFileSource(source);
  system = &Platform::GameObject::Create("Game System").AddComponent<GameSystem>();
  system->SetFileSource(source);
  // What the scene configuration does with the record.
  EXPECT_NO_THROW(loader->Initialize(*record));
  loader->SetDataManager(std::make_unique<OfflineDataManager>(folder.path()));
  Settle();
  EXPECT_EQ(loader->resume(), GameLoader::Resume::NewGame);
  EXPECT_EQ(system->story()->file(), "main");
}

TEST_F(GameLoaderFixture, AnOnlineGameWithoutTheOnlineDataManagerIsNotOpened) {
  PlayerSettings::instance().Add("Online", true);
  Platform::LogCapture log;
  loader = &Platform::GameObject::Create("Loader").AddComponent<GameLoader>();
  system = &Platform::GameObject::Create("Game System").AddComponent<GameSystem>();
  GameLoaderData settings;
  settings.file = "main";
  // Initialize() throws before any data manager is set. The frames that follow check that the
  // loader stays Failed and does not start a story after all.
  EXPECT_THROW(loader->Initialize(settings), std::runtime_error);
  Settle();
  EXPECT_EQ(loader->resume(), GameLoader::Resume::Failed);
  EXPECT_EQ(system->story(), nullptr);
}

}  // namespace
}  // namespace QuillmarkTest
