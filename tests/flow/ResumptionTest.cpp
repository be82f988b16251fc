// Deciding how a game scene resumes from the loaded table, apart from carrying it out: which plan a
// table leads to, with which seed and selection, and that deciding changes nothing.
#include "flow/loader/Resumption.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/settings/FictionRandom.h"
#include "flow/GameLoaderFixture.h"
#include "formats/nrbf/SaveFileFormat.h"
#include "gmock/gmock.h"

namespace QuillmarkTest {
namespace {

using Resumption::Plan;

constexpr int32_t kInputSeed = 777;
constexpr const char* kKinds[] = {"NewGame", "Restart", "Restore", "StoryChanged", "Refused"};

std::string KindOf(const Plan& plan) { return kKinds[plan.index()]; }

// What get reads of the plan's step, or none when that kind of step has no such field.
template <class T, class Get>
std::optional<T> FieldOf(const Plan& plan, Get get) {
  return std::visit(
      [&get](const auto& step) -> std::optional<T> {
        if constexpr (requires { get(step); }) return get(step);
        return std::nullopt;
      },
      plan);
}

std::optional<int32_t> SeedOf(const Plan& plan) {
  return FieldOf<int32_t>(plan, [](const auto& step) -> decltype(step.seed) { return step.seed; });
}

std::optional<int32_t> KeptSeedOf(const Plan& plan) {
  return FieldOf<std::optional<int32_t>>(plan,
                                         [](const auto& step) -> decltype(step.keptSeed) { return step.keptSeed; })
      .value_or(std::nullopt);
}

// The line the game goes on from: a restart's replayed selection, a restore's saved one.
std::optional<int32_t> SelectionOf(const Plan& plan) {
  if (const auto* restart = std::get_if<Resumption::Restart>(&plan)) return restart->selection;
  if (const auto* restore = std::get_if<Resumption::Restore>(&plan)) return restore->story.lastPunchlineIdx();
  return std::nullopt;
}

std::string ProblemOf(const Plan& plan) {
  return FieldOf<std::string>(plan, [](const auto& step) -> decltype(step.problem) { return step.problem; })
      .value_or("");
}

void SetSelection(GameDataTable& table, int32_t index) {
  table.Find("GameData")->AsClass().Get("lastPunchlineIdx") = Nrbf::Value(index);
}

class ResumptionTest : public GameLoaderFixture {
 protected:
  // The table the offline manager saved after the local player tapped these lines (an empty table,
  // as a first game has, when none were tapped).
  std::shared_ptr<GameDataTable> TableAfter(const std::vector<int32_t>& taps) {
    if (taps.empty()) return std::make_shared<GameDataTable>();
    Open();
    holder->value = 41;
    for (int32_t index : taps) Tap(index);
    Close();
    return SavedTable();
  }
  Plan Decide(const GameDataTable& table, bool online = false) {
    InputData input;
    input.online = online;
    input.file = "main";
    input.seed = kInputSeed;
    return Resumption::Decide(table, input, source);
  }
};

using Edit = std::function<void(GameDataTable&)>;

enum class SeedFrom { Input, Save };

struct PlanCase {
  const char* name;
  std::vector<int32_t> taps;
  Edit edit;
  bool online;
  const char* kind;
  SeedFrom seed;
  bool seedKept;
  std::optional<int32_t> selection;

  friend void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }
};

class ResumptionPlanTest : public ResumptionTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(ResumptionPlanTest, TheTableLeadsToItsPlanWithItsSeedAndSelection) {
  const PlanCase& c = GetParam();
  const auto table = TableAfter(c.taps);
  const std::optional<int32_t> savedSeed =
      table->Contains("Seed") ? std::optional(table->Find("Seed")->As<int32_t>()) : std::nullopt;
  ASSERT_NE(savedSeed, kInputSeed) << "the case could not tell the seeds apart";
  if (c.edit) c.edit(*table);

  const Plan plan = Decide(*table, c.online);

