/*
 * Checks how a story finds its next objects and what selecting one does. A test registers a file
 * as a builder function in the fixture's source, opens it with Make, then alternates Next, which
 * returns the candidates with a result type, and Select, which moves the story on. Expected lists
 * hold object indices, that is, places in the built file. The cases follow the candidates through
 * filtering, sorting, the limit and shuffling, and then cover turns between players, effects and
 * lookups by tag.
 */
#include "StoryTestSupport.h"
#include "engine/settings/FictionRandom.h"

namespace QuillmarkTest {
namespace {

using Type = MoveNextResult::Type;

class StoryTraversal : public StoryFixture {};

TEST_F(StoryTraversal, FirstMoveOffersValidStartObjects) {
  const int32_t gate = H("Gate");
  source.Add("F", 1, [&] {
    // The second value of a tag marks it as inverse. Gate is not active, so "gated" fails and
    // "inverse" passes, while b has no Start tag and is no candidate at all. That leaves objects 0
    // and 3.
    return Objects(MakeLine("a").Start(), MakeLine("b"), MakeLine("gated").Tags({{H("Start"), false}, {gate, false}}),
                   MakeLine("inverse").Tags({{H("Start"), false}, {gate, true}}));
  });
  auto story = Make("F");
  const auto result = Next(*story);
  EXPECT_EQ(Ids(result), (std::vector<int32_t>{0, 3})) << "Start itself is never required to be active";
  EXPECT_EQ(result.type, Type::NonPlayer);
}

TEST_F(StoryTraversal, ChildrenInOrderWithDuplicatesAndNoChildrenIsEmpty) {
  source.Add("F", 1, [] {
    // Child 2 is listed twice and must be offered twice. The order of the list must survive the
    // sort by priority as well.
    return Objects(MakeNode().Start().Children({2, 1, 2}), MakeLine("one"), MakeLine("two").Priority(0));
  });
  auto story = Make("F");
  story->Select(story->fictionObjects()[0].get());
  const auto children = Next(*story);
  EXPECT_EQ(Ids(children), (std::vector<int32_t>{2, 1, 2}));
  // Line "one" has no children. The story then offers nothing and does not fall back to the start
  // objects.
  story->Select(story->fictionObjects()[1].get());
  const auto none = Next(*story);
  EXPECT_TRUE(none.result->empty());
  EXPECT_EQ(none.type, Type::Empty);
}

TEST_F(StoryTraversal, ChildIndexOutsideTheFileIsSkippedWithAWarning) {
  // The file holds objects 0 and 1, so 7 lies past the end and -1 before the start, with a valid
  // child between them.
  source.Add("F", 1, [] { return Objects(MakeNode().Start().Children({7, 1, -1}), MakeLine("one")); });
  auto story = Make("F");
  story->Select(story->fictionObjects()[0].get());
  // The capture has to exist before Next runs, since the warning is logged while the children are
  // gathered.
  Platform::LogCapture log;
  EXPECT_EQ(Ids(Next(*story)), std::vector<int32_t>{1});
  EXPECT_TRUE(log.Contains("names a child 7 that it does not hold", Platform::LogLevel::Warning));
}

TEST_F(StoryTraversal, UsedAndInvalidChildrenAreFilteredOut) {
  const int32_t gold = H("gold");
  source.Add("F", 1, [&] {
    return Objects(MakeNode().Start().Children({1, 2, 3, 4}), MakeLine("once").Once(),
                   MakeLine("needs missing counter").Conditions({{gold, u'<', 3}}),
                   MakeLine("needs tag").Tags({{H("Key"), false}}), MakeLine("free"));
  });
  auto story = Make("F");
  auto* root = story->fictionObjects()[0].get();
  story->Select(root);
  EXPECT_EQ(Ids(Next(*story)), (std::vector<int32_t>{1, 4}))
      << "a condition on a counter never created fails, whatever its symbol";
  // Selecting the only-once line marks it as used. Going back to the root then asks for the same
  // children again under the new state.
  story->Select(story->fictionObjects()[1].get());
  story->Select(root);
  // With the counter at 2 the condition "less than 3" holds, so child 2 comes in. The tag added
  // next lets in child 3.
  story->AddCounter(gold, 2, false, u'n', 0, 0);
  story->AddTags({H("Key")}, PlayersMask());
  EXPECT_EQ(Ids(Next(*story)), (std::vector<int32_t>{2, 3, 4})) << "the only-once line is gone for good";
}

// The order of equal priorities is part of the rule. For {1, 1, 5} the third object changes places
// with the first, giving {3, 2, 1}, where a stable sort would give {3, 1, 2}. Equal values alone
// are not exchanged, so {2, 2, 2} keeps its order.
TEST_F(StoryTraversal, SortByPriorityIsTheExchangeSort) {
  struct Case {
    std::vector<uint8_t> priorities;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {{1, 1, 5}, {3, 2, 1}}, {{5, 1, 1}, {1, 2, 3}},     {{1, 2, 3}, {3, 2, 1}},
      {{2, 2, 2}, {1, 2, 3}}, {{0, 255, 128}, {2, 3, 1}}, {{7}, {1}},
  };
  for (const Case& c : cases) {
    source.Add("F", 1, [&] {
      IStory::ObjectList objects;
      std::vector<int32_t> children;
      // Holds place 0 for the root, whose list of children is complete after the loop. The lines
      // then get the indices 1 and up, which is why expected values start at 1.
      objects.push_back(nullptr);
      for (size_t i = 0; i < c.priorities.size(); ++i) {
        objects.push_back(MakeLine("x").Priority(c.priorities[i]).Build());
        children.push_back(static_cast<int32_t>(i + 1));
      }
      objects[0] = MakeNode().Start().Children(children).Build();
      return objects;
    });
    auto story = Make("F");
    story->Select(story->fictionObjects()[0].get());
    EXPECT_EQ(Ids(Next(*story)), c.expected) << "priorities " << ::testing::PrintToString(c.priorities);
  }
}

TEST_F(StoryTraversal, MaxPunchlinesKeepsTheFirstAfterSortingAndShufflingExchangesTwo) {
  source.Add("F", 1, [] {
    return Objects(MakeNode().Start().Children({1, 2, 3, 4, 5}), MakeLine("a").Priority(1), MakeLine("b").Priority(9),
                   MakeLine("c").Priority(3), MakeLine("d").Priority(8), MakeLine("e"));
  });
  // Two is the limit and false turns shuffling off. Priorities 9 and 8 belong to objects 2 and 4,
  // which stay while the rest are cut.
  auto sorted = Make("F", 2, false);
  sorted->Select(sorted->fictionObjects()[0].get());
  EXPECT_EQ(Ids(Next(*sorted)), (std::vector<int32_t>{2, 4}));

  // Repeated because shuffling is random. The same two objects must remain in each run, so the cut
  // has to come before the shuffle, or a low priority could get in.
  for (int run = 0; run < 20; ++run) {
    auto shuffled = Make("F", 2, true);
    shuffled->Select(shuffled->fictionObjects()[0].get());
    EXPECT_EQ(Ids(Next(*shuffled)), (std::vector<int32_t>{4, 2})) << "two candidates always change places";
  }
}

TEST_F(StoryTraversal, ShufflingLeavesTheGamesRandomStreamAlone) {
  source.Add("F", 1, [] { return Objects(MakeLine("a").Start(), MakeLine("b").Start(), MakeLine("c").Start()); });
  FictionRandom::InitState(2024);
  // Elements of a braced list are evaluated from left to right, so the two draws are stored in the
  // order they were made.
  const std::vector<int32_t> alone{FictionRandom::Range(0, 100), FictionRandom::Range(0, 100)};
  // The same seed starts the same sequence again, so a difference below can come just from the
  // stories made in between.
  FictionRandom::InitState(2024);
  std::vector<int32_t> withShuffles;
  for (int i = 0; i < 2; ++i) {
    auto story = Make("F", 0, true);
    // Three start lines are shuffled here. If that drew from FictionRandom, the number taken next
    // would no longer match the one drawn without a story.
    Next(*story);
    withShuffles.push_back(FictionRandom::Range(0, 100));
  }
  EXPECT_EQ(withShuffles, alone) << "automatic choices stay the same on both devices";
}

TEST_F(StoryTraversal, ShufflingMovesEveryElement) {
  // Priorities 4 to 1 put the children in the order 1, 2, 3, 4 before the shuffle, so place p held
  // object p + 1.
  source.Add("F", 1, [] {
    return Objects(MakeNode().Start().Children({1, 2, 3, 4}), MakeLine("a").Priority(4), MakeLine("b").Priority(3),
                   MakeLine("c").Priority(2), MakeLine("d").Priority(1));
  });
  for (int run = 0; run < 50; ++run) {
    auto story = Make("F", 0, true);
    story->Select(story->fictionObjects()[0].get());
    const auto ids = Ids(Next(*story));
    // ASSERT guards the loop below, which indexes four places.
    ASSERT_EQ(ids.size(), 4u);
    for (int32_t place = 0; place < 4; ++place) EXPECT_NE(ids[place], place + 1) << "no element keeps its place";
  }
}

TEST_F(StoryTraversal, ResultType) {
  struct Case {
    const char* name;
    std::function<IStory::ObjectList()> objects;
    Type expected;
  };
  // Mixed is expected as soon as the candidates are of different kinds. A node with player input
  // counts as Player although it is silent, and a line without a Start tag leaves no candidates,
  // hence Empty.
  const Case cases[] = {
      {"player lines", [] { return Objects(MakeLine("a").Start().Player(), MakeLine("b").Start().Player()); },
       Type::Player},
      {"system lines", [] { return Objects(MakeLine("a").Start(), MakeLine("b").Start()); }, Type::NonPlayer},
      {"silent nodes", [] { return Objects(MakeNode().Start(), MakeNode().Start()); }, Type::System},
      {"line then node", [] { return Objects(MakeLine("a").Start(), MakeNode().Start()); }, Type::Mixed},
      {"player then line", [] { return Objects(MakeLine("a").Start().Player(), MakeLine("b").Start()); }, Type::Mixed},
      {"player node", [] { return Objects(MakeNode().Start().Player()); }, Type::Player},
      {"nothing", [] { return Objects(MakeLine("a")); }, Type::Empty},
  };
  for (const Case& c : cases) {
    source.Add("F", 1, c.objects);
    auto story = Make("F");
    EXPECT_EQ(Next(*story).type, c.expected) << c.name;
  }
}

// Two players; the current object's children are player lines masked as given.
class TwoPlayers : public StoryFixture {
 protected:
  // Makes object 0 the root and gives one player line per mask, so the mask at place i belongs to
  // object i + 1. The root is selected before returning, and the next call to Next therefore deals
  // with those lines.
  std::unique_ptr<Story> WithChildMasks(std::vector<int32_t> masks, int16_t players = 2) {
    // The builder captures a copy of the masks, because the parameter ends with this call while
    // the function has been handed to the source.
    source.Add("F", players, [masks] {
      IStory::ObjectList objects;
      std::vector<int32_t> children;
      objects.push_back(nullptr);
      for (size_t i = 0; i < masks.size(); ++i) {
        objects.push_back(MakeLine("x").Player(masks[i]).Build());
        children.push_back(static_cast<int32_t>(i + 1));
      }
      objects[0] = MakeNode().Start().Children(children).Build();
      return objects;
    });
    auto story = Make("F");
    story->Select(story->fictionObjects()[0].get());
    return story;
  }
};

TEST_F(TwoPlayers, TurnPassesWhenNoCandidateConcernsThePlayer) {
  // Bit 1 stands for player 1, so none of the three lines concerns player 0, who has the turn. The
  // turn moves on and the lines are kept for player 1.
  auto story = WithChildMasks({0b10, 0b10, 0b10});
  ASSERT_EQ(story->currentPlayer(), 0);
  EXPECT_EQ(Ids(Next(*story)), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(story->currentPlayer(), 1);
}

TEST_F(TwoPlayers, TurnStaysAndOthersAreRemovedWhenOneConcernsThePlayer) {
  // The one line for player 0 is enough to hold the turn, and the two for player 1 drop out.
  auto story = WithChildMasks({0b10, 0b01, 0b10});
  EXPECT_EQ(Ids(Next(*story)), std::vector<int32_t>{2});
  EXPECT_EQ(story->currentPlayer(), 0);
}

TEST_F(TwoPlayers, NonPlayerObjectsStopThePassingAndStay) {
  source.Add("F", 2, [] {
    // The system line needs no player, so it is offered at once and the turn does not move to
    // player 1. The line for that player is dropped.
    return Objects(MakeNode().Start().Children({1, 2}), MakeLine("for player 1").Player(0b10), MakeLine("system"));
  });
  auto story = Make("F");
  story->Select(story->fictionObjects()[0].get());
  EXPECT_EQ(Ids(Next(*story)), std::vector<int32_t>{2});
  EXPECT_EQ(story->currentPlayer(), 0);
}

TEST_F(TwoPlayers, NobodyConcernedStopsAfterOneCycleAndOffersNothing) {
  // Bits 2 and 3 name players that a story for two does not have. The turn goes from 0 to 1 and
  // back to 0, where the search must stop instead of going round again.
  auto story = WithChildMasks({0b100, 0b1000}, 2);
  const auto result = Next(*story);
  EXPECT_EQ(result.type, Type::Empty);
  EXPECT_EQ(story->currentPlayer(), 0) << "a full cycle brings the turn back";

  auto three = WithChildMasks({1 << 5}, 3);
  EXPECT_EQ(Next(*three).type, Type::Empty);
  EXPECT_EQ(three->currentPlayer(), 0);
}

TEST_F(TwoPlayers, EmptyCandidatesDoNotPassTheTurn) {
  source.Add("F", 2, [] { return Objects(MakeNode().Start().Children({1}), MakeLine("used").Player(0b10).Once()); });
  auto story = Make("F");
  auto* root = story->fictionObjects()[0].get();
  // Marks the object as used directly, without moving the story to it.
  story->fictionObjects()[1]->Select();
  story->Select(root);
  EXPECT_EQ(Next(*story).type, Type::Empty);
  // The used line is filtered out before turns are considered. Its mask names player 1, so passing
  // the turn on its account would show here.
  EXPECT_EQ(story->currentPlayer(), 0);
}

TEST_F(TwoPlayers, TagsAreCheckedForTheCurrentPlayer) {
  const int32_t key = H("Key");
  source.Add("F", 2, [&] {
    return Objects(MakeNode().Start().Children({1}), MakeLine("needs key").Player().Tags({{key, false}}));
  });
  auto story = Make("F");
  story->Select(story->fictionObjects()[0].get());
  // Just player 1 gets the key. The line is open to player 0 by its mask but fails on its tag,
  // which leaves no candidate and so no reason to pass the turn.
  story->AddTags({key}, PlayersMask(0b10));
  EXPECT_EQ(Next(*story).type, Type::Empty) << "the key belongs to player 1, the turn is player 0's";
}

TEST_F(StoryTraversal, OnePlayerIgnoresMasks) {
  // With two players neither mask would concern player 0: 0b10 names player 1 and 0 names nobody.
  // With one player both lines must be offered.
  source.Add("F", 1, [] { return Objects(MakeLine("a").Start().Player(0b10), MakeLine("b").Start().Player(0)); });
  auto story = Make("F");
  EXPECT_EQ(Ids(Next(*story)), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(story->currentPlayer(), 0);
}

TEST_F(TwoPlayers, PlayerInputSelectionPassesTheTurnUnlessPrevented) {
  source.Add("F", 2, [] {
    return Objects(MakeLine("a").Start().Player().Children({1, 2}),
                   MakeLine("held").Player().Effects({std::make_shared<PreventSwitchEffect>()}), MakeLine("system"));
  });
  auto story = Make("F");
  const auto& objects = story->fictionObjects();
  // Tests may select an object that Next has not offered, which keeps the turn as the one thing
  // under study here. The turn goes to 1, stays there for the held line and the system line, and
  // returns to 0 with the last selection.
  story->Select(objects[0].get());
  EXPECT_EQ(story->currentPlayer(), 1);
  story->Select(objects[1].get());
  EXPECT_EQ(story->currentPlayer(), 1) << "PreventPlayerSwitch holds the turn";
  EXPECT_TRUE(story->switchPlayerNextTurn()) << "for exactly one selection";
  story->Select(objects[2].get());
  EXPECT_EQ(story->currentPlayer(), 1) << "system lines never pass the turn";
  story->Select(objects[0].get());
  EXPECT_EQ(story->currentPlayer(), 0);
}

TEST_F(StoryTraversal, SelectingTheCurrentObjectAgainDoesNothing) {
  std::vector<std::string> played;
  source.Add("F", 1, [&] {
    return Objects(MakeLine("a").Start().Player().Effects({std::make_shared<RecordingEffect>(&played, "a")}));
  });
  auto story = Make("F");
  auto* line = story->fictionObjects()[0].get();
  story->Select(line);
  // The effect has no delay, so a second pass through the selection would put a second "a" in the
  // list.
  story->Select(line);
  EXPECT_EQ(played, std::vector<std::string>{"a"});
}

TEST_F(StoryTraversal, SelectWithoutAnObjectIsAnError) {
  source.Add("F", 1, [] { return Objects(MakeLine("a").Start()); });
  auto story = Make("F");
  Platform::LogCapture log;
  story->Select(nullptr);
  EXPECT_TRUE(log.Contains("was given no object", Platform::LogLevel::Error));
  // The refused call leaves the story where it was, still at its start objects.
  EXPECT_EQ(Ids(Next(*story)), std::vector<int32_t>{0});
}

TEST_F(StoryTraversal, DelayedEffectsCountPlayerSelectionsAndRunBeforeTheObjectsOwn) {
  std::vector<std::string> played;
  source.Add("F", 1, [&] {
    // The delay of 2 is counted in later player selections: the silent node takes none, p1 takes
    // the first and p2 the second. "now" has no delay and runs with the selection of "start"
    // itself.
    return Objects(MakeLine("start").Start().Player().Children({1}).Effects(
                       {std::make_shared<RecordingEffect>(&played, "delayed", 2),
                        std::make_shared<RecordingEffect>(&played, "now")}),
                   MakeNode().Children({2}), MakeLine("p1").Player().Children({3}),
                   MakeLine("p2").Player().Effects({std::make_shared<RecordingEffect>(&played, "own")}));
  });
  auto story = Make("F");
  const auto& objects = story->fictionObjects();
  story->Select(objects[0].get());
  EXPECT_EQ(played, std::vector<std::string>{"now"});
  story->Select(objects[1].get());
  story->Select(objects[2].get());
  // The effect is still waiting with one turn left after the node and p1.
  EXPECT_EQ(story->queue().infos().size(), 1u) << "a silent node does not count";
  story->Select(objects[3].get());
  // The queue is worked off before p2's own effects, so "delayed" comes before "own".
  EXPECT_EQ(played, (std::vector<std::string>{"now", "delayed", "own"}));
  EXPECT_TRUE(story->queue().infos().empty());
}

TEST_F(StoryTraversal, GetObjectsWithTagAndCounterValue) {
  const int32_t chapter = H("Chapter");
  source.Add("F", 1, [&] {
    return Objects(MakeLine("a").Tags({{chapter, false}}), MakeLine("b").Tags({{chapter, false}, {H("X"), false}}),
                   MakeLine("c").Tags({{chapter, false}}).Conditions({{H("n"), u'=', 0}}), MakeLine("d"));
  });
  auto story = Make("F");
  std::vector<int32_t> ids;
  // The tag asked for need not be active, so a is found. Line b also needs X, which is not active,
  // and c has a condition on a counter that does not exist yet.
  for (auto* obj : story->GetObjectsWithTag(chapter)) ids.push_back(obj->GetIdx());
  EXPECT_EQ(ids, std::vector<int32_t>{0});
  // A missing counter reads as -1, which differs from a counter that exists and holds 0.
  EXPECT_EQ(story->GetCounterValue(H("n")), -1);
  story->AddCounter(H("n"), 0, false, u'n', 0, 0);
  EXPECT_EQ(story->GetCounterValue(H("n")), 0);
  // Once the counter exists with the value 0, the condition of c holds and it joins a.
  EXPECT_EQ(story->GetObjectsWithTag(chapter).size(), 2u);
}

}  // namespace
}  // namespace QuillmarkTest
