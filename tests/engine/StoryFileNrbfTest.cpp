/*
 * Builds story files as binary object graphs in memory, writes them to bytes and checks what
 * NrbfStoryCodec makes of them. Records pass through NrbfRecord and NrbfContainer into a byte
 * string, AsBytes gives the codec a view of it, and the decoded objects are compared with the
 * values put in. The good graphs cover the object classes, some effects, defaults and the infos
 * record. The bad ones form a table of inputs that must end in a StoryFileError whose text tells
 * where the fault lies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryFileSupport.h"
#include "engine/files/NrbfStoryCodec.h"
#include "engine/files/StoryFileError.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Node.h"

namespace {

using namespace StoryFileTest;
using Nrbf::Value;
using Codec = Quillmark::NrbfStoryCodec;

// Unqualified calls in this file reach this function and not StoryFileTest::Mask, because the
// nearer namespace wins over the using directive. The graph needs the mask as a record with one
// Int32 member, while the other function returns a finished PlayersMask.
Value Mask(int32_t value) { return NrbfRecord("Quillmark.PlayersMask", {{"value", value}}); }

TEST(StoryFileNrbf, DecodesEveryObjectClassWithItsMembers) {
  // Members named as an authoring tool may record them: plain fields, fields of a base class
  // ("Base+name") and auto-properties ("<name>k__BackingField").
  const Value node = NrbfRecord(
      "Quillmark.Node",
      {
          {"FictionObject+children", NrbfInts({1, 2})},
          {"FictionObject+hashedTags",
           NrbfArray({NrbfRecord("Quillmark.Tag", {{"hash", int32_t{5}}, {"inverse", true}})})},
          {"FictionObject+counters",
           NrbfArray({NrbfRecord("Quillmark.Counter",
                                 {{"hash", int32_t{7}}, {"symbol", Nrbf::Char{0x2264}}, {"value", int32_t{-3}}})})},
          {"<priority>k__BackingField", uint8_t{200}},
          {"onlyOnce", true},
          {"mask", Mask(0)},
      });
  // The null among the effects must neither stop the decoding nor leave a hole in the decoded
  // list.
  const Value line = NrbfRecord(
      "Quillmark.Punchline",
      {
          {"neutral", true},
          {"m_text", Value::String("Where are you?")},
          {"m_hasDynamicText", true},
          {"effects", NrbfArray({
                          NrbfRecord("Quillmark.Effects.ActivateTags",
                                     {{"hashedTags", NrbfInts({9})}, {"mask", Mask(2)}, {"delayed", uint8_t{2}}}),
                          nullptr,
                          NrbfRecord("Quillmark.Effects.SendEndId", {{"id", Value::String("good")}}),
                          NrbfRecord("Quillmark.Effects.UpdateBotPriority",
                                     {{"targetPunchlineId", int32_t{2}}, {"valueToAdd", uint8_t{10}}}),
                      })},
      });
  // This record has no botPriority and no mask, which lets the last two checks of the test see the
  // defaults.
  const Value custom = NrbfRecord("Quillmark.CustomPunchline", {
                                                                   {"isPlayerInput", true},
                                                                   {"m_text", Value::String("Here.")},
                                                                   {"m_buttonText", Value::String("Say it")},
                                                                   {"recipient", int8_t{2}},
                                                                   {"skin", Value::String("Bubble")},
                                                                   {"appears", false},
                                                               });

  // The byte string is a temporary that lives until the end of this statement, so the view stays
  // valid while the decoder runs.
  const auto objects = Codec::DecodeObjects(AsBytes(NrbfContainer({node, line, custom})));
  ASSERT_EQ(objects.size(), 3u);

  // A cast to a reference throws std::bad_cast when the object is of another class, so a wrong
  // class fails the test before a member is read.
  const auto& n = dynamic_cast<const Node&>(*objects[0]);
  EXPECT_EQ(n.TypeName(), "Node");
  EXPECT_EQ(Elements(n.children()), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Elements(n.hashedTags()), (std::vector<Tag>{{5, true}}));
  // The symbol U+2264 in the record is the less-than-or-equal sign, which must arrive as
  // Counter::LessOrEqual.
  EXPECT_EQ(Elements(n.counters()), (std::vector<Counter>{{7, Counter::LessOrEqual, -3}}));
  EXPECT_EQ(n.priority(), 200);
  EXPECT_TRUE(n.onlyOnce());
  EXPECT_EQ(n.mask().value(), 0);

  const auto& l = dynamic_cast<const Punchline&>(*objects[1]);
  EXPECT_EQ(l.TypeName(), "Punchline");
  EXPECT_TRUE(l.neutral);
  EXPECT_EQ(l.GetRawText(), "Where are you?");
  EXPECT_TRUE(l.hasDynamicText());
  // Four entries with one null give three effects, and those after the gap move down: SendEndId
  // goes from place 2 to 1, UpdateBotPriority from 3 to 2. ASSERT stops the test here, since the
  // lines below index the list.
  ASSERT_EQ(l.effects().size(), 3u) << "the null effect is left out";
  const auto& tags = dynamic_cast<const fx::ActivateTags&>(*l.effects()[0]);
  EXPECT_EQ(tags.hashedTags, (std::vector<int32_t>{9}));
  EXPECT_EQ(tags.mask, PlayersMask(2));
  EXPECT_EQ(tags.delayed, 2);
  EXPECT_EQ(dynamic_cast<const fx::SendEndId&>(*l.effects()[1]).id, "good");
  const auto& bot = dynamic_cast<const fx::UpdateBotPriority&>(*l.effects()[2]);
  EXPECT_EQ(bot.targetPunchlineId, 2);
  EXPECT_EQ(bot.valueToAdd, 10);

  const auto& c = dynamic_cast<const CustomPunchline&>(*objects[2]);
  EXPECT_TRUE(c.isPlayerInput());
  EXPECT_EQ(c.GetRawButtonText(), "Say it");
  EXPECT_EQ(c.recipient, 2);
  EXPECT_EQ(c.skin, "Bubble");
  EXPECT_FALSE(c.appears);
  EXPECT_EQ(c.botPriority, 128) << "a member the record lacks keeps its default";
  EXPECT_EQ(c.mask().value(), -1);
}

// The Infos record is itself the root here, with no ObjectsContainer around it.
TEST(StoryFileNrbf, DecodesInfos) {
  EXPECT_EQ(Codec::DecodeInfos(AsBytes(NrbfBytes(NrbfRecord("Quillmark.Infos", {{"players", int16_t{2}}})))).players,
            2);
}

// The error field is a part of the message to search for, so the decoder may put more text around
// it.
struct BadCase {
  const char* name;
  std::string bytes;
  const char* error;
};

TEST(StoryFileNrbf, RejectsMalformedGraphsNamingTheFault) {
  // Places in the messages count from zero. With one object in the container, 0 is the last valid
  // child index, so child 1 is refused. The null follows a good node and is therefore element 1.
  // An int32_t value is recorded as Int32, which makes the priority case a type mismatch although
  // 3 would fit a byte.
  const BadCase cases[] = {
      {"not a binary object stream", "\x01\x02", "not a valid binary object stream"},
      {"another root", NrbfBytes(NrbfRecord("Quillmark.Infos", {})), "the root object is Class Quillmark.Infos"},
      {"an unknown object class", NrbfContainer({NrbfRecord("Quillmark.Tag", {})}),
       "object 0: Tag is not a story object class"},
      {"a null object", NrbfContainer({NrbfRecord("Quillmark.Node", {}), nullptr}),
       "ObjectsContainer.objects element 1 is null, expected a class record"},
      {"a member of the wrong type", NrbfContainer({NrbfRecord("Quillmark.Node", {{"priority", int32_t{3}}})}),
       "object 0: Node.priority is Int32, expected Byte"},
      {"a child outside the objects", NrbfContainer({NrbfRecord("Quillmark.Node", {{"children", NrbfInts({1})}})}),
       "object 0: child 0 is object 1, outside the 1 objects of the file"},
      {"an unknown effect class",
       NrbfContainer(
           {NrbfRecord("Quillmark.Node", {{"effects", NrbfArray({NrbfRecord("Quillmark.Effects.Boom", {})})}})}),
       "object 0: effect 0: Boom is not an effect class"},
      {"a music mode that does not exist",
       NrbfContainer({NrbfRecord("Quillmark.Node", {{"effects", NrbfArray({NrbfRecord("Quillmark.Effects.ChangeMusic",
                                                                                      {{"mode", int32_t{5}}})})}})}),
       "object 0: effect 0: ChangeMusic.mode is 5, not a music mode (0 or 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // An exception of another type passes the handler below and fails the test at once, leaving
      // the remaining cases unrun.
      Codec::DecodeObjects(AsBytes(c.bytes));
      // Reached when the decoder accepts the graph. ADD_FAILURE does not leave the function, so
      // the next cases still run.
      ADD_FAILURE() << "decoded";
    } catch (const StoryFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
