/*
 * Checks which participants the game system finds when a game starts, in what order it calls them
 * and what it hands them. Participants are put into the scene first and Start then looks for them,
 * so priority, active state and online mode are set before it. The last test removes one in the
 * middle of a selection.
 */
#include "GameSystemFixture.h"

namespace QuillmarkTest {
namespace {

class GameSystemParticipantsTest : public GameSystemFixture {
 protected:
  void SetUp() override {
    source.Add("Story/Main", 1, [] { return Objects(MakeLine("Hello").Start().Player()); });
  }
};

TEST_F(GameSystemParticipantsTest, OrdersByPriorityWithTheGameLoaderFirst) {
  std::vector<std::string> found;
  const std::vector<std::pair<std::string, int32_t>> scene = {
      {"Display", 0}, {"Replay", 5}, {"Game Loader", -100}, {"Queue", 0}, {"Cutscenes", 3}};
  // The participants share one vector and append their names when found, so it records the order
  // of discovery; participants() is then compared with the same order.
  for (const auto& [name, priority] : scene) AddParticipant(name, priority).foundOrder = &found;

  system.Start("Story/Main", 0, 0);

  // The exchange sort leaves equal priorities in the order it swaps them into.
  const std::vector<std::string> expected = {"Game Loader", "Display", "Queue", "Cutscenes", "Replay"};
  EXPECT_EQ(found, expected);
  std::vector<std::string> called;
  for (auto* participant : system.participants()) called.push_back(participant->gameObject().name);
  EXPECT_EQ(called, expected);
}

TEST_F(GameSystemParticipantsTest, HandsTheGameDataToEveryParticipantFound) {
  auto& first = AddParticipant("First");
  auto& second = AddParticipant("Second", -1);
  system.ActivateOnline();

  system.Start("Story/Main", 1, 0);

  for (Participant* participant : {&first, &second}) {
    EXPECT_EQ(participant->player(), 1);
    EXPECT_TRUE(participant->online());
    EXPECT_EQ(participant->story(), system.story());
  }
}

TEST_F(GameSystemParticipantsTest, SkipsParticipantsOnInactiveObjects) {
  AddParticipant("Active");
  AddParticipant("Inactive").gameObject().SetActive(false);

  system.Start("Story/Main", 0, 0);

  ASSERT_EQ(system.participants().size(), 1u);
  EXPECT_EQ(system.participants().front()->gameObject().name, "Active");
}

TEST_F(GameSystemParticipantsTest, AParticipantDestroyedDuringASelectionNoLongerHoldsItUp) {
  auto& loader = AddParticipant("Game Loader", -100);
  // Holding keeps the loader's operation unfinished, so Hello is not yet current after one step.
  // Destroying the loader takes that operation out of the wait; the loader reference must not be
  // used afterwards.
  loader.hold = true;
  auto& display = AddParticipant("Display");
  system.Start("Story/Main", 0, 0);
  IFictionObject* hello = display.offers.at(0).objects.at(0);

  system.Select(hello);
  app.Step();
  EXPECT_EQ(system.story()->currentObject(), nullptr);
  Platform::Object::Destroy(&loader.gameObject());
  app.Step(2);

  EXPECT_EQ(system.story()->currentObject(), hello);
  EXPECT_EQ(system.participants().size(), 1u);
}

}  // namespace
}  // namespace QuillmarkTest
