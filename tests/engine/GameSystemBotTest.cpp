/*
 * Checks how a turn is chosen without a human, first on the bare selection functions and then
 * through a running game. The parameterised part seeds FictionRandom and compares the positions
 * drawn from lists of custom and plain lines with the allowed ones. The game part selects the
 * local player's line and looks at the partner's turn, which is drawn by priority, awaited online,
 * or left to the device when it plays both players.
 */
#include <set>

#include "GameSystemFixture.h"
#include "engine/settings/FictionRandom.h"
#include "engine/system/BotChoice.h"

namespace QuillmarkTest {
namespace {

// One offered object: a custom punchline with its bot priority, or a plain line.
struct Offered {
  bool custom;
  uint8_t botPriority;
};

struct BotCase {
  const char* name;
  std::vector<Offered> offered;
  std::set<size_t> allowed;  // positions the bot may choose
};

class BotChoiceTest : public ::testing::TestWithParam<BotCase> {};

TEST_P(BotChoiceTest, ChoosesOnlyAmongTheHighestBotPriority) {
  // The list holds bare pointers, so owned must live as long; its growth moves the unique_ptrs,
  // not the objects.
  std::vector<std::unique_ptr<IFictionObject>> owned;
  std::vector<IFictionObject*> list;
  for (const Offered& o : GetParam().offered) {
    owned.push_back(o.custom ? MakeBotLine("custom", o.botPriority, -1) : MakeLine("plain").Player().Build());
    list.push_back(owned.back().get());
  }

  std::set<size_t> chosen;
  for (int32_t seed = 0; seed < 64; ++seed) {
    FictionRandom::InitState(seed);
    IFictionObject* choice = SelectByBotPriority(list);
    // A choice outside the list, null included, gives list.size(), which is in no allowed set, so
    // the assertion below reports it.
    const auto position = static_cast<size_t>(std::find(list.begin(), list.end(), choice) - list.begin());
    ASSERT_TRUE(GetParam().allowed.count(position)) << "seed " << seed << " chose position " << position;
    chosen.insert(position);
  }
  // Over 64 seeds every allowed object comes up: the draw is not stuck on one of them.
  EXPECT_EQ(chosen, GetParam().allowed);
}

// Priority 0 on a custom line still outranks plain lines, so CustomBeatsPlainEvenAtZero allows
// position 1 alone. Without a custom line the whole list takes part in the draw.
INSTANTIATE_TEST_SUITE_P(
    Offers, BotChoiceTest,
    ::testing::Values(BotCase{"TwoHighestOfThree", {{true, 128}, {true, 200}, {true, 200}}, {1, 2}},
                      BotCase{"SingleCustom", {{true, 7}}, {0}},
                      BotCase{"CustomBeatsPlainEvenAtZero", {{false, 0}, {true, 0}, {false, 0}}, {1}},
                      BotCase{"HighestAmongPlainLines", {{false, 0}, {true, 3}, {true, 255}, {true, 255}}, {2, 3}},
                      BotCase{"NoCustomChoosesAmongAll", {{false, 0}, {false, 0}, {false, 0}}, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<BotCase>& param) { return std::string(param.param.name); });

// The unchanged state shows that a one-element list uses up no random number, so later draws from
// the same seed do not shift.
TEST(SelectRandomTest, TakesTheOnlyElementWithoutADrawAndNothingFromAnEmptyList) {
  auto line = MakeLine("only").Build();
  FictionRandom::InitState(5);
  const auto before = FictionRandom::state();
  EXPECT_EQ(SelectRandom({line.get()}), line.get());
  EXPECT_EQ(FictionRandom::state(), before);
  EXPECT_EQ(SelectRandom({}), nullptr);
}

// Two players on one device of an offline game: the local player is 0, the bot plays player 1.
class GameSystemBotTest : public GameSystemFixture {
 protected:
  void SetUp() override {
    // Bit n of a mask stands for player n: 0b01 gives Hello to player 0, 0b10 the three answers to
    // player 1. Objects 2 and 3 share the highest priority, 200.
    source.Add("Story/Duet", 2, [] {
      std::unique_ptr<IFictionObject> hello = MakeLine("Hello").Start().Player(0b01).Children({1, 2, 3});
      return Objects(std::move(hello), MakeBotLine("Maybe", 128, 0b10), MakeBotLine("Yes", 200, 0b10),
                     MakeBotLine("Sure", 200, 0b10));
    });
  }
};

TEST_F(GameSystemBotTest, ThePartnerNeverChoosesALowerBotPriority) {
  std::set<int32_t> chosen;
  for (int32_t seed = 0; seed < 16; ++seed) {
    auto& game = Platform::GameObject::Create("Game " + std::to_string(seed)).AddComponent<GameSystem>();
    game.SetFileSource(source);
    FictionRandom::InitState(seed);
    game.Start("Story/Duet", 0, 0);
    game.Select(game.story()->fictionObjects()[0].get());
    app.Step();

    const int32_t choice = game.IndexOf(game.story()->currentObject());
    EXPECT_TRUE(choice == 2 || choice == 3) << "seed " << seed << " chose " << choice;
    chosen.insert(choice);
    Platform::Object::Destroy(&game.gameObject());
    app.Step();
  }
  EXPECT_EQ(chosen, (std::set<int32_t>{2, 3}));
}

TEST_F(GameSystemBotTest, TellsParticipantsOfThePartnersAutomaticTurn) {
  auto& display = AddParticipant("Display");
  system.Start("Story/Duet", 0, 0);
  system.Select(Object(0));

  // offers[0] is the player's Hello, offers[1] the partner's turn. The draw is made before
  // participants hear of it: they get the one object drawn, and it becomes current on the next
  // step.
  ASSERT_EQ(display.offers.size(), 2u);
  ASSERT_EQ(display.offers[1].objects.size(), 1u);
  EXPECT_FALSE(display.offers[1].isThisPlayerTurn);
  EXPECT_TRUE(display.offers[1].autoSelect);
  app.Step();
  EXPECT_EQ(system.story()->currentObject(), display.offers[1].objects[0]);
}

TEST_F(GameSystemBotTest, OnlineThePartnersTurnWaitsForTheirMove) {
  auto& display = AddParticipant("Display");
  system.ActivateOnline();
  system.Start("Story/Duet", 0, 0);
  system.Select(Object(0));
  app.Step(5);

  ASSERT_EQ(display.offers.size(), 2u);
  EXPECT_TRUE(display.offers[1].objects.empty());
  EXPECT_FALSE(display.offers[1].autoSelect);
  EXPECT_EQ(Index(system.story()->currentObject()), 0);

  // Object 1 has the lower priority 128, which the bot would pass over, but a queued move is taken
  // as it is. MoveNext resumes the waiting turn.
  const int32_t partnersMove[] = {1};
  system.AddToQueue(partnersMove);
  system.MoveNext();
  app.Step();
  EXPECT_EQ(Index(system.story()->currentObject()), 1);
}

TEST_F(GameSystemBotTest, ADevicePlayingEveryPlayerWaitsForEachTurn) {
  auto& display = AddParticipant("Display");
  // Player -1 makes player 1's turn a turn of this device too, so all three answers are offered
  // and no bot draws.
  system.Start("Story/Duet", -1, 0);
  EXPECT_TRUE(system.IsThisPlayerTurn());
  system.Select(Object(0));
  app.Step(3);

  ASSERT_EQ(display.offers.size(), 2u);
  EXPECT_EQ(Indices(display.offers[1].objects).size(), 3u);
  EXPECT_TRUE(display.offers[1].isThisPlayerTurn);
  EXPECT_FALSE(display.offers[1].autoSelect);
  EXPECT_EQ(Index(system.story()->currentObject()), 0);
}

}  // namespace
}  // namespace QuillmarkTest
