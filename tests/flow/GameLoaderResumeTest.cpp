// Opening the game scene: a new game, a young game restarted by replaying its selection, an older
// game restored in full, and the turns and character names carried through each.
#include "flow/GameLoaderFixture.h"

#include <functional>

#include "engine/settings/FictionRandom.h"

namespace QuillmarkTest {
namespace {

using Resume = GameLoader::Resume;
using Offer = TestPlayer::Offer;

// Adds nothing to the fixture but a suite name. In these tests the saved "Turns" decides the way
// in: no save gives NewGame, one turn gives Restarted and two turns give Restored.
class GameLoaderResumeTest : public GameLoaderFixture {};

TEST_F(GameLoaderResumeTest, ANewGameCountsNoTurnAndWritesNothingBeforeTheFirstInput) {
  // Name2 is left out on purpose: the gap must neither stop Name3 from being copied nor produce an
  // empty entry in the table.
  PlayerSettings::instance().Add("Name1", Nrbf::Value::String("Ann"));
  PlayerSettings::instance().Add("Name3", Nrbf::Value::String("Cy"));
  Open();

  EXPECT_EQ(loader->resume(), Resume::NewGame);
  EXPECT_EQ(LastOffer(), (Offer{{1, 2}, false}));
  const auto table = LiveTable();
  EXPECT_EQ(Turns(*table), 0);
  EXPECT_EQ(table->Find("Name1")->AsString(), "Ann");
  EXPECT_EQ(table->Find("Name3")->AsString(), "Cy");
  EXPECT_FALSE(table->Contains("Name2"));
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

TEST_F(GameLoaderResumeTest, EachInputOfTheLocalPlayerIsSavedAndCounted) {
  Open();
  // Set after Open(), so the value can reach the file only through the holder's SaveData() when
  // the turn is saved.
  holder->value = 41;
  Tap(2);

  auto saved = SavedTable();
  EXPECT_EQ(Turns(*saved), 1);
  EXPECT_EQ(LastIndex(*saved), 2);
  EXPECT_EQ(saved->Find("HolderValue")->As<int32_t>(), 41);
  EXPECT_TRUE(saved->Contains("RandomState"));
  EXPECT_EQ(LastOffer(), (Offer{{4, 5}, false}));

  Tap(5);
  saved = SavedTable();
  EXPECT_EQ(Turns(*saved), 2);
  EXPECT_EQ(LastIndex(*saved), 5);
}

TEST_F(GameLoaderResumeTest, AGameOfOneTurnRestartsAndReplaysItsSelectionUncounted) {
  Open();
  Tap(2);
  Close();
  // Close() waits for the save thread first, so these are the final bytes of the first session.
  const auto before = ReadBytes(SavePath());

  Open();
  EXPECT_EQ(loader->resume(), Resume::Restarted);
  ASSERT_GE(player->offers.size(), 2u);
  // Open() made a new player, so offers[0] is the first offer of this session and not one left
  // from the game before.
  EXPECT_EQ(player->offers[0], (Offer{{2}, true})) << "the saved selection is replayed as a loading turn";
  EXPECT_EQ(LastOffer(), (Offer{{4, 5}, false}));
  EXPECT_FALSE(loader->justLoaded());
  EXPECT_EQ(ReadBytes(SavePath()), before) << "a replayed selection is not saved";

  // The replay left the count at 1, so this first real input makes it 2.
  Tap(4);
  EXPECT_EQ(Turns(*SavedTable()), 2);
  EXPECT_EQ(LastIndex(*SavedTable()), 4);
}

TEST_F(GameLoaderResumeTest, AGameOfTwoTurnsIsRestoredWithItsRandomStateAndHolders) {
  Open();
  holder->value = 7;
  Tap(1);
  Tap(4);
  const FictionRandom::State saved = FictionRandom::StateFromValue(*SavedTable()->Find("RandomState"));
  Close();
  const auto before = ReadBytes(SavePath());
  // The random state is shared and survives Close(). Reseeding it means that the comparison below
  // can succeed only if the loader restored the state from the save.
  FictionRandom::InitState(99);

  Open();
  EXPECT_EQ(loader->resume(), Resume::Restored);
  EXPECT_EQ(holder->loads, 1);
  EXPECT_EQ(holder->value, 7);
  EXPECT_EQ(FictionRandom::state(), saved);
  EXPECT_EQ(LastOffer(), (Offer{{1, 2}, false})) << "the saved selection 4 was applied again";
  EXPECT_EQ(ReadBytes(SavePath()), before) << "the re-selection after a restore is not saved";
  EXPECT_EQ(Turns(*LiveTable()), 2);

  Tap(2);
  EXPECT_EQ(Turns(*SavedTable()), 3);
  EXPECT_EQ(LastIndex(*SavedTable()), 2);
}

TEST_F(GameLoaderResumeTest, CharacterNamesComeBackFromTheSave) {
  PlayerSettings::instance().Add("Name2", Nrbf::Value::String("Bea"));
  Open();
  Tap(1);
  Tap(4);
  Close();
  // The settings also outlive the scene. Overwriting the name makes sure that "Bea" can come only
  // from the save.
  PlayerSettings::instance().Add("Name2", Nrbf::Value::String("Someone else"));

  Open();
  EXPECT_EQ(PlayerSettings::instance().Get("Name2").AsString(), "Bea");
}

TEST_F(GameLoaderResumeTest, WithOneDevicePlayingEveryPlayerEachInputIsSaved) {
  source.Add("duet", 2, [] {
    return Objects(MakeNode().Start().Children({1}), MakeLine("First").Player(1).Children({2}),
                   MakeLine("Second").Player(2).Children({1}));
  });
  // The scene is put together by hand because Open() is tied to the story "main". The player value
  // -1 makes this device play both sides of the duet.
  system = &Platform::GameObject::Create("Game System").AddComponent<GameSystem>();
  system->SetFileSource(source);
  loader = &Platform::GameObject::Create("Loader").AddComponent<GameLoader>();
  loader->SetFileSource(source);
  GameLoaderData settings;
  settings.file = "duet";
  settings.player = -1;
  loader->Initialize(settings);
  loader->SetDataManager(std::make_unique<OfflineDataManager>(folder.path()));
  player = &Platform::GameObject::Create("Player").AddComponent<TestPlayer>();
  Settle();

  const uint8_t first = system->story()->currentPlayer();
  Tap(1);
  // The turn has passed from one player to the other, and the count of 2 below shows that the
  // inputs of both were saved.
  EXPECT_NE(system->story()->currentPlayer(), first);
  Tap(2);
  EXPECT_EQ(Turns(*SavedTable()), 2);
}

// A young game is played again from its start: with the seed its save kept, and without what the
// holders saved of its first turn (the replay writes it again).
TEST_F(GameLoaderResumeTest, AYoungGameRestartsWithItsSeedAndWithoutItsHoldersEntries) {
  Open();
  const int32_t seed = LiveTable()->Find("Seed")->As<int32_t>();
  holder->value = 41;
  Tap(2);
  // These two checks secure the premise: the file holds both the seed and the holder's entry, so
  // what is found after reopening is the loader's doing.
  ASSERT_EQ(SavedTable()->Find("Seed")->As<int32_t>(), seed);
  ASSERT_TRUE(SavedTable()->Contains("HolderValue"));
  Close();

  Open();
  ASSERT_EQ(loader->resume(), Resume::Restarted);
  EXPECT_EQ(LiveTable()->Find("Seed")->As<int32_t>(), seed) << "not the seed the manager drew this time";
  EXPECT_FALSE(LiveTable()->Contains("HolderValue"));
  Tap(4);
  EXPECT_EQ(SavedTable()->Find("Seed")->As<int32_t>(), seed);
}

// One way to damage a good save of two turns, with the text that the load error must then contain.
struct RefusedSave {
  const char* name;
  std::function<void(GameDataTable&)> damage;
  const char* message;

  // Shows a case by its name in test output, since the function it holds has no readable form.
  friend void PrintTo(const RefusedSave& save, std::ostream* out) { *out << save.name; }
};

class GameLoaderRefusalTest : public GameLoaderFixture, public ::testing::WithParamInterface<RefusedSave> {};

// Saves that cannot go on are refused, named and left as they are, instead of resuming into a
// loading state that never saves or writing a new game over them.
TEST_P(GameLoaderRefusalTest, IsRefusedNamingTheKeyAndKept) {
  Open();
  Tap(1);
  Tap(4);
  Close();
  auto table = SavedTable();
  GetParam().damage(*table);
  SaveFile::Write(SavePath(), *table);
  // Read after the damage was written, so that any later write by the loader, even one that mended
  // the table, would show as a difference.
  const auto before = ReadBytes(SavePath());

  Open();
  EXPECT_EQ(loader->resume(), Resume::Failed);
  EXPECT_NE(loader->loadError().find(SavePath().string()), std::string::npos) << loader->loadError();
  EXPECT_NE(loader->loadError().find(GetParam().message), std::string::npos) << loader->loadError();
  EXPECT_TRUE(player->offers.empty());
  // More frames run before the file is compared, in case a write were only delayed.
  Settle();
  EXPECT_EQ(ReadBytes(SavePath()), before);
}

// Changes the selection inside the table's own "GameData" record, which must therefore be present.
// The story has objects 0 to 6, so 99 is past the end, -1 means no selection, and 3 exists but is
// a plain node.
void SetSelection(GameDataTable& table, int32_t index) {
  table.Find("GameData")->AsClass().Get("lastPunchlineIdx") = Nrbf::Value(index);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, GameLoaderRefusalTest,
    ::testing::Values(RefusedSave{"SelectionPastTheEnd", [](GameDataTable& saved) { SetSelection(saved, 99); },
                                  "\"lastPunchlineIdx\""},
                      RefusedSave{"NoSelectionAfterTwoTurns", [](GameDataTable& saved) { SetSelection(saved, -1); },
                                  "\"lastPunchlineIdx\""},
                      RefusedSave{"GameDataKeyDamaged",
                                  [](GameDataTable& saved) {
                                    // The value is copied before Remove(), since the pointer from
                                    // Find() refers to the entry that is about to go.
                                    const Nrbf::Value gameData = *saved.Find("GameData");
                                    saved.Remove("GameData");
                                    saved.Set("GameDatb", gameData);
                                  },
                                  "but no \"GameData\""},
                      RefusedSave{"SeedNotAWholeNumber",
                                  [](GameDataTable& saved) { saved.Set("Seed", Nrbf::Value::String("5")); },
                                  "\"Seed\""}),
    [](const ::testing::TestParamInfo<RefusedSave>& param) { return std::string(param.param.name); });

// A save standing on an object that is no input line (what the lock leaves where a line was
// removed) waits for the player's choice: the last checkpoint, or a new game.
TEST_F(GameLoaderResumeTest, ASaveOnARemovedLineOffersTheLastCheckpointOrANewGame) {
  // Set before Open(), because the story's objects take their effects from this name when they are
  // built.
  harbourCheckpoint = "Harbour";
  Open();
  Tap(1);
  Tap(4);  // saved, then the checkpoint copies that save
  Tap(2);
  Close();
  auto table = SavedTable();
  // Object 3 is the node between the two choices. The index is within the story, so the save
  // counts as StoryChanged and not as Failed like index 99.
  SetSelection(*table, 3);
  SaveFile::Write(SavePath(), *table);
  const auto changed = ReadBytes(SavePath());

  Open();
  ASSERT_EQ(loader->resume(), Resume::StoryChanged);
  EXPECT_NE(loader->loadError().find("the story was changed since this save"), std::string::npos)
      << loader->loadError();
  EXPECT_TRUE(player->offers.empty()) << "nothing is started until the player chooses";
  EXPECT_EQ(ReadBytes(SavePath()), changed);
  EXPECT_TRUE(loader->CanResumeAtCheckpoint());

  // The checkpoint holds turn 2 with selection 4, so it is restored as an older game and does not
  // replay the start.
  loader->ResumeAtLastCheckpoint();
  Settle();
  EXPECT_EQ(loader->resume(), Resume::Restored);
  EXPECT_EQ(LastOffer(), (Offer{{1, 2}, false})) << "the checkpoint's line played again, then on";
  Close();

  // Resuming at the checkpoint replaced the save, so the altered table is written again to reach
  // the same question a second time.
  SaveFile::Write(SavePath(), *table);
  Open();
  ASSERT_EQ(loader->resume(), Resume::StoryChanged);
  loader->StartAgain();
  Settle();
  EXPECT_EQ(loader->resume(), Resume::NewGame);
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(Turns(*LiveTable()), 0) << "a new table, not the deleted game's";
  EXPECT_EQ(LastOffer(), (Offer{{1, 2}, false}));
}

}  // namespace
}  // namespace QuillmarkTest