  ASSERT_EQ(KindOf(plan), c.kind) << ProblemOf(plan);
  const int32_t seed = c.seed == SeedFrom::Save ? savedSeed.value() : kInputSeed;
  EXPECT_EQ(SeedOf(plan), seed);
  EXPECT_EQ(KeptSeedOf(plan), c.seedKept ? std::optional(seed) : std::nullopt);
  EXPECT_EQ(SelectionOf(plan), c.selection);
}

const Edit kNamesAndTheRequestCounter = [](GameDataTable& table) {
  table.Set("Name1", Nrbf::Value::String("Ann"));
  table.Set("RequestID", Nrbf::Value(int32_t{3}));
};
const Edit kSavedBeforeAnyTurn = [](GameDataTable& table) {
  table.Set("Turns", Nrbf::Value(int32_t{0}));
  SetSelection(table, -1);
};
const Edit kWithoutSeed = [](GameDataTable& table) { table.Remove("Seed"); };

INSTANTIATE_TEST_SUITE_P(
    Tables, ResumptionPlanTest,
    ::testing::Values(
        PlanCase{"NoSave", {}, {}, false, "NewGame", SeedFrom::Input, true, std::nullopt},
        PlanCase{"NoSaveOnline", {}, {}, true, "NewGame", SeedFrom::Input, false, std::nullopt},
        PlanCase{"OnlyNamesAndTheRequestCounter",
                 {},
                 kNamesAndTheRequestCounter,
                 false,
                 "NewGame",
                 SeedFrom::Input,
                 true,
                 std::nullopt},
        PlanCase{"OneTurn", {2}, {}, false, "Restart", SeedFrom::Save, true, 2},
        PlanCase{"OneTurnOnline", {2}, {}, true, "Restart", SeedFrom::Input, false, 2},
        PlanCase{"OneTurnSavedBeforeSeedsWereKept", {2}, kWithoutSeed, false, "Restart", SeedFrom::Input, true, 2},
        PlanCase{"SavedBeforeAnyTurn", {2}, kSavedBeforeAnyTurn, false, "Restart", SeedFrom::Save, true, std::nullopt},
        PlanCase{"TwoTurns", {1, 4}, {}, false, "Restore", SeedFrom::Save, false, 4},
        PlanCase{"TwoTurnsOnline", {1, 4}, {}, true, "Restore", SeedFrom::Input, false, 4}),
    [](const ::testing::TestParamInfo<PlanCase>& param) { return std::string(param.param.name); });

struct StopCase {
  const char* name;
  std::vector<int32_t> taps;
  Edit edit;
  const char* kind;
  // Part of the problem the plan names.
  const char* problem;

  friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class ResumptionStopTest : public ResumptionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ResumptionStopTest, TheTableStopsTheLoadNamingWhatIsWrong) {
  const StopCase& c = GetParam();
  const auto table = TableAfter(c.taps);
  c.edit(*table);

  const Plan plan = Decide(*table);

  ASSERT_EQ(KindOf(plan), c.kind) << ProblemOf(plan);
  EXPECT_NE(ProblemOf(plan).find(c.problem), std::string::npos) << ProblemOf(plan);
}

const Edit kGameDataNotARecord = [](GameDataTable& table) { table.Set("GameData", Nrbf::Value(int32_t{5})); };

INSTANTIATE_TEST_SUITE_P(
    Tables, ResumptionStopTest,
    ::testing::Values(
        StopCase{"ATurnsEntryWithoutGameData",
                 {},
                 [](GameDataTable& table) { table.Set("HolderValue", Nrbf::Value(int32_t{1})); },
                 "Refused",
                 "\"HolderValue\" but no \"GameData\": it is damaged"},
        StopCase{"OneTurnGameDataNotARecord", {2}, kGameDataNotARecord, "Refused", "its \"GameData\" cannot be read"},
        StopCase{
            "TurnsMissing", {2}, [](GameDataTable& table) { table.Remove("Turns"); }, "Refused", "but no \"Turns\""},
        StopCase{"TurnsNotAWholeNumber",
                 {2},
                 [](GameDataTable& table) { table.Set("Turns", Nrbf::Value::String("2")); },
                 "Refused",
                 "\"Turns\" holds"},
        StopCase{"SeedNotAWholeNumber",
                 {2},
                 [](GameDataTable& table) { table.Set("Seed", Nrbf::Value::String("5")); },
                 "Refused",
                 "\"Seed\" holds"},
        StopCase{"TwoTurnsWithoutRandomState",
                 {1, 4},
                 [](GameDataTable& table) { table.Remove("RandomState"); },
                 "Refused",
                 "of 2 turns but no \"RandomState\""},
        StopCase{"TwoTurnsGameDataNotARecord",
                 {1, 4},
                 kGameDataNotARecord,
                 "Refused",
                 "its \"GameData\" cannot be restored"},
        StopCase{"TwoTurnsSelectionPastTheEnd",
                 {1, 4},
                 [](GameDataTable& table) { SetSelection(table, 99); },
                 "Refused",
                 "names object 99"},
        StopCase{"TwoTurnsOnARemovedLine",
                 {1, 4},
                 [](GameDataTable& table) { SetSelection(table, 3); },
                 "StoryChanged",
                 "the story was changed since this save: the line it was playing (object 3"}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

// The replay writes the first turn again: what that turn saved (the holders' entries, the random
// state) goes; what outlives the turns (names, the request counter) and the loader's keys stay.
TEST_F(ResumptionTest, ARestartDropsOnlyWhatTheFirstTurnSaved) {
  const auto table = TableAfter({2});
  table->Set("Name1", Nrbf::Value::String("Ann"));
  table->Set("RequestID", Nrbf::Value(int32_t{3}));

  const Plan plan = Decide(*table);

  ASSERT_EQ(KindOf(plan), "Restart") << ProblemOf(plan);
  const auto& restart = std::get<Resumption::Restart>(plan);
  EXPECT_THAT(restart.droppedKeys, ::testing::UnorderedElementsAre("HolderValue", "RandomState"));
  EXPECT_EQ(restart.player, 0);
}

TEST_F(ResumptionTest, ARestoreCarriesTheSavedStoryAndRandomState) {
  const auto table = TableAfter({1, 4});
  const FictionRandom::State saved = FictionRandom::StateFromValue(*table->Find("RandomState"));

  Plan plan = Decide(*table);
  ASSERT_EQ(KindOf(plan), "Restore") << ProblemOf(plan);
  const auto& restore = std::get<Resumption::Restore>(plan);
  EXPECT_EQ(restore.randomState, saved);
  ASSERT_NE(restore.story.story(), nullptr);
  EXPECT_EQ(restore.story.story()->file(), "main");
  EXPECT_FALSE(restore.codedWords);

  table->Set("CodedWords", Nrbf::Value::String(""));
  plan = Decide(*table);
  ASSERT_EQ(KindOf(plan), "Restore") << ProblemOf(plan);
  EXPECT_TRUE(std::get<Resumption::Restore>(plan).codedWords) << "the decoded words exist before the holders read";
}

// Whatever the plan, deciding leaves the table, the random stream and the player settings as they were:
// a refused save must find them so.
TEST_F(ResumptionTest, DecidingChangesNeitherTheTableNorTheRandomStreamNorTheSettings) {
  const auto old = TableAfter({1, 4});
  old->Set("Name1", Nrbf::Value::String("Ann"));
  auto young = std::make_shared<GameDataTable>(*old);
  young->Set("Turns", Nrbf::Value(int32_t{1}));
  auto refused = std::make_shared<GameDataTable>(*old);
  SetSelection(*refused, 99);
  FictionRandom::InitState(5);
  const FictionRandom::State random = FictionRandom::state();
  PlayerSettings::instance().Add("Name1", Nrbf::Value::String("Bea"));

  for (const auto& table : {young, old, refused}) {
    const auto bytes = Nrbf::EncodeGameData(*table);
    Decide(*table);
    EXPECT_EQ(Nrbf::EncodeGameData(*table), bytes);
    EXPECT_EQ(FictionRandom::state(), random);
    EXPECT_EQ(PlayerSettings::instance().Get("Name1").AsString(), "Bea");
  }
}

TEST(Resumption, ADamagedSaveIsSetAsideWithItsProblemWithoutTheFilesName) {
  const SaveFile::DamagedSaveError error("/saves/game.sav", "cut short after 12 bytes");
  EXPECT_EQ(Resumption::Decide(error).problem, "cut short after 12 bytes");
}

}  // namespace
}  // namespace QuillmarkTest
