/*
 * Checks the objects a story is made of: their defaults, the used flag, tags, priority and the
 * texts of a line. Most tests build an object alone; those that need a file name, an index or the
 * adjustment made on loading go through a story from StoryFixture.
 */
#include "StoryTestSupport.h"

namespace QuillmarkTest {
namespace {

// A mask of -1 has every bit set, so a new object is open to all players. An index of -1 stands
// for an object outside a story.
TEST(FictionObject, Defaults) {
  const Node node;
  EXPECT_FALSE(node.used());
  EXPECT_EQ(node.priority(), 0);
  EXPECT_FALSE(node.onlyOnce());
  EXPECT_EQ(node.mask().value(), -1);
  EXPECT_FALSE(node.containsText());
  EXPECT_EQ(node.GetIdx(), -1) << "not in a story";
  EXPECT_TRUE(Punchline().containsText());
  const CustomPunchline custom;
  EXPECT_TRUE(custom.appears);
  EXPECT_EQ(custom.botPriority, 128);
  EXPECT_FALSE(custom.skin.has_value());
}

// Select sets the used flag only on an object marked as once only. The persistent data carries
// that flag, and setting it back to false makes the object unused again.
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

// An inverse entry for tag 5 doesn't count as carrying the tag, and neither does an empty list.
TEST(FictionObject, IsTagedNeedsANonInverseTag) {
  Node node;
  EXPECT_FALSE(node.IsTaged(5));
  node.SetHashedTags({{5, true}, {6, false}});
  EXPECT_FALSE(node.IsTaged(5));
  EXPECT_TRUE(node.IsTaged(6));
}

// As a signed byte 200 would read as -56 and lose to 100, so this pair tells the two comparisons
// apart.
TEST(FictionObject, PriorityIsComparedUnsigned) {
  Node high;
  high.SetPriority(200);
  Node low;
  low.SetPriority(100);
  EXPECT_TRUE(high.HasPriorityOver(low));
  EXPECT_FALSE(low.HasPriorityOver(high));
  EXPECT_FALSE(high.HasPriorityOver(high)) << "strictly greater only";
}

// Without its own button text a line shows its main text on the button. Setting one changes the
// button only; the raw text stays as it was.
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
  EXPECT_EQ(line.GetRawText(), "Hello there");
  EXPECT_EQ(line.GetRawButtonText(), std::optional<std::string>("Hi"));
}

class PunchlineInStory : public StoryFixture {};

TEST_F(PunchlineInStory, TextDataNamesTheFileAndIndex) {
  // The node in front puts the line at index 1, so the id checked below can't be a default of 0.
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

// Loading lowers the stored value by one: 0 becomes -1, 2 becomes 1 and 1 becomes 0.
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
  const auto recipient = [&](size_t i) {
    return dynamic_cast<CustomPunchline&>(*story->fictionObjects()[i]).recipient;
  };
  EXPECT_EQ(recipient(0), -1);
  EXPECT_EQ(recipient(1), 1);
  EXPECT_EQ(recipient(2), 0);
}

// Copying from a null pointer gives empty fields. The full copy must also carry additionnalData,
// which is set after construction.
TEST(PunchlineText, CopyOfNothingIsEmpty) {
  const PunchlineText empty(nullptr);
  EXPECT_TRUE(empty.text.empty());
  EXPECT_FALSE(empty.additionnalData.has_value());
  PunchlineText full("t", "f", 3, "EffectText");
  full.additionnalData = "2";
  EXPECT_EQ(PunchlineText(&full), full);
}

}  // namespace
}  // namespace QuillmarkTest
