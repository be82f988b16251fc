#include "GameSystemFixture.h"

namespace QuillmarkTest {
namespace {

// A one-player conversation: two openings, each with two answers.
class GameSystemQueueTest : public GameSystemFixture {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(Indices(display.offers[1].objects), (std::vector<int32_t>{2, 3}));
  EXPECT_FALSE(display.offers[1].autoSelect);
  EXPECT_EQ(Index(system.story()->currentObject()), 0);
}

TEST_F(GameSystemQueueTest, AddingToTheQueueTellsParticipantsOnceTheGameRuns) {
  auto& display = AddParticipant("Display");
  system.Start("Story/Talk", 0, 0);
  const int32_t moves[] = {0};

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

INSTANTIATE_TEST_SUITE_P(Moves, GameSystemUnmatchedQueueTest,
                         ::testing::Values(UnmatchedCase{"NotOffered", 3}, UnmatchedCase{"PastTheEnd", 7},
                                           UnmatchedCase{"Negative", -2}),
                         [](const ::testing::TestParamInfo<UnmatchedCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace QuillmarkTest
