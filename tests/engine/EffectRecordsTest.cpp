/*
 * Checks that effects keep their content when written to the binary record form and read back,
 * alone and inside a saved story. Bytes encodes an effect to its record and then to raw bytes, and
 * the round trip compares such bytes before and after. The last test carries a delayed effect
 * through a whole story save and lets it fall due in the restored story.
 */
#include <gtest/gtest.h>

#include "StoryFileSupport.h"
#include "StoryTestSupport.h"
#include "engine/effects/Catalogue.h"
#include "engine/effects/EffectRecords.h"
#include "engine/story/StoryNrbf.h"
#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"

namespace QuillmarkTest {
namespace {

namespace fx = Quillmark::Effects;

// Two effects can be compared through this without knowing their fields.
std::vector<uint8_t> Bytes(const fx::Effect& effect) { return Nrbf::Write(fx::EncodeEffectRecord(effect)); }

TEST(EffectRecords, EveryEffectSurvivesTheSavedForm) {
  // The two effects built by hand join the shared list and go through the same round trip. Their
  // fields get explicit values, so a lost field would change the bytes.
  auto effects = StoryFileTest::EveryProtobufEffect();
  auto bot = std::make_shared<fx::UpdateBotPriority>();
  bot->targetPunchlineId = 4;
  bot->valueToAdd = 9;
  auto end = std::make_shared<fx::SendEndId>();
  end->id = "bad ending";
  effects.push_back(bot);
  effects.push_back(end);
  for (const auto& effect : effects) {
    SCOPED_TRACE(std::string(effect->TypeName()));
    const std::vector<uint8_t> written = Bytes(*effect);
    // Decoding starts from the written bytes, not from the value in memory, so the writer and
    // reader are both part of the trip.
    const auto restored = fx::DecodeEffectRecord(Nrbf::Read(written));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->TypeName(), effect->TypeName());
    EXPECT_EQ(restored->delayed, effect->delayed);
    EXPECT_EQ(Bytes(*restored), written) << "every field comes back";
  }
}

// Two wrong inputs: a value that is no class object at all, and a class object whose class is
// unknown. For the second, the message has to name the class.
TEST(EffectRecords, ARecordOfAnotherClassIsAClearError) {
  EXPECT_ANY_THROW(fx::DecodeEffectRecord(Nrbf::Value::String("ActivateTags")));
  auto type = std::make_shared<const Nrbf::ClassType>(
      Nrbf::ClassType{"Quillmark.Effects.NoSuchEffect", std::string(Nrbf::kGameLibrary), {}, true, false});
  try {
    fx::DecodeEffectRecord(std::make_shared<Nrbf::ClassObject>(type, std::vector<Nrbf::Value>{}));
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("NoSuchEffect"), std::string::npos) << error.what();
  }
}

// A delayed effect waiting in the queue when the game is saved runs, after the restore, at the
// selection it was due at.
class QueuedEffectsSaveTest : public StoryFixture {};

TEST_F(QueuedEffectsSaveTest, QueueSurvivesASaveAndRunsAfterIt) {
  auto late = std::make_shared<fx::ActivateTags>();
  late->hashedTags = {H("dawn")};
  late->delayed = 2;
  // Clone gives each build of the objects its own effect, so the story never plays or binds the
  // instance kept by the test.
  source.Add("Ep/A", 1, [late] {
    return Objects(MakeLine("a").Start().Player().Children({1}).Effects({late->Clone()}),
                   MakeLine("b").Player().Children({2}), MakeLine("c").Player().Children({3}), MakeLine("d").Player());
  });
  auto story = Make("Ep/A");
  story->Select(Next(*story).result->at(0));  // queued with two selections to go
  story->Select(Next(*story).result->at(0));  // one to go

  // Goes through real bytes, after which the first story is destroyed; the restored one can only
  // rely on what was saved.
  const Nrbf::Value saved = Nrbf::Read(Nrbf::Write(StoryNrbf::FromStoryRecord(story->Save())));
  story.reset();
  Story restored(StoryNrbf::ToStoryRecord(saved), source);
  ASSERT_EQ(restored.queue().infos().size(), 1u);
  EXPECT_EQ(restored.queue().infos()[0].turnsLeft, 1);
  EXPECT_FALSE(restored.tags().ContainsTag({H("dawn"), false}, 0));

  // Selecting "a" queues the effect with 2, "b" lowers it to 1, and this selection of "c" brings
  // it to 0 and plays it.
  restored.Select(Next(restored).result->at(0));
  EXPECT_TRUE(restored.tags().ContainsTag({H("dawn"), false}, 0)) << "due at the second selection after queuing";
  EXPECT_TRUE(restored.queue().infos().empty());
}

}  // namespace
}  // namespace QuillmarkTest
