/*
 * Writes story objects with the NRBF codec, reads them back and checks that nothing was lost. The
 * first test compares whole object lists by encoding both sides with the Protobuf codec and
 * comparing the bytes. The second covers two effects that the shared Protobuf list lacks, so it
 * checks their fields directly.
 */
#include <gtest/gtest.h>

#include "StoryFileSupport.h"
#include "engine/effects/Catalogue.h"
#include "engine/files/NrbfStoryCodec.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Node.h"

namespace {

using namespace Quillmark;
namespace fx = Quillmark::Effects;

// Objects of each class with their fields away from the defaults, every effect on the first.
IStory::ObjectList Sample() {
  IStory::ObjectList objects;
  auto custom = std::make_unique<CustomPunchline>();
  // Child 1 appears twice to show that order and duplicates survive. The indexes refer to the line
  // and the node appended below, so both must stay in the list.
  custom->SetChildren({1, 2, 1});
  custom->SetHashedTags({{7, false}, {-9, true}});
  custom->SetCounters({{11, Counter::GreaterOrEqual, -3}, {12, Counter::Less, 4}});
  custom->SetIsPlayerInput(true);
  custom->SetPriority(200);
  custom->SetOnlyOnce(true);
  custom->mask().SetValue(0b10);
  // The accented letters take more than one byte in UTF-8, so a length counted in characters would
  // show up as damaged text.
  custom->SetText("Où es-tu ?");
  custom->SetButtonText("Où ?");
  custom->SetHasDynamicText(true);
  custom->neutral = true;
  custom->recipient = 2;
  custom->skin = "Bubble";
  custom->appears = false;
  custom->botPriority = 3;
  custom->SetEffects(StoryFileTest::EveryProtobufEffect());
  objects.push_back(std::move(custom));
  // Only the text is set here, which puts the default values of the other fields through the round
  // trip too.
  auto line = std::make_unique<Punchline>();
  line->SetText("plain");
  objects.push_back(std::move(line));
  auto node = std::make_unique<Node>();
  // Zero has to stay distinct from the default mask, -1.
  node->mask().SetValue(0);
  objects.push_back(std::move(node));
  return objects;
}

TEST(StoryFileNrbfWrite, WrittenFilesReadBackToTheSameObjects) {
  const IStory::ObjectList objects = Sample();
  const auto bytes = NrbfStoryCodec::EncodeObjects(objects);
  const IStory::ObjectList read = NrbfStoryCodec::DecodeObjects(bytes);
  // Both modes describe the same objects: their Protobuf forms are the same bytes.
  EXPECT_EQ(ProtobufStoryCodec::EncodeObjects(read), ProtobufStoryCodec::EncodeObjects(objects));
  // Writing the read objects again must give identical bytes, which also catches a difference that
  // the Protobuf form would not show.
  EXPECT_EQ(NrbfStoryCodec::EncodeObjects(read), bytes);

  Infos infos;
  infos.players = 2;
  EXPECT_EQ(NrbfStoryCodec::DecodeInfos(NrbfStoryCodec::EncodeInfos(infos)).players, 2);
}

TEST(StoryFileNrbfWrite, EffectsOnlyThisModeHoldsSurvive) {
  IStory::ObjectList objects;
  auto node = std::make_unique<Node>();
  auto bot = std::make_shared<fx::UpdateBotPriority>();
  bot->targetPunchlineId = 0;
  bot->valueToAdd = 40;
  auto end = std::make_shared<fx::SendEndId>();
  end->id = "escape";
  node->SetEffects({bot, end});
  objects.push_back(std::move(node));
  const IStory::ObjectList read = NrbfStoryCodec::DecodeObjects(NrbfStoryCodec::EncodeObjects(objects));
  // Both effects must be present before they are indexed below.
  ASSERT_EQ(read.at(0)->effects().size(), 2u);
  const auto* readBot = dynamic_cast<const fx::UpdateBotPriority*>(read[0]->effects()[0].get());
  const auto* readEnd = dynamic_cast<const fx::SendEndId*>(read[0]->effects()[1].get());
  // A pointer cast gives null for a wrong class, so this has to come before the pointers are used.
  ASSERT_TRUE(readBot && readEnd);
  EXPECT_EQ(readBot->valueToAdd, 40);
  EXPECT_EQ(readEnd->id, std::optional<std::string>("escape"));
}

}  // namespace
