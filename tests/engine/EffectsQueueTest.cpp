/*
 * Exercises the queue that holds delayed effects, first on its own and then through Effect::Play.
 * AddEffect stores an effect with its delay as the count, Update lowers the counts and plays what
 * has fallen due, and infos shows what still waits. The later tests cover when Play runs at once,
 * and when it can only log an error.
 */
#include "StoryTestSupport.h"
#include "engine/effects/EffectsQueue.h"

namespace QuillmarkTest {
namespace {

using Effects::EffectsQueue;

class EffectsInStory : public StoryFixture {};

// The count goes 2, 1, back to 2 on requeuing, then 1, then 0, where it plays. The fourth Update
// shows that it doesn't play again.
TEST(EffectsQueue, RequeuingRestartsTheCountAndPlaysOnce) {
  std::vector<std::string> played;
  auto effect = std::make_shared<RecordingEffect>(&played, "e", 2);
  EffectsQueue queue;
  queue.AddEffect(effect);
  queue.Update();
  queue.AddEffect(effect);
  ASSERT_EQ(queue.infos().size(), 1u);
  EXPECT_EQ(queue.infos()[0].turnsLeft, 2);
  queue.Update();
  EXPECT_TRUE(played.empty());
  queue.Update();
  queue.Update();
  EXPECT_EQ(played, std::vector<std::string>{"e"});
}

// Among effects with the same due time the order is reversed, so "second" comes before "first".
// The one with delay 2 stays, with 1 left.
TEST(EffectsQueue, EffectsDueTogetherPlayLatestQueuedFirst) {
  std::vector<std::string> played;
  EffectsQueue queue;
  queue.AddEffect(std::make_shared<RecordingEffect>(&played, "first", 1));
  queue.AddEffect(std::make_shared<RecordingEffect>(&played, "later", 2));
  queue.AddEffect(std::make_shared<RecordingEffect>(&played, "second", 1));
  queue.Update();
  EXPECT_EQ(played, (std::vector<std::string>{"second", "first"}));
  ASSERT_EQ(queue.infos().size(), 1u);
  EXPECT_EQ(queue.infos()[0].turnsLeft, 1);
}

TEST(EffectsQueue, ARestoredCountOfZeroIsDueAtOnce) {
  std::vector<std::string> played;
  // The stored count wins over the effect's own delay of 4, and a count already at zero plays on
  // the next Update.
  EffectsQueue queue({{std::make_shared<RecordingEffect>(&played, "now", 4), 0}});
  queue.Update();
  EXPECT_EQ(played, std::vector<std::string>{"now"});
}

TEST(Effect, PlayRunsAtOnceOrWaitsInTheStory) {
  std::vector<std::string> played;
  auto now = std::make_shared<RecordingEffect>(&played, "now");
  now->Play();
  auto later = std::make_shared<RecordingEffect>(&played, "later", 1);
  later->Play(true);
  EXPECT_EQ(played, (std::vector<std::string>{"now", "later"})) << "ignoreDelay runs a delayed effect";

  Platform::LogCapture log;
  // A delay without a story leaves nowhere to queue the effect, so Play logs an error and doesn't
  // throw.
  auto unbound = std::make_shared<RecordingEffect>(&played, "unbound", 1);
  unbound->Play();
  EXPECT_TRUE(log.Contains("has no story to wait in", Platform::LogLevel::Error));
}

TEST_F(EffectsInStory, AnEffectNotHeldBySharedPtrCannotWait) {
  source.Add("F", 1, [] { return Objects(MakeLine("a").Start()); });
  auto story = Make("F");
  std::vector<std::string> played;
  // The queue keeps a waiting effect through shared ownership, which an object on the stack can't
  // give. Play logs an error and the story's queue stays empty.
  RecordingEffect onStack(&played, "stack", 1);
  onStack.Initialize(story.get(), nullptr, 0);
  Platform::LogCapture log;
  onStack.Play();
  EXPECT_TRUE(log.Contains("is not held by a shared_ptr", Platform::LogLevel::Error));
  EXPECT_TRUE(story->queue().infos().empty());
}

}  // namespace
}  // namespace QuillmarkTest
