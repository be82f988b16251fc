/*
 * Checks the turn cycle of the game system: Start opens the first turn, a selection is passed to
 * the participants, and once they are done it is applied and the next turn follows, until nothing
 * is left to offer. Turns without a player are selected automatically, under a limit that spreads
 * them over frames. A participant can delay a selection or veto it, and after a veto the same
 * objects are offered again. Saving and restarting are tried while a selection is pending, and
 * loading picks such a selection up again.
 */
#include <set>

#include "GameSystemFixture.h"
#include "engine/settings/FictionRandom.h"

namespace QuillmarkTest {
namespace {

class GameSystemTurnsTest : public GameSystemFixture {};

// Three silent nodes in a row, then nothing.
void AddSystemChain(MemoryStorySource& source) {
  // None of the nodes has a player, so they are played as system turns; the third has no children
  // and ends the game.
  source.Add("Story/Chain", 1,
             [] { return Objects(MakeNode().Start().Children({1}), MakeNode().Children({2}), MakeNode()); });
}

struct StackCase {
  uint32_t maxStack;
  // With a limit of 2 the first selection runs inside Start, the second reaches the limit and
  // waits for frame 1, and the third follows in that frame because the count has restarted: one
  // frame. A limit of 1 makes all three wait, and 4 is not reached, so the game is over when Start
  // returns.
  int framesToGameOver;
};

class GameSystemStackTest : public GameSystemFixture, public ::testing::WithParamInterface<StackCase> {};

TEST_P(GameSystemStackTest, SpreadsAutomaticSelectionsOverFrames) {
  AddSystemChain(source);
  auto& display = AddParticipant("Display");
  system.SetMaxStackAuthorized(GetParam().maxStack);

  system.Start("Story/Chain", 0, 0);
  for (int frame = 0; frame < GetParam().framesToGameOver; ++frame) {
    // Checked before the step, so that a game ending too early fails as well as one ending too
    // late.
    EXPECT_FALSE(display.deadEnd.has_value()) << "game over before frame " << frame + 1;
    app.Step();
  }

  EXPECT_EQ(display.deadEnd, std::optional<bool>(false));
  EXPECT_EQ(Index(system.last()), 2);
  // Participants are not told of system turns.
  EXPECT_TRUE(display.offers.empty());
}

// The selection that brings the count to the limit waits one frame and the count starts again.
INSTANTIATE_TEST_SUITE_P(Limits, GameSystemStackTest,
                         ::testing::Values(StackCase{1, 3}, StackCase{2, 1}, StackCase{3, 1}, StackCase{4, 0}));

TEST_F(GameSystemTurnsTest, ThreeSystemTurnsTakeThreeFramesOneSelectionEach) {
  AddSystemChain(source);
  system.Start("Story/Chain", 0, 0);
  EXPECT_EQ(system.maxStackAuthorized(), GameSystem::maxStackDefaultValue());

  std::vector<int32_t> selectedPerFrame;
  for (int frame = 0; frame < 3; ++frame) {
    app.Step();
    selectedPerFrame.push_back(Index(system.story()->currentObject()));
  }
  EXPECT_EQ(selectedPerFrame, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(GameSystemTurnsTest, GameOverAtADeadEnd) {
  // The line lacks Start(), so the first turn has nothing to offer and the game is over before
  // Start returns. The later steps must not report it again.
  source.Add("Story/Empty", 1, [] { return Objects(MakeLine("never offered").Player()); });
  auto& display = AddParticipant("Display");
  VerboseLog log;

  system.Start("Story/Empty", 0, 0);

  EXPECT_EQ(display.deadEnd, std::optional<bool>(false));
  EXPECT_TRUE(log.capture.Contains("Game over"));
  EXPECT_TRUE(display.offers.empty());
  app.Step(3);
  EXPECT_EQ(display.events, std::vector<std::string>{"DeadEnd"});
}

TEST_F(GameSystemTurnsTest, TellsParticipantsAnEndingWasReached) {
  source.Add("Story/Short", 1, [] { return Objects(MakeLine("Bye").Start().Player()); });
  auto& display = AddParticipant("Display");
  system.Start("Story/Short", 0, 0);
  // The flag counts when the dead end is reached, so it can still be set after Start; participants
  // receive it as the ending argument.
  system.SetEnding(true);

  system.Select(display.offers.at(0).objects.at(0));

  EXPECT_EQ(display.deadEnd, std::optional<bool>(true));
}

TEST_F(GameSystemTurnsTest, WaitsForThePlayerAndThenAppliesTheChoice) {
  source.Add("Story/Choice", 1, [] {
    return Objects(MakeLine("Yes").Start().Player().Children({2}), MakeLine("No").Start().Player(),
                   MakeLine("Good").Player());
  });
  auto& display = AddParticipant("Display");
  std::vector<std::string> order;

  system.Start("Story/Choice", 0, 0);
  app.Step(5);
  ASSERT_EQ(display.offers.size(), 1u);
  EXPECT_EQ(Indices(display.offers[0].objects), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(display.offers[0].isThisPlayerTurn);
  EXPECT_FALSE(display.offers[0].autoSelect);
  EXPECT_EQ(system.story()->currentObject(), nullptr);

  // The callback runs before the object becomes current, so code in it still sees the old state.
  // Display finishes at once, so the whole selection completes inside Select and the next turn is
  // already offered when it returns.
  system.Select(Object(0), [&] { order.push_back(system.story()->currentObject() ? "after" : "before"); });

  EXPECT_EQ(order, std::vector<std::string>{"before"});
  EXPECT_EQ(Index(system.story()->currentObject()), 0);
  EXPECT_EQ(Index(system.last()), 0);
  ASSERT_EQ(display.offers.size(), 2u);
  EXPECT_EQ(Indices(display.offers[1].objects), std::vector<int32_t>{2});
}

TEST_F(GameSystemTurnsTest, AVetoOffersTheSameObjectsAgain) {
  source.Add("Story/Choice", 1, [] {
    return Objects(MakeLine("Yes").Start().Player().Children({2}), MakeLine("No").Start().Player(),
                   MakeLine("Good").Player());
  });
  auto& loader = AddParticipant("Game Loader", -100);
  loader.hold = true;
  loader.vetoText = "loader refused";
  loader.vetoesLeft = 1;
  // Priority 10 puts the room after the loader at -100 and the display at 0, so its veto text is
  // the one logged, although the loader finishes later.
  auto& room = AddParticipant("Room Checker", 10);
  room.vetoText = "The partner was faster";
  room.vetoesLeft = 1;
  auto& display = AddParticipant("Display");
  Platform::LogCapture log;
  system.Start("Story/Choice", 0, 0);
  IFictionObject* yes = Object(0);

  system.Select(yes);
  app.Step(3);
  // The loader's work is still running: nothing is decided yet.
  EXPECT_TRUE(display.cancelled.empty());
  EXPECT_EQ(display.offers.size(), 1u);
  loader.Release();
  app.Step();

  // The last participant in order that vetoed gives the message.
  EXPECT_TRUE(log.Contains("The partner was faster", Platform::LogLevel::Error));
  EXPECT_FALSE(log.Contains("loader refused"));
  for (Participant* participant : {&loader, &display, &room})
    EXPECT_EQ(participant->cancelled, std::vector<IFictionObject*>{yes}) << participant->gameObject().name;
  // A veto leaves the story as it was: the object is neither current nor used. last() still names
  // it, so last() alone does not prove that a selection was applied.
  EXPECT_EQ(system.story()->currentObject(), nullptr);
  EXPECT_FALSE(yes->used());
  EXPECT_EQ(system.last(), yes);
  ASSERT_EQ(display.offers.size(), 2u);
  EXPECT_EQ(display.offers[1].objects, display.offers[0].objects);

  // Both veto counters are used up, but the loader still holds, so this try needs its own Release.
  system.Select(yes);
  loader.Release();
  app.Step();
  EXPECT_EQ(system.story()->currentObject(), yes);
  EXPECT_EQ(Indices(display.offers.back().objects), std::vector<int32_t>{2});
}

TEST_F(GameSystemTurnsTest, SaveDuringASelectionNamesTheObjectBeingSelected) {
  source.Add("Story/Choice", 1,
             [] { return Objects(MakeLine("Yes").Start().Player().Children({1}), MakeLine("Good").Player()); });
  auto& loader = AddParticipant("Game Loader", -100);
  loader.hold = true;
  system.Start("Story/Choice", -1, 0);

  system.Select(Object(0));
  // The story has no current object yet, so index 0 comes from the selection in progress.
  const StoryData saved = system.MakeStoryData();
  loader.Release();
  app.Step();

  EXPECT_EQ(saved.lastPunchlineIdx(), 0);
  EXPECT_EQ(saved.player(), -1);
  EXPECT_EQ(saved.story().get(), system.story());
  EXPECT_EQ(Index(system.story()->currentObject()), 0);
}

TEST_F(GameSystemTurnsTest, LoadSelectsAgainTheObjectBeingSelectedWhenSaved) {
  source.Add("Story/Choice", 1,
             [] { return Objects(MakeLine("Yes").Start().Player().Children({1}), MakeLine("Good").Player()); });
  auto saved = std::make_shared<Story>("Story/Choice", 0, false, source);
  auto& display = AddParticipant("Display");

  // Load adopts this very story rather than a copy, as the pointer comparison shows, and completes
  // the selection of object 0 without a step.
  system.Load(StoryData(saved, 0, 0));

  EXPECT_EQ(system.story(), saved.get());
  EXPECT_EQ(display.story(), saved.get());
  EXPECT_EQ(Index(saved->currentObject()), 0);
  ASSERT_EQ(display.offers.size(), 1u);
  EXPECT_EQ(Indices(display.offers[0].objects), std::vector<int32_t>{1});
}

TEST_F(GameSystemTurnsTest, LoadRejectsARecordWithoutAStoryOrWithABadIndex) {
  source.Add("Story/Choice", 1, [] { return Objects(MakeLine("Yes").Start().Player()); });
  EXPECT_THROW(system.Load(StoryData()), std::invalid_argument);

  Platform::LogCapture log;
  auto& display = AddParticipant("Display");
  // Unlike a missing story, index 42 in a one-object story is only logged, and the game goes on to
  // offer a turn.
  system.Load(StoryData(std::make_shared<Story>("Story/Choice", 0, false, source), 42, 0));
  EXPECT_TRUE(log.Contains("GameData names object 42", Platform::LogLevel::Warning));
  EXPECT_EQ(display.offers.size(), 1u);
}

TEST_F(GameSystemTurnsTest, AGameStartedAgainDuringASelectionDropsTheOldSelection) {
  source.Add("Story/Choice", 1,
             [] { return Objects(MakeLine("Yes").Start().Player().Children({1}), MakeLine("Good").Player()); });
  auto& loader = AddParticipant("Game Loader", -100);
  loader.hold = true;
  system.Start("Story/Choice", 0, 0);
  system.Select(Object(0));

  loader.hold = false;
  system.Start("Story/Choice", 0, 0);
  // This completes the operation the first game was waiting for. Object(0) below belongs to the
  // second story, which must stay untouched by it.
  loader.Release();
  app.Step(2);

  EXPECT_EQ(system.story()->currentObject(), nullptr);
  EXPECT_FALSE(Object(0)->used());
}

// On a neutral turn every participant is told the one line the story then plays, so the line shown
// is the line whose effects and children follow.
TEST_F(GameSystemTurnsTest, ANeutralTurnTellsEveryParticipantTheLineItPlays) {
  // Left and Right have no player, which makes their turn neutral: both are candidates, but one is
  // drawn for all participants.
  source.Add("Story/Doors", 1, [] {
    return Objects(MakeNode().Start().Children({1, 2}), MakeLine("Left"), MakeLine("Right"));
  });
  std::set<int32_t> played;
  for (int32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A new display for each seed starts with empty records, so offers[0] and selected[1] belong
    // to this game.
    auto& display = AddParticipant("Display " + std::to_string(seed));
    FictionRandom::InitState(seed);
    system.Start("Story/Doors", 0, 0);
    app.Step(4);
    ASSERT_FALSE(display.offers.empty());
    ASSERT_EQ(display.offers[0].objects.size(), 1u);
    EXPECT_TRUE(display.offers[0].autoSelect);
    // The start node first (a system turn, told to nobody), then the neutral turn's line.
    ASSERT_EQ(display.selected.size(), 2u);
    EXPECT_EQ(display.selected[1], display.offers[0].objects[0]);
    // The index is taken now because the next Start replaces the story it refers to.
    played.insert(Index(display.selected[1]));
    Platform::Object::Destroy(&display.gameObject());
    app.Step(1);
  }
  EXPECT_EQ(played, (std::set<int32_t>{1, 2})) << "both lines were drawn";
}

}  // namespace
}  // namespace QuillmarkTest
