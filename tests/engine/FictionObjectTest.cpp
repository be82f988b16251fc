/*
 * Checks the building blocks of a story: flags, tags, priorities, the arrays an object carries and
 * the texts of its lines. Most objects are built alone, outside any story, and asked directly
 * after a setter is called. Two tests load a small story from memory instead, because a line's
 * file and index, and the conversion of its recipient, exist only once it has been loaded.
 */
#include "StoryTestSupport.h"

#include <algorithm>

#include "engine/story/ObjectArrays.h"

namespace QuillmarkTest {
namespace {

TEST(FictionObject, Defaults) {
  const Node node;
  EXPECT_FALSE(node.used());
  EXPECT_EQ(node.priority(), 0);
  EXPECT_FALSE(node.onlyOnce());
  // As a bit mask -1 has all bits set, so a new object leaves no player out.
  EXPECT_EQ(node.mask().value(), -1);
  EXPECT_FALSE(node.containsText());
  EXPECT_EQ(node.GetIdx(), -1) << "not in a story";
  EXPECT_TRUE(Punchline().containsText());
  const CustomPunchline custom;
  EXPECT_TRUE(custom.appears);
  EXPECT_EQ(custom.botPriority, 128);
  EXPECT_FALSE(custom.skin.has_value());
}

// Selecting leaves a mark only on an object set to be used once. That mark is what the persistent
// data carries, and writing the data back can also clear it.
TEST(FictionObject, SelectMarksOnlyOnceObjectsUsed) {
  Node once;
  once.SetOnlyOnce(true);
  Node repeat;
  once.Select();
  repeat.Select();
  EXPECT_TRUE(once.used());
  EXPECT_FALSE(repeat.used());
  EXPECT_EQ(once.GetPersistentData(), PersistentData{true});
  once.SetPersistentData(PersistentData{false});
  EXPECT_FALSE(once.used());
}

// The second field of a tag marks it as inverse. Tag 5 is present but inverse and does not count;
// tag 6 does.
TEST(FictionObject, IsTagedNeedsANonInverseTag) {
  Node node;
  EXPECT_FALSE(node.IsTaged(5));
  node.SetHashedTags({{5, true}, {6, false}});
  EXPECT_FALSE(node.IsTaged(5));
  EXPECT_TRUE(node.IsTaged(6));
}

// The arrays share one block: setting one array keeps the others as they were, in any order.
TEST(FictionObject, EachArraySetKeepsTheOthers) {
  const std::vector<int32_t> children{3, 1, 2};
  const std::vector<Tag> tags{{5, true}, {6, false}};
  const std::vector<Counter> counters{{7, Counter::Less, 4}};
  // Shared pointers compare by address, so these two count as different effects despite their
  // equal names, and swapping them would be noticed.
  const IFictionObject::EffectList effects{std::make_shared<RecordingEffect>(nullptr, "unplayed"),
                                           std::make_shared<RecordingEffect>(nullptr, "unplayed")};
  // The numbers pick the setters in the loop below: 0 children, 1 tags, 2 counters, 3 effects. {3,
  // 2, 1, 0} thus sets the effects first and the children last.
  const std::vector<std::vector<int>> orders{{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const auto& order : orders) {
    Node node;
    for (int which : order) {
      if (which == 0) node.SetChildren(children);
      if (which == 1) node.SetHashedTags(tags);
      if (which == 2) node.SetCounters(counters);
      if (which == 3) node.SetEffects(effects);
    }
    EXPECT_TRUE(std::ranges::equal(node.children(), children));
    EXPECT_TRUE(std::ranges::equal(node.hashedTags(), tags));
    EXPECT_TRUE(std::ranges::equal(node.counters(), counters));
    EXPECT_TRUE(std::ranges::equal(node.effects(), effects));
    node.SetChildren({});
    EXPECT_TRUE(node.children().empty());
    EXPECT_TRUE(std::ranges::equal(node.counters(), counters)) << "emptying one array keeps the others";
  }
}

// The share count is followed step by step: 1 for the local pointer, 2 with the node, 3 with the
// arrays built from the node's effects, 4 with their copy. Leaving the inner block drops the node
// and the first arrays, back to 2, and emptying the copy leaves 1.
TEST(FictionObject, EffectsAreSharedWhileAnObjectOrACopyOfItsArraysHoldsThem) {
  auto effect = std::make_shared<RecordingEffect>(nullptr, "unplayed");
  ObjectArrays copy;
  {
    Node node;
    node.SetEffects({effect});
    node.SetChildren({1});
    EXPECT_EQ(effect.use_count(), 2) << "rebuilding the block for the children moves no extra share";
    const ObjectArrays arrays({}, {}, {}, node.effects());
    copy = arrays;
    EXPECT_EQ(effect.use_count(), 4);
    // The contents go out of the copy and back into it, so it holds the effect again when the
    // block ends.
    ObjectArrays moved(std::move(copy));
    copy = std::move(moved);
    EXPECT_EQ(effect.use_count(), 4) << "moves share nothing more";
  }
  EXPECT_EQ(effect.use_count(), 2) << "the object and its arrays' first copy let go";
  ASSERT_EQ(copy.effects().size(), 1u);
  EXPECT_EQ(copy.effects()[0], effect);
  copy = ObjectArrays();
  EXPECT_EQ(effect.use_count(), 1);
}

// 200 is chosen because it does not fit a signed byte: read that way it would be -56 and lose to
// 100.
TEST(FictionObject, PriorityIsComparedUnsigned) {
  Node high;
  high.SetPriority(200);
  Node low;
  low.SetPriority(100);
  EXPECT_TRUE(high.HasPriorityOver(low));
  EXPECT_FALSE(low.HasPriorityOver(high));
  EXPECT_FALSE(high.HasPriorityOver(high)) << "strictly greater only";
}

// A button text has three states: absent, where the line's own text is shown; empty, which is
// shown as it is; and filled. Code that tests for emptiness instead of presence would confuse the
// first two.
TEST(Punchline, ButtonTextFallsBackToTheLine) {
  Punchline line;
  line.SetText("Hello there");
  line.SetHasDynamicText(true);
  EXPECT_FALSE(line.HasCustomButtonText());
  EXPECT_EQ(line.GetButtonText(), "Hello there");
  EXPECT_EQ(line.ToString(), "Hello there");
  line.SetButtonText("Hi");
  EXPECT_TRUE(line.HasCustomButtonText());
  EXPECT_EQ(line.GetButtonText(), "Hi");
  // Setting the button text leaves the line's own text alone.
  EXPECT_EQ(line.GetRawText(), "Hello there");
  EXPECT_EQ(line.GetRawButtonText(), std::optional<std::string>("Hi"));
  line.SetButtonText("");
  EXPECT_TRUE(line.HasCustomButtonText()) << "an empty button text is not an absent one";
  EXPECT_EQ(line.GetButtonText(), "");
  line.SetButtonText(std::nullopt);
  EXPECT_FALSE(line.HasCustomButtonText());
  EXPECT_EQ(line.GetRawButtonText(), std::nullopt);
  EXPECT_EQ(line.GetButtonText(), "Hello there");
}

// GoogleTest wants one fixture class for all tests of a suite, so the tests that need a story
// cannot share the Punchline suite above.
class PunchlineInStory : public StoryFixture {};

TEST_F(PunchlineInStory, TextDataNamesTheFileAndIndex) {
  // The line is put second so that its id of 1 is told apart from a default of 0.
  source.Add("Episodes/Ep1", 1, [] { return Objects(MakeNode().Start(), MakeLine("Second line")); });
  auto story = Make("Episodes/Ep1");
  auto* line = dynamic_cast<Punchline*>(story->fictionObjects()[1].get());
  ASSERT_NE(line, nullptr);
  const PunchlineText data = line->GetTextData();
  EXPECT_EQ(data.text, "Second line");
  EXPECT_EQ(data.file, "Episodes/Ep1");
  EXPECT_EQ(data.id, 1);
  EXPECT_EQ(data.type, "Text");
  EXPECT_FALSE(data.additionnalData.has_value());
}

// Stored recipients count from 1, with 0 for none, and loading subtracts one: 0, 2, 1 become -1,
// 1, 0.
TEST_F(PunchlineInStory, RecipientBecomesZeroBasedOnLoad) {
  source.Add("R", 1, [] {
    IStory::ObjectList objects;
    for (int8_t stored : {0, 2, 1}) {
      auto custom = std::make_unique<CustomPunchline>();
      custom->recipient = stored;
      objects.push_back(std::move(custom));
    }
    return objects;
  });
  auto story = Make("R");
  // The cast to a reference throws if the object is of another type, so a wrong story fails the
  // test instead of reading a bad pointer.
  const auto recipient = [&](size_t i) {
    return dynamic_cast<CustomPunchline&>(*story->fictionObjects()[i]).recipient;
  };
  EXPECT_EQ(recipient(0), -1);
  EXPECT_EQ(recipient(1), 1);
  EXPECT_EQ(recipient(2), 0);
}

// Copying from a null pointer is allowed and gives empty fields.
TEST(PunchlineText, CopyOfNothingIsEmpty) {
  const PunchlineText empty(nullptr);
  EXPECT_TRUE(empty.text.empty());
  EXPECT_FALSE(empty.additionnalData.has_value());
  PunchlineText full("t", "f", 3, "EffectText");
  // Filled in before the copy so that the comparison covers the optional field too.
  full.additionnalData = "2";
  EXPECT_EQ(PunchlineText(&full), full);
}

}  // namespace
}  // namespace QuillmarkTest
