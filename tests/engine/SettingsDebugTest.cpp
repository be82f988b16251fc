/*
 * Checks that the debug object lists stories without owning them. The fixture offers a one-line
 * story, from which the test makes two shared stories and then adds, removes and releases them.
 */
#include "StoryTestSupport.h"
#include "engine/settings/QuillmarkDebug.h"

namespace QuillmarkTest {
namespace {

class SettingsDebugTest : public StoryFixture {
 protected:
  void SetUp() override {
    source.Add("Story/Main", 1, [] { return Objects(MakeLine("Hello").Start()); });
  }
  std::shared_ptr<Story> MakeShared() { return std::shared_ptr<Story>(Make("Story/Main")); }
};

TEST_F(SettingsDebugTest, ListsEachStoryOnceWithoutKeepingItAlive) {
  QuillmarkDebug& debug = QuillmarkDebug::instance();
  EXPECT_EQ(debug.gameObject().name, "Debug");
  auto first = MakeShared();
  auto second = MakeShared();

  debug.AddStory(first);
  debug.AddStory(second);
  // A repeated add changes neither the length nor the order of the list.
  debug.AddStory(first);
  EXPECT_EQ(debug.stories(), (std::vector<std::shared_ptr<Story>>{first, second}));

  debug.RemoveStory(first.get());
  EXPECT_EQ(debug.stories(), std::vector<std::shared_ptr<Story>>{second});

  // A weak pointer does not count as an owner, so expiry after the reset shows that the list held
  // no strong reference.
  const std::weak_ptr<Story> watched = second;
  second.reset();
  EXPECT_TRUE(watched.expired());
  EXPECT_TRUE(debug.stories().empty());
}

}  // namespace
}  // namespace QuillmarkTest
