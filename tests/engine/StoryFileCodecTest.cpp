/*
 * Checks the protobuf form of story files in both directions. Objects built in memory are encoded
 * and decoded again, and payloads put together field by field with helpers such as VarintField and
 * Delimited are decoded to pin down field numbers, defaults and layout. Where comparing each field
 * would be long, both sides are encoded and their bytes compared. The last tests hold the schema,
 * the effect catalogue and the contract table of ProtobufManager to the same subtype numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StoryFileSupport.h"
#include "engine/effects/Catalogue.h"
#include "engine/files/EffectCodec.h"
#include "engine/files/ProtobufManager.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/files/StoryFileError.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Node.h"
#include "formats/proto/story.pb.h"

namespace {

using namespace StoryFileTest;
using Codec = Quillmark::ProtobufStoryCodec;

// Throws instead of asserting, because the ASSERT macros can only be used in functions returning
// void; GoogleTest reports the exception as a failure. The cast also accepts a class derived from
// T, so tests compare TypeName where the exact class matters. The reference is valid only while
// the list still owns the object.
template <class T>
const T& As(const std::unique_ptr<IFictionObject>& obj) {
  const auto* typed = dynamic_cast<const T*>(obj.get());
  if (!typed) throw std::runtime_error("object is a " + std::string(obj->TypeName()));
  return *typed;
}

// One object of each class with every field of the object and its levels away from the default.
IStory::ObjectList SampleObjects() {
  IStory::ObjectList objects;

  auto node = std::make_unique<Node>();
  // The repeated 1 shows that duplicates and order survive. Indices must stay below the number of
  // objects, three here, or decoding refuses the file.
  node->SetChildren({1, 2, 1});
  node->SetHashedTags({{5, false}, {-6, true}});
  // The second counter has symbol 0, which is not the same as a missing symbol: that one reads as
  // Counter::Equal.
  node->SetCounters({{7, Counter::LessOrEqual, -3}, {8, 0, 0}});
  node->SetPriority(255);
  node->SetOnlyOnce(true);
  node->mask().SetValue(0);
  objects.push_back(std::move(node));

  auto line = std::make_unique<Punchline>();
  line->neutral = true;
  line->SetText("Where are you?");
  line->SetHasDynamicText(true);
  line->SetButtonText("Ask");
  line->SetEffects(EveryProtobufEffect());
  objects.push_back(std::move(line));

  auto custom = std::make_unique<CustomPunchline>();
  custom->SetIsPlayerInput(true);
  custom->SetText("Here.");
  custom->SetButtonText("");
  custom->recipient = 2;
  custom->skin = "Bubble";
  custom->appears = false;
  custom->botPriority = 0;
  custom->mask().SetValue(2);
  custom->SetChildren({0});
  objects.push_back(std::move(custom));
  return objects;
}

TEST(StoryFileCodec, ReadsBackEveryFieldOfEveryObjectClass) {
  const std::string bytes = Codec::EncodeObjects(SampleObjects());
  const IStory::ObjectList objects = Codec::DecodeObjects(AsBytes(bytes));
  ASSERT_EQ(objects.size(), 3u);

  const auto& node = As<Node>(objects[0]);
  EXPECT_EQ(node.TypeName(), "Node");
  EXPECT_EQ(Elements(node.children()), (std::vector<int32_t>{1, 2, 1}));
  EXPECT_EQ(Elements(node.hashedTags()), (std::vector<Tag>{{5, false}, {-6, true}}));
  EXPECT_EQ(Elements(node.counters()), (std::vector<Counter>{{7, Counter::LessOrEqual, -3}, {8, 0, 0}}));
  EXPECT_EQ(node.priority(), 255);
  EXPECT_TRUE(node.onlyOnce());
  EXPECT_FALSE(node.isPlayerInput());
  EXPECT_EQ(node.mask().value(), 0) << "a mask of no player stays no player";

  const auto& line = As<Punchline>(objects[1]);
  EXPECT_EQ(line.TypeName(), "Punchline");
  EXPECT_TRUE(line.neutral);
  EXPECT_EQ(line.GetRawText(), "Where are you?");
  EXPECT_TRUE(line.hasDynamicText());
  EXPECT_EQ(line.GetRawButtonText(), "Ask");
  // Only the number of effects is compared here; their contents are covered by the byte comparison
  // at the end of this test.
  EXPECT_EQ(line.effects().size(), EveryProtobufEffect().size());
  EXPECT_EQ(line.mask().value(), -1);

  const auto& custom = As<CustomPunchline>(objects[2]);
  EXPECT_TRUE(custom.isPlayerInput());
  EXPECT_EQ(custom.GetRawText(), "Here.");
  EXPECT_EQ(custom.GetRawButtonText(), "") << "an empty button text is not an absent one";
  EXPECT_EQ(custom.recipient, 2) << "stored 1-based, as in the file, until Initialize";
  EXPECT_EQ(custom.skin, "Bubble");
  EXPECT_FALSE(custom.appears);
  EXPECT_EQ(custom.botPriority, 0) << "a bot priority of 0 stays 0";
  EXPECT_EQ(custom.mask().value(), 2);

  EXPECT_EQ(Codec::EncodeObjects(objects), bytes) << "decoding and encoding again changes nothing";
}

// The subtype number the contract gives an effect class; 0 when it has none.
int ContractNumber(std::string_view effectClass) {
  for (const auto& entry : ProtobufManager::Contract())
    if (entry.base == "Effect" && entry.subclass == effectClass) return entry.number;
  return 0;
}

TEST(StoryFileCodec, EveryEffectClassTravelsAtItsSubtypeNumberWithAllItsFields) {
  ProtobufManager::Init();
  for (const auto& effect : EveryProtobufEffect()) {
    SCOPED_TRACE(std::string(effect->TypeName()));
    qm::story::Effect message;
    EffectCodec::Encode(*effect, message);

    // The generated subtype_case() is the field number of the member that is set, so it compares
    // directly with the contract's number.
    EXPECT_EQ(static_cast<int>(message.subtype_case()), ContractNumber(effect->TypeName()));
    EXPECT_EQ(message.delayed(), 3u);
    // Every field of the class's message is written: the samples set each one away from zero
    // or from its default.
    const auto* field = message.GetDescriptor()->FindFieldByNumber(message.subtype_case());
    const auto& sub = message.GetReflection()->GetMessage(message, field);
    std::vector<const google::protobuf::FieldDescriptor*> present;
    // ListFields returns only fields that are present: repeated ones with at least one element and
    // singular ones that are set. A count equal to field_count() therefore means that none was
    // left out.
    sub.GetReflection()->ListFields(sub, &present);
    EXPECT_EQ(static_cast<int>(present.size()), sub.GetDescriptor()->field_count());

    const std::string bytes = message.SerializeAsString();
    qm::story::Effect parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    const auto decoded = EffectCodec::Decode(parsed);
    EXPECT_EQ(decoded->TypeName(), effect->TypeName());
    qm::story::Effect again;
    EffectCodec::Encode(*decoded, again);
    // Comparing the bytes of a second encoding stands in for comparing the two effects field by
    // field, which would need code for each class.
    EXPECT_EQ(again.SerializeAsString(), bytes);

    qm::story::Effect cloned;
    EffectCodec::Encode(*effect->Clone(), cloned);
    EXPECT_EQ(cloned.SerializeAsString(), bytes) << "a clone keeps every field";
  }
}

TEST(StoryFileCodec, RefusesToWriteEffectsWithoutSubtypeNumber) {
  auto line = std::make_unique<Node>();
  // LaunchEnding can be encoded and comes first, and a plain Node stands before this object, so
  // the error must report index 1 at both levels; a fixed 0 would not pass.
  line->SetEffects({std::make_shared<fx::LaunchEnding>(), std::make_shared<fx::UpdateBotPriority>()});
  IStory::ObjectList objects;
  objects.push_back(std::make_unique<Node>());
  objects.push_back(std::move(line));
  try {
    Codec::EncodeObjects(objects);
    FAIL() << "UpdateBotPriority was written";
  } catch (const StoryFileError& e) {
    EXPECT_STREQ(
        e.what(),
        "object 1: effect 1: UpdateBotPriority has no subtype number: it can be saved in NETBinary story files only");
  }
}

// --- Construction defaults and absent fields ------------------------------------------------

struct DefaultCase {
  const char* name;
  std::string object;  // one FictionObject payload
  // Gets the decoded object; a wrong class inside throws from the reference cast, which fails the
  // test.
  std::function<void(const IFictionObject&)> check;
};

// Throws when the object does not hold exactly one effect, so a case cannot pass by looking at the
// first of several. The reference belongs to the object's effect list.
const fx::Effect& OnlyEffect(const IFictionObject& obj) {
  if (obj.effects().size() != 1) throw std::runtime_error("expected one effect");
  return *obj.effects()[0];
}

template <class E>
const E& EffectAs(const IFictionObject& obj) {
  return dynamic_cast<const E&>(OnlyEffect(obj));
}

// Builds field 4 of an object, which is one effect. The payload goes inside the subtype field,
// while own holds fields of the effect itself and follows it: EffectField(109, VarintField(1, 42),
// VarintField(1, 2)) gives ActivateTags the tag 42 and a delay of 2.
std::string EffectField(int subtype, const std::string& payload, const std::string& own = {}) {
  return Delimited(4, Delimited(subtype, payload) + own);
}

TEST(StoryFileCodec, AbsentFieldsKeepTheConstructionDefaults) {
  // Present but of length zero: the mask exists on the wire without a value. Parsing merges a
  // repeated sub-message, so adding this after a mask of 4 leaves 4.
  const std::string emptyMask = Delimited(8, "");
  const DefaultCase cases[] = {
      {"a custom punchline without fields", CustomObject(""),
       [](const IFictionObject& obj) {
         const auto& c = dynamic_cast<const CustomPunchline&>(obj);
         EXPECT_EQ(c.botPriority, 128);
         EXPECT_TRUE(c.appears);
         EXPECT_EQ(c.recipient, 0);
         EXPECT_FALSE(c.skin.has_value());
         EXPECT_EQ(c.GetRawText(), "");
         EXPECT_FALSE(c.GetRawButtonText().has_value());
       }},
      {"a custom punchline written with botPriority 0 by a writer that omits zeros", CustomObject(VarintField(3, 1)),
       [](const IFictionObject& obj) { EXPECT_EQ(dynamic_cast<const CustomPunchline&>(obj).botPriority, 128); }},
      {"an object without mask", NodeObject(), [](const IFictionObject& obj) { EXPECT_EQ(obj.mask().value(), -1); }},
      {"an empty mask sub-message", NodeObject(emptyMask),
       [](const IFictionObject& obj) { EXPECT_EQ(obj.mask().value(), -1); }},
      {"two mask sub-messages merge", NodeObject(Delimited(8, VarintField(1, 4)) + emptyMask),
       [](const IFictionObject& obj) { EXPECT_EQ(obj.mask().value(), 4); }},
      {"a counter without symbol", NodeObject(Delimited(3, VarintField(1, 9))),
       [](const IFictionObject& obj) {
         EXPECT_EQ(Elements(obj.counters()), (std::vector<Counter>{{9, Counter::Equal, 0}}));
       }},
      {"a tag without fields", NodeObject(Delimited(2, "")),
       [](const IFictionObject& obj) {
         // A sub-message of length zero still adds an element, so the object has one tag, not
         // none.
         EXPECT_EQ(Elements(obj.hashedTags()), (std::vector<Tag>{{0, false}}));
       }},
      {"ActivateCounter without behavior", NodeObject(EffectField(108, "")),
       [](const IFictionObject& obj) { EXPECT_EQ(EffectAs<fx::ActivateCounter>(obj).behavior, u'n'); }},
      {"SetMaxPunchlines without number", NodeObject(EffectField(119, "")),
       [](const IFictionObject& obj) { EXPECT_EQ(EffectAs<fx::SetMaxPunchlines>(obj).number, 4); }},
      {"CreateCheckpoint without name", NodeObject(EffectField(128, "")),
       [](const IFictionObject& obj) { EXPECT_EQ(EffectAs<fx::CreateCheckpoint>(obj).name, "Checkpoint"); }},
      {"ActivateTags without mask", NodeObject(EffectField(109, "")),
       [](const IFictionObject& obj) {
         // A missing mask leaves the optional empty; the next case shows that an empty mask
         // sub-message fills it with -1.
         EXPECT_FALSE(EffectAs<fx::ActivateTags>(obj).mask.has_value());
         EXPECT_TRUE(EffectAs<fx::ActivateTags>(obj).hashedTags.empty());
       }},
      {"ActivateTags with an empty mask", NodeObject(EffectField(109, Delimited(2, ""))),
       [](const IFictionObject& obj) { EXPECT_EQ(EffectAs<fx::ActivateTags>(obj).mask, PlayersMask(-1)); }},
      {"CompleteAchievement mask merges into the constructed one", NodeObject(EffectField(127, Delimited(2, ""))),
       [](const IFictionObject& obj) { EXPECT_EQ(EffectAs<fx::CompleteAchievement>(obj).mask.value(), -1); }},
      {"AddNeutralMessage without text", NodeObject(EffectField(122, "")),
       [](const IFictionObject& obj) {
         const auto& e = EffectAs<fx::AddNeutralMessage>(obj);
         EXPECT_FALSE(e.text().has_value());
         EXPECT_FALSE(e.skin.has_value());
       }},
      {"ChangeMusic with a mode the schema does not know", NodeObject(EffectField(126, VarintField(2, 7))),
       [](const IFictionObject& obj) { EXPECT_EQ(EffectAs<fx::ChangeMusic>(obj).mode, fx::MusicMode::Loop); }},
      {"an effect without delayed", NodeObject(EffectField(118, "")),
       [](const IFictionObject& obj) { EXPECT_EQ(OnlyEffect(obj).delayed, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each payload becomes a file of its own with one object. The list has to stay alive during
    // the check, which works on a reference into it.
    const auto objects = Codec::DecodeObjects(AsBytes(File({c.object})));
    ASSERT_EQ(objects.size(), 1u);
    c.check(*objects[0]);
  }
}

// Leaving out a zero works only where the reader's default is zero as well. Bot priority, mask and
// counter symbol start at 128, -1 and Equal, so their zeros have to be on the wire.
TEST(StoryFileCodec, WritesFieldsWhoseDefaultIsNotZeroEvenAtZero) {
  auto custom = std::make_unique<CustomPunchline>();
  custom->botPriority = 0;
  custom->mask().SetValue(0);
  custom->SetCounters({{1, 0, 0}});
  IStory::ObjectList objects;
  objects.push_back(std::move(custom));

  const auto message = Codec::ToMessage(objects);
  const auto& obj = message.objs(0);
  const auto& c = obj.node().punchline().custompunchline();
  EXPECT_TRUE(c.has_botpriority());
  EXPECT_TRUE(c.has_appears());
  EXPECT_TRUE(obj.mask().has_value());
  EXPECT_TRUE(obj.counters(0).has_symbol());
  EXPECT_FALSE(c.has_recipient()) << "a zero whose default is zero is left out";
  EXPECT_FALSE(obj.has_priority());
}

// --- Wire details the contract fixes --------------------------------------------------------

TEST(StoryFileCodec, EncodesCharactersAndMasksAsTheContractSays) {
  auto node = std::make_unique<Node>();
  // Hash and value are 0 and get left out, so the counter's payload is the symbol alone: 8804, the
  // UTF-16 code unit of the less-or-equal sign.
  node->SetCounters({{0, Counter::LessOrEqual, 0}});
  IStory::ObjectList objects;
  objects.push_back(std::move(node));
  const std::string bytes = Codec::EncodeObjects(objects);

  // The mask was not set, so it is written as -1. A negative int32 is sign-extended to 64 bits,
  // which takes ten varint bytes: 1 + 1 + 1 + 10 = 13.
  const std::string mask = Delimited(8, VarintField(1, -1));
  EXPECT_EQ(mask.size(), 13u) << "tag, length, tag and a ten-byte varint";
  EXPECT_EQ(bytes, File({NodeObject(Delimited(3, VarintField(2, 8804)) + mask)}));
}

TEST(StoryFileCodec, DecodesEachEffectByItsSubtypeAndKeepsItsDelay) {
  // Field 1 appears at two levels: inside the subtype message it is a tag hash, on the effect it
  // is the delay.
  const std::string activate = EffectField(109, VarintField(1, 42), VarintField(1, 2));
  const std::string load = EffectField(117, Delimited(1, "Ep2"));
  const auto objects = Codec::DecodeObjects(AsBytes(File({NodeObject(activate + load)})));

  const auto& effects = objects.at(0)->effects();
  ASSERT_EQ(effects.size(), 2u);
  const auto& tags = dynamic_cast<const fx::ActivateTags&>(*effects[0]);
  EXPECT_EQ(tags.hashedTags, (std::vector<int32_t>{42}));
  EXPECT_EQ(tags.delayed, 2);
  const auto& file = dynamic_cast<const fx::LoadFile&>(*effects[1]);
  EXPECT_EQ(file.file, "Ep2");
  EXPECT_EQ(file.delayed, 0);
}

TEST(StoryFileCodec, HandBuiltFileWithSubtypesLastAndPackedArraysDecodesLikeTheWrittenOne) {
  // Written by another writer: own fields before the subtype fields at every level, and the
  // repeated int32 fields packed.
  const std::string custom = VarintField(4, 7) + Delimited(2, "Bubble") + VarintField(3, 0) + VarintField(1, 1);
  const std::string line = Delimited(2, "Here.") + VarintField(1, 1) + Delimited(100, custom);
  const std::string effect =
      Delimited(4, VarintField(1, 1) + Delimited(112, Packed(1, {-4, 5}) + Delimited(2, VarintField(1, 1))));
  const std::string obj = Packed(1, {1, 0}) + effect + VarintField(5, 1) + VarintField(6, 3) +
                          Delimited(8, VarintField(1, 1)) + Delimited(100, Delimited(100, line));
  // The second object is a plain Node, an empty message at field 100. It has to be there because
  // the first object has a child with index 1.
  const std::string handBuilt = File({obj, Delimited(100, "")});

  auto expected = std::make_unique<CustomPunchline>();
  expected->SetChildren({1, 0});
  auto banish = std::make_shared<fx::BanishTags>();
  banish->delayed = 1;
  banish->hashedTags = {-4, 5};
  banish->mask = PlayersMask(1);
  expected->SetEffects({banish});
  expected->SetIsPlayerInput(true);
  expected->SetPriority(3);
  expected->mask().SetValue(1);
  expected->neutral = true;
  expected->SetText("Here.");
  expected->recipient = 1;
  expected->skin = "Bubble";
  expected->appears = false;
  expected->botPriority = 7;
  IStory::ObjectList objects;
  objects.push_back(std::move(expected));
  objects.push_back(std::make_unique<Node>());

  const auto decoded = Codec::DecodeObjects(AsBytes(handBuilt));
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[1]->TypeName(), "Node");
  // Encoding both lists with the same encoder removes the differences in field order and packing,
  // leaving only differences in content.
  EXPECT_EQ(Codec::EncodeObjects(decoded), Codec::EncodeObjects(objects));
}

TEST(StoryFileCodec, InfosCarryThePlayerCount) {
  EXPECT_EQ(Codec::EncodeInfos(Infos{2}), VarintField(1, 2));
  EXPECT_EQ(Codec::DecodeInfos(AsBytes(VarintField(1, 2))).players, 2);
  EXPECT_EQ(Codec::DecodeInfos(AsBytes("")).players, 0);
}

// The schema is the wire contract: each effect message of its subtype field is a class of the
// catalogue at that class's Subtype, and each class with a Subtype has its message there.
TEST(ProtobufManager, TheSchemasEffectSubtypesAreTheCatalogues) {
  ProtobufManager::Init();
  const auto& subtypes = *qm::story::Effect::descriptor()->FindOneofByName("subtype");
  int withSubtype = 0;
  // A negative Subtype marks a class without a number; the comparison adds 1 for each of the
  // others.
  Quillmark::Effects::ForEachEffectClass([&]<class E>() { withSubtype += E::Subtype >= 0; });
  // Equal counts close the gap the loop leaves: it goes through the schema's fields only, so a
  // class whose message is missing there would go unseen.
  EXPECT_EQ(subtypes.field_count(), withSubtype);
  for (int i = 0; i < subtypes.field_count(); ++i) {
    const auto* field = subtypes.field(i);
    // Field numbers are positive, so a message without a class of the same name cannot match.
    int catalogued = -2;
    Quillmark::Effects::ForEachEffectClass([&]<class E>() {
      if (E::Name == field->message_type()->name()) catalogued = E::Subtype;
    });
    EXPECT_EQ(catalogued, field->number()) << field->message_type()->name();
  }
}

TEST(ProtobufManager, ChecksTheContractOnceAndKeepsItsNumbers) {
  ProtobufManager::Init();
  ProtobufManager::Init();
  EXPECT_TRUE(ProtobufManager::initialized());

  const auto contract = ProtobufManager::Contract();
  EXPECT_EQ(std::count_if(contract.begin(), contract.end(), [](const auto& e) { return e.base == "Effect"; }), 35);
  EXPECT_EQ(ContractNumber("MapDisableItem"), 100);
  EXPECT_EQ(ContractNumber("ActivateTags"), 109);
  EXPECT_EQ(ContractNumber("LoadFile"), 117);
  EXPECT_EQ(ContractNumber("SetActiveCheckpoint"), 133);
  EXPECT_EQ(ContractNumber("SendEndId"), 134);
  // Not in the contract, which is why encoding this effect is refused.
  EXPECT_EQ(ContractNumber("UpdateBotPriority"), 0);
}

}  // namespace
