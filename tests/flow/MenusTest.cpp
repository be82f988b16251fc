/*
 * Checks the menu components that offer to continue a game, start one against the bot, name its
 * players, show the saved sides and turn a room's save into the offline game. The tests build
 * small trees of game objects, mostly kept inactive until they are wired, step the application
 * where a component needs frames, and read back buttons, texts, settings or files. Saves go to a
 * temporary folder that the fixture makes the persistent path. The room counter, settings, popup,
 * texts and engine records are shared by the whole process, so a test sets the values it depends
 * on, and the fixture's destructor resets the counter, the path and the texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/PlayerSettings.h"
#include "engine/texts/StoryCast.h"
#include "flow/FlowComponents.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/menus/CastName.h"
#include "flow/menus/ContinueButtons.h"
#include "flow/menus/ContinuePanel.h"
#include "flow/menus/MessageText.h"
#include "flow/menus/OnlineToOffline.h"
#include "flow/menus/PlayerActions.h"
#include "flow/menus/StartBot.h"
#include "flow/popup/Popup.h"
#include "flow/save/SaveFile.h"
#include "flow/texts/HardCodedMessages.h"
#include "flow/texts/MultilangText.h"
#include "formats/nrbf/Value.h"
#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceComponents.h"
#include "platform/ui/Text.h"

namespace {

using namespace Quillmark;
using Mode = ContinueButtons::Mode;

// The menus on the built content (interface texts, the popup template) with a data folder of their own.
class MenusTest : public ::testing::Test {
 protected:
  MenusTest() {
    Platform::RegisterInterfaceComponents();
    RegisterFlowComponents();
    // Set before the language is chosen, since the interface texts belong to this built content.
    Platform::Resources::SetRoot(std::filesystem::path(QM_BINARY_DIR) / "resources");
    Platform::DataFolders::SetPersistentPath(data.path());
    MultilangText::ChangeLanguage("English");
  }
  // Undoes process-wide state that would otherwise reach the next test. The body runs before the
  // members are destroyed, so the persistent path is dropped while the temporary folder still
  // exists.
  ~MenusTest() override {
    OnlineRooms::SetCounter({});
    Platform::DataFolders::SetPersistentPath({});
    MultilangText::Unload();
    HardCodedMessages::Unload();
  }

  std::filesystem::path Save() const { return data.path() / "offline.save"; }
  // An offline save of a game where `player` is the local player.
  void WriteSave(int32_t player, const std::string& name1 = "Benedict", const std::string& name2 = "Martin") const {
    using namespace Nrbf;
    // A record type with just two Int32 members, enough for the menus to tell which side is local.
    auto type =
        std::make_shared<const ClassType>(ClassType{"Quillmark.StoryData",
                                                    std::string(kGameLibrary),
                                                    {{"lastPunchlineIdx", TypeRef::Primitive(PrimitiveType::Int32)},
                                                     {"player", TypeRef::Primitive(PrimitiveType::Int32)}},
                                                    true,
                                                    false});
    GameDataTable table;
    // The values follow the order of the type's members: 4 is lastPunchlineIdx and the argument is
    // the player.
    table.Set("GameData",
              Value(std::make_shared<ClassObject>(type, std::vector<Value>{Value(int32_t{4}), Value(player)})));
    table.Set("Turns", Value(int32_t{5}));
    // The names belong to the sides and not to who is local. With the defaults, WriteSave(0) makes
    // Benedict the local player and WriteSave(1) makes it Martin.
    table.Set("Name1", Value::String(name1));
    table.Set("Name2", Value::String(name2));
    SaveFile::Write(Save(), table);
  }
  // A key that is missing or holds something other than a string reads as empty, so a test fails
  // on the comparison and not on a bad access.
  static std::string Setting(const char* key) {
    const Nrbf::Value value = PlayerSettings::instance().Get(key);
    return value.IsString() ? value.AsString() : "";
  }
  MenuItem& Item(const std::string& value) {
    MenuItem& item = Platform::GameObject::Create("Item").AddComponent<MenuItem>();
    item.SetValue(value);
    return item;
  }
  // StartBot wired to a player item and two names; counts its validations.
  StartBot& Bot(int32_t player) {
    Platform::GameObject& object = Platform::GameObject::Create("Start Bot");
    // Kept inactive while its fields are filled, so nothing that runs on activation can meet an
    // unset item. The step afterwards gives it a first frame.
    object.SetActive(false);
    StartBot& bot = object.AddComponent<StartBot>();
    bot.m_player = &Item(std::to_string(player));
    bot.m_playerName = &Item("Sam");
    bot.m_botName = &Item("Robo");
    // The count belongs to the fixture and adds up over all bots made in one test.
    bot.onValidation.Add([this] { ++validations; });
    object.SetActive(true);
    app.Step();
    return bot;
  }

  PlatformTest::TempFolder data;
  Platform::Application app;
  int validations = 0;
};

struct ModeCase {
  std::optional<int32_t> rooms;  // none: signed out
  // Sent with the reply. When it is not empty the room count is not used: 3 rooms with "Room not
  // found" and a save give Offline, not Both.
  std::string error;
  bool save;
  Mode expected;
};

// Runs the continue row through six combinations of sign-in, reply and save. The test plays the
// server: it keeps the answer callback and calls it when it chooses, so the state before the reply
// can be checked too.
TEST_F(MenusTest, TheContinueModeCountsRoomsAndTheSave) {
  for (const ModeCase& c : {ModeCase{2, "", true, Mode::Both}, ModeCase{std::nullopt, "", true, Mode::Offline},
                            ModeCase{std::nullopt, "", false, Mode::None}, ModeCase{1, "", false, Mode::Online},
                            ModeCase{0, "", false, Mode::None}, ModeCase{3, "Room not found", true, Mode::Offline}}) {
    // Cases share one data folder, so a save left by the case before has to go first.
    std::filesystem::remove(Save());
    if (c.save) WriteSave(0);
    OnlineRooms::Answer pending;
    // Returning false says that no question could be asked, which stands for being signed out.
    // `pending` then stays empty and the reply block below is skipped.
    OnlineRooms::SetCounter([&](OnlineRooms::Answer answer) {
      if (!c.rooms) return false;
      pending = std::move(answer);
      return true;
    });
    Platform::GameObject& row = Platform::GameObject::Create("Continue");
    // The row stays inactive until the buttons and the manager are in place, so the manager first
    // acts on a complete row.
    row.SetActive(false);
    auto button = [&](const char* name) {
      return &Platform::GameObject::Create(name, &row).AddComponent<Platform::Button>();
    };
    auto& buttons = row.AddComponent<ContinueButtons>();
    buttons.online = button("Online");
    buttons.offline = button("Offline");
    buttons.both = button("Both");
    row.AddComponent<ContinueButtonsManager>();
    row.SetActive(true);
    app.Step();
    if (pending) {
      EXPECT_EQ(buttons.mode(), Mode::None) << "nothing is offered while the server is asked";
      app.Step(3);
      EXPECT_EQ(buttons.mode(), Mode::None) << "the frame task waits for the reply";
      // `rooms` has a value here, because the counter stores an answer only when it does.
      pending(c.error, *c.rooms);
      app.Step();
    }
    EXPECT_EQ(buttons.mode(), c.expected) << (c.rooms ? *c.rooms : -1) << " rooms, save " << c.save;
    // The combined button has two roles. It is visible for Both and for None, but can be pressed
    // only for Both, so the row is never empty.
    const bool none = c.expected == Mode::None;
    EXPECT_EQ(buttons.both->gameObject().activeSelf(), none || c.expected == Mode::Both);
    EXPECT_EQ(buttons.both->interactable, c.expected == Mode::Both) << "the combined button is shown disabled";
    EXPECT_EQ(buttons.offline->gameObject().activeSelf(), c.expected == Mode::Offline);
    EXPECT_EQ(buttons.online->gameObject().activeSelf(), c.expected == Mode::Online);
    // The row is removed and a frame run before the next case changes the save and the counter, so
    // that two rows do not answer to the same state.
    Platform::Object::Destroy(&row);
    app.Step();
  }
}

// A number outside the enum, here 7, leaves the last valid mode in place. The three buttons are
// never assigned, so SetMode also has to work without them.
TEST_F(MenusTest, OtherModeValuesChangeNothing) {
  Platform::GameObject& row = Platform::GameObject::Create("Continue");
  auto& buttons = row.AddComponent<ContinueButtons>();
  buttons.SetMode(Mode::Offline);
  buttons.SetMode(static_cast<Mode>(7));
  EXPECT_EQ(buttons.mode(), Mode::Offline);
}

TEST_F(MenusTest, StartBotWritesThePlayerAndBothNamesUnderOneToThirtyTwo) {
  struct Case {
    int32_t player;
    const char* name1;
    const char* name2;
  };
  // The name keys go by side: as player 0 Sam is Name1 and the bot Name2, and as player 1 they
  // swap.
  for (const Case& c : {Case{0, "Sam", "Robo"}, Case{1, "Robo", "Sam"}}) {
    // Starts out true, so that the false read below must have been written by Execute.
    PlayerSettings::instance().Add("Online", Nrbf::Value(true));
    Bot(c.player).Execute();
    EXPECT_EQ(PlayerSettings::instance().Get("Player").As<int32_t>(), c.player);
    EXPECT_EQ(Setting("Name1"), c.name1) << "player " << c.player;
    EXPECT_EQ(Setting("Name2"), c.name2) << "player " << c.player;
    EXPECT_FALSE(PlayerSettings::instance().Get("Online").As<bool>());
    // Players are counted from 0 but keys from 1, and a forgotten offset would show up as Name0.
    EXPECT_FALSE(PlayerSettings::instance().Contains("Name0"));
  }
  // Two rounds with one validation each. Neither round has a save, so no popup comes in between.
  EXPECT_EQ(validations, 2) << "without a save the game starts at once";
}

// Goes through both answers to the popup with the same bot. Cancelling keeps the file and
// validates nothing, while confirming erases the file and only then lets the game start.
TEST_F(MenusTest, StartBotAsksBeforeErasingTheSavedGame) {
  WriteSave(1);
  StartBot& bot = Bot(0);
  PlayerSettings::instance().Add("Online", Nrbf::Value(true));
  bot.Execute();
  ASSERT_TRUE(Popup::instance().isShown());
  EXPECT_EQ(Popup::instance().message(), HardCodedMessages::GetMessage("Erase current game"));
  EXPECT_EQ(Popup::instance().type(), Popup::Type::ValidationBox);
  Popup::instance().Cancel();
  EXPECT_TRUE(std::filesystem::exists(Save())) << "declined: the game is kept";
  EXPECT_EQ(validations, 0);
  // The online flag is cleared as soon as Execute runs, so it stays cleared even when the player
  // declines.
  EXPECT_FALSE(PlayerSettings::instance().Get("Online").As<bool>()) << "set before the question";
  app.Step(60);
  bot.Execute();
  Popup::instance().Validate();
  EXPECT_FALSE(std::filesystem::exists(Save())) << "confirmed: the game is erased";
  // One and not two: the declined attempt added nothing to the count.
  EXPECT_EQ(validations, 1);
  EXPECT_EQ(Setting("Name1"), "Sam");
}

// The new game's choice names the players of the story it starts as the story's cast does: whom
// each plays on the button, the default character name in the name's item; a story without a cast
// keeps the menu's own words.
TEST_F(MenusTest, TheNewGameNamesThePlayersAsTheStorysCastDoes) {
  // The resources are copied so that cast files can be added and removed without touching the
  // built content that other tests read.
  PlatformTest::TempFolder root;
  std::filesystem::copy(std::filesystem::path(QM_BINARY_DIR) / "resources", root.path(),
                        std::filesystem::copy_options::recursive);
  // Puts the given cast in place, or none for a null pointer, builds a label and a name item as
  // the menu has them, and returns what both show after one frame.
  const auto play = [&](const char* cast) {
    const std::filesystem::path file = root.path() / "Files/Demo/Night/Night_cast.xml";
    // Clears what an earlier call wrote, so that null really means no cast. Removing a file that
    // is not there is no error.
    std::filesystem::remove(file);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the components look for it.
    if (cast) std::ofstream(file) << cast;
    Platform::Resources::SetRoot(root.path());
    Platform::GameObject& object = Platform::GameObject::Create("Old Cop");
    object.SetActive(false);
    auto& label = object.AddComponent<Platform::Text>();
    // This key is also the wording that has to show when the story names nobody.
    object.AddComponent<MessageText>().key = "The old cop";
    object.AddComponent<CastName>().player = 0;
    Platform::GameObject& nameObject = Platform::GameObject::Create("Old Cop Name");
    nameObject.SetActive(false);
    auto& name = nameObject.AddComponent<MenuItem>();
    name.SetValue("Benedict");
    auto& character = nameObject.AddComponent<CastName>();
    // Selects the character's name, which goes into the menu item's value. The other CastName
    // leaves `what` alone and changes the label's text.
    character.what = "character";
    object.SetActive(true);
    nameObject.SetActive(true);
    app.Step();
    return std::make_pair(label.text(), name.m_value);
  };
  // The cast says "the keeper" and the button shows "The keeper", so the first letter is raised
  // for display. The item's "Benedict" gives way to "Maud".
  EXPECT_EQ(play("<StoryCast><players><Player><name lang=\"0\">the keeper</name><character lang=\"0\">Maud"
                 "</character></Player></players></StoryCast>"),
            std::make_pair(std::string("The keeper"), std::string("Maud")));
  EXPECT_EQ(play(nullptr), std::make_pair(std::string("The old cop"), std::string("Benedict")));
  // Another story chosen in the menu: its cast, or none, names the players from the next frame.
  const auto loaderData = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data");
  ASSERT_TRUE(loaderData);
  // The record is shared by the process, so its story is remembered and put back below.
  const std::string before = loaderData->file;
  std::filesystem::create_directories(root.path() / "Files/Sea/Pier");
  std::ofstream(root.path() / "Files/Sea/Pier/Pier_cast.xml")
      << "<StoryCast><players><Player><name lang=\"0\">the sailor</name></Player></players></StoryCast>";
  Platform::Resources::SetRoot(root.path());
  const auto* label = Platform::GameObject::Find("Old Cop");
  ASSERT_TRUE(label);
  // No component is rebuilt after this change. The label already on screen has to follow the new
  // story within one frame.
  loaderData->file = "Sea/Pier";
  app.Step();
  EXPECT_EQ(label->GetComponent<Platform::Text>()->text(), "The sailor");
  // The last call of `play` removed the first story's cast, so going back to it brings the menu's
  // own words and not the keeper.
  loaderData->file = before;
  app.Step();
  EXPECT_EQ(label->GetComponent<Platform::Text>()->text(), "The old cop");
  // The loaded cast is also shared state and would outlast the temporary folder it came from.
  StoryCast::Clear();
}

TEST_F(MenusTest, SetPlayerNameWritesUnderTheNameOfPlayerPlusOne) {
  Platform::GameObject& object = Platform::GameObject::Create("Name");
  auto& action = object.AddComponent<SetPlayerName>();
  action.player = 0;
  action.desiredName = "Ada";
  action.Execute();
  EXPECT_EQ(Setting("Name1"), "Ada");
  EXPECT_FALSE(PlayerSettings::instance().Contains("Name0"));
  // The key is the zero-based index plus one, so 31 gives Name32.
  EXPECT_EQ(PlayerNameKey(31), "Name32");
}

// The continue panel of an offline game: labels and pictures by side.
struct Panel {
  Platform::Text* player;
  Platform::Text* partner;
  Platform::GameObject* playerRecruit;
  Platform::GameObject* playerOldCop;
  Platform::GameObject* partnerRecruit;
};

// Takes one panel through four states in turn: no game, a room without an offline game, an offline
// game, and another room. The order matters, because each step has to replace what the one before
// it left on the panel.
TEST_F(MenusTest, TheContinuePanelShowsTheSavedSide) {
  Platform::GameObject& root = Platform::GameObject::Create("Continue");
  root.SetActive(false);
  auto child = [&](const char* name, Platform::GameObject& parent) -> Platform::GameObject& {
    return Platform::GameObject::Create(name, &parent);
  };
  // Builds a character with both pictures as children, of which SetCharacter shows at most one.
  auto character = [&](const char* name) -> SetCharacter& {
    Platform::GameObject& object = child(name, root);
    auto& set = object.AddComponent<SetCharacter>();
    set.recruit = &child("Recruit", object);
    set.oldCop = &child("Old Cop", object);
    return set;
  };
  auto& panel = root.AddComponent<ContinuePanel>();
  // Keeps the panel from filling itself on activation, so the first values come from the explicit
  // call below, made while no save exists.
  panel.offlineOnEnable = false;
  panel.m_player = &child("Player", root).AddComponent<Platform::Text>();
  panel.m_partner = &child("Partner", root).AddComponent<Platform::Text>();
  panel.m_playerCharacter = &character("Player Character");
  panel.m_partnerCharacter = &character("Partner Character");
  Platform::GameObject& youPlay = child("You Play", root);
  Platform::GameObject& play = child("Play", root);
  // These objects show and hide together, depending on whether there is anyone to name. The
  // offline play control is kept apart, since a room can name the sides while there is no offline
  // game.
  panel.m_gameDetails = {&youPlay, &panel.m_player->gameObject(), &panel.m_partner->gameObject()};
  panel.m_offlinePlay = &play;
  root.SetActive(true);
  const Panel shown{panel.m_player.Get(), panel.m_partner.Get(), panel.m_playerCharacter->recruit.Get(),
                    panel.m_playerCharacter->oldCop.Get(), panel.m_partnerCharacter->recruit.Get()};

  // No save yet: nobody is named and there is nothing to continue offline.
  panel.SetOfflineValues();
  for (const Platform::GameObject* detail : {&youPlay, &panel.m_player->gameObject(), &panel.m_partner->gameObject()})
    EXPECT_FALSE(detail->activeSelf()) << detail->name;
  EXPECT_FALSE(play.activeSelf());

  // A room while there is still no offline game: its sides are named, the offline game is not offered.
  panel.SetOnlineValues({"7", "bob", "alice", "bob", 0});
  EXPECT_TRUE(youPlay.activeSelf());
  EXPECT_EQ(shown.player->text(), "alice");
  EXPECT_EQ(shown.partner->text(), "") << "the partner is named once, by the username";
  EXPECT_FALSE(play.activeSelf());

  // Side 1 is local in this save, so the second name, Martin, goes to the player and the first to
  // the partner.
  WriteSave(1);
  panel.SetOfflineValues();
  EXPECT_TRUE(youPlay.activeSelf());
  EXPECT_TRUE(play.activeSelf());
  EXPECT_EQ(shown.player->text(), "Martin");
  EXPECT_EQ(shown.partner->text(), "Benedict");
  // Side 1 shows the recruit. The partner is then side 0, which is why the partner's recruit
  // picture is hidden.
  EXPECT_TRUE(shown.playerRecruit->activeSelf());
  EXPECT_FALSE(shown.playerOldCop->activeSelf());
  EXPECT_FALSE(shown.partnerRecruit->activeSelf());

  // Back to side 0: Ann is the player, and the picture changes from the recruit to the old cop.
  // Bob differs from the username zoe, so this time the partner's label is filled.
  panel.SetOnlineValues({"42", "zoe", "Ann", "Bob", 0});
  EXPECT_EQ(shown.player->text(), "Ann");
  EXPECT_EQ(shown.partner->text(), "Bob") << "a partner whose side has another name than the username";
  EXPECT_TRUE(shown.playerOldCop->activeSelf());
}

TEST_F(MenusTest, SetCharacterShowsOneOrNone) {
  Platform::GameObject& object = Platform::GameObject::Create("Character");
  auto& set = object.AddComponent<SetCharacter>();
  set.recruit = &Platform::GameObject::Create("Recruit", &object);
  set.oldCop = &Platform::GameObject::Create("Old Cop", &object);
  set.Set(SetCharacter::Character::Recruit);
  EXPECT_TRUE(set.recruit->activeSelf());
  EXPECT_FALSE(set.oldCop->activeSelf());
  // A value outside the enum hides both pictures, including the recruit that was showing, rather
  // than keeping the last choice.
  set.Set(static_cast<SetCharacter::Character>(5));
  EXPECT_FALSE(set.recruit->activeSelf());
  EXPECT_FALSE(set.oldCop->activeSelf());
}

// ConvertRoomSaveToOffline returns an empty string on success and a message otherwise. The
// refusals come first, then a conversion that replaces an existing offline game.
TEST_F(MenusTest, ARoomBecomesTheOfflineGameByOneRename) {
  WriteSave(0, "Old", "Game");
  const std::vector<uint8_t> previous = *SaveFile::ReadGameData(Save());
  EXPECT_NE(ConvertRoomSaveToOffline("17"), "") << "no room save: nothing changes";
  EXPECT_EQ(*SaveFile::ReadGameData(Save()), previous);
  // The room's name becomes a file name in the data folder. Empty names, separators and parent
  // steps are refused, since "../17" would point outside that folder.
  for (const char* bad : {"", "../17", "a/b", ".."}) EXPECT_NE(ConvertRoomSaveToOffline(bad), "") << bad;

  WriteSave(1, "New", "Room");
  // WriteSave only knows the offline path, so the room's save is written there and renamed. The
  // next line then puts an older offline game back for the conversion to replace.
  std::filesystem::rename(Save(), data.path() / "17.save");
  WriteSave(0, "Old", "Game");
  EXPECT_EQ(ConvertRoomSaveToOffline("17"), "");
  EXPECT_FALSE(std::filesystem::exists(data.path() / "17.save"));
  const auto table = SaveFile::Read(Save());
  ASSERT_TRUE(table);
  // "New" comes from the room's file, so the old offline game was replaced and not kept or merged.
  EXPECT_EQ((*table)->Find("Name1")->AsString(), "New");
}

}  // namespace
