/*
 * Checks how queued moves are replayed in place of the player's choice. A turn looks for the next
 * queued move among the objects on offer: on a match it offers that object alone with autoSelect,
 * otherwise the player chooses among them all. The game counts as loading while the queue holds
 * moves, and known participants hear of it through StartLoading and StopLoading. An ordinary
 * unmatched move stays queued, while an unmatched restart selection is dropped at this device's
 * first turn.
 */
#include "GameSystemFixture.h"

namespace QuillmarkTest {
namespace {

// A one-player conversation: two openings, each with two answers.
class GameSystemQueueTest : public GameSystemFixture {
 protected:
  void SetUp() override {
    // Indices follow the order of the list: 0 Hi, 1 Hey, 2 How are you?, 3 Nice day. The first
    // turn offers 0 and 1, the second 2 and 3, and after that nothing follows.
    source.Add("Story/Talk", 1, [] {
      return Objects(MakeLine("Hi").Start().Player().Children({2, 3}),
                     MakeLine("Hey").Start().Player().Children({2, 3}), MakeLine("How are you?").Player(),
                     MakeLine("Nice day").Player());
    });
  }
};

TEST_F(GameSystemQueueTest, LoadingTurnsReplayTheQueuedMovesThenThePlayerChooses) {
  auto& display = AddParticipant("Display");
  const int32_t moves[] = {1, 3};
  system.AddToQueue(moves);
  EXPECT_TRUE(system.loading());
  EXPECT_EQ(system.queue(), 2u);
  // No participant is known before the game starts.
  EXPECT_TRUE(display.events.empty());

  // The first turn plays move 1 and the second move 3, which has no children, so the game ends.
  // StartLoading is missing from the events below because the queue was filled before Display was
  // found.
  system.Start("Story/Talk", 0, 0);
  app.Step(3);

  ASSERT_EQ(display.offers.size(), 2u);
  EXPECT_EQ(Indices(display.offers[0].objects), std::vector<int32_t>{1});
  EXPECT_TRUE(display.offers[0].autoSelect);
  EXPECT_EQ(Indices(display.offers[1].objects), std::vector<int32_t>{3});
  EXPECT_TRUE(display.offers[1].autoSelect);
  EXPECT_EQ(Index(system.story()->currentObject()), 3);
  EXPECT_FALSE(system.loading());
  EXPECT_EQ(system.queue(), 0u);
  // Loading stops with the selection that empties the queue, before the next turn.
  EXPECT_EQ(display.events,
            (std::vector<std::string>{"MoveNext", "Select", "MoveNext", "Select", "StopLoading", "DeadEnd"}));
}

TEST_F(GameSystemQueueTest, AfterTheQueuedMovesThePlayerChooses) {
  auto& display = AddParticipant("Display");
  const int32_t moves[] = {0};
  system.AddToQueue(moves);

  system.Start("Story/Talk", 0, 0);
  app.Step(3);

  ASSERT_EQ(display.offers.size(), 2u);
  // The single queued move covered the first turn, so this one is an ordinary turn with both
  // answers.
  EXPECT_EQ(Indices(display.offers[1].objects), (std::vector<int32_t>{2, 3}));
  EXPECT_FALSE(display.offers[1].autoSelect);
  EXPECT_EQ(Index(system.story()->currentObject()), 0);
}

TEST_F(GameSystemQueueTest, AddingToTheQueueTellsParticipantsOnceTheGameRuns) {
  auto& display = AddParticipant("Display");
  system.Start("Story/Talk", 0, 0);
  const int32_t moves[] = {0};

  // The move is announced but the open turn is not offered again by this call alone: the events
  // hold no second MoveNext.
  system.AddToQueue(moves);

  EXPECT_EQ(display.events, (std::vector<std::string>{"MoveNext", "StartLoading"}));
}

struct UnmatchedCase {
  const char* name;
  int32_t queued;
};

class GameSystemUnmatchedQueueTest : public GameSystemQueueTest, public ::testing::WithParamInterface<UnmatchedCase> {};

TEST_P(GameSystemUnmatchedQueueTest, AMoveThatIsNotOfferedStaysQueuedAndThePlayerChooses) {
  auto& display = AddParticipant("Display");
  const int32_t moves[] = {GetParam().queued};
  system.AddToQueue(moves);

  system.Start("Story/Talk", 0, 0);
  app.Step(2);

  ASSERT_EQ(display.offers.size(), 1u);
  EXPECT_EQ(Indices(display.offers[0].objects), (std::vector<int32_t>{0, 1}));
  EXPECT_FALSE(display.offers[0].autoSelect);
  EXPECT_EQ(system.queue(), 1u);
  EXPECT_TRUE(system.loading());
}

// 3 is a real object but only a child of the openings, 7 lies beyond the four objects and -2
// before the first. All three have to be treated as not offered.
INSTANTIATE_TEST_SUITE_P(Moves, GameSystemUnmatchedQueueTest,
                         ::testing::Values(UnmatchedCase{"NotOffered", 3}, UnmatchedCase{"PastTheEnd", 7},
                                           UnmatchedCase{"Negative", -2}),
                         [](const ::testing::TestParamInfo<UnmatchedCase>& param) {
                           return std::string(param.param.name);
                         });

// A restarted game's selection belongs to the first turn of this device: unlike the partner's
// moves, it is dropped when that turn does not offer it, so the loading state ends and the game
// is saved from there on.
TEST_P(GameSystemUnmatchedQueueTest, ARestartSelectionThatIsNotOfferedIsDroppedAndLoadingEnds) {
  auto& display = AddParticipant("Display");
  Platform::LogCapture log;
  system.QueueRestartSelection(GetParam().queued);

  system.Start("Story/Talk", 0, 0);
  app.Step(2);

  ASSERT_EQ(display.offers.size(), 1u);
  EXPECT_EQ(Indices(display.offers[0].objects), (std::vector<int32_t>{0, 1}));
  EXPECT_FALSE(display.offers[0].autoSelect);
  EXPECT_EQ(system.queue(), 0u);
  EXPECT_FALSE(system.loading());
  // StopLoading comes before MoveNext: the selection is dropped first, so participants receive the
  // offer as an ordinary turn outside the loading state.
  EXPECT_EQ(display.events, (std::vector<std::string>{"StopLoading", "MoveNext"}));
  EXPECT_TRUE(log.Contains("is not offered at the first turn", Platform::LogLevel::Warning));
}

TEST_F(GameSystemQueueTest, ARestartSelectionThatIsOfferedIsReplayed) {
  auto& display = AddParticipant("Display");
  system.QueueRestartSelection(1);

  system.Start("Story/Talk", 0, 0);
  app.Step(3);

  ASSERT_EQ(display.offers.size(), 2u);
  EXPECT_EQ(Indices(display.offers[0].objects), std::vector<int32_t>{1});
  EXPECT_TRUE(display.offers[0].autoSelect);
  EXPECT_FALSE(display.offers[1].autoSelect);
  EXPECT_FALSE(system.loading());
}

// The partner plays first: the restart's selection waits through the partner's turn.
TEST_F(GameSystemQueueTest, ARestartSelectionWaitsThroughThePartnersTurn) {
  // Partner belongs to player 1, the two answers to the local player 0. Object 0 is played
  // automatically while selection 2 stays queued; the next turn can offer 1 and 2, finds 2 and
  // plays it.
  source.Add("Story/Partner", 2, [] {
    return Objects(MakeLine("Partner").Start().Player(0b10).Children({1, 2}), MakeLine("Mine").Player(0b01),
                   MakeLine("Other").Player(0b01));
  });
  auto& display = AddParticipant("Display");
  system.QueueRestartSelection(2);

  system.Start("Story/Partner", 0, 0);
  app.Step(4);

  ASSERT_GE(display.offers.size(), 2u);
  EXPECT_EQ(Indices(display.offers[1].objects), std::vector<int32_t>{2});
  EXPECT_TRUE(display.offers[1].autoSelect);
  EXPECT_EQ(system.queue(), 0u);
}

}  // namespace
}  // namespace QuillmarkTest
