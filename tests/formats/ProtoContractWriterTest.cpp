/*
 * Checks that ContractWriter puts the fields of a subtype before a message's own fields at every
 * level and changes nothing else. Helper functions split a serialized message into its top-level
 * fields; a payload they return can be split again, which is how the tests go down one level at a
 * time. The other tests compare size, parsed content and exact bytes, with libprotobuf as the
 * reference where no subtype is involved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/util/message_differencer.h>
#include <google/protobuf/wire_format_lite.h>

#include "formats/proto/ContractWriter.h"
#include "formats/proto/chunks.pb.h"
#include "formats/proto/story.pb.h"

namespace {

namespace pb = qm::story;

// Reads the top-level fields of a message as (number, payload of a length-delimited field).
std::vector<std::pair<int, std::string>> Fields(const std::string& bytes) {
  google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
  std::vector<std::pair<int, std::string>> fields;
  // ReadTag returns 0 at the end of the input, which ends the loop.
  while (const uint32_t tag = in.ReadTag()) {
    std::string payload;
    uint32_t length = 0;
    // The low three bits of a tag are the wire type and the rest is the field number: 802 is 100 *
    // 8 + 2, a length-delimited field 100. Fields of other wire types are skipped and listed with
    // an empty payload.
    const bool delimited = (tag & 7) == 2;
    if (delimited ? !(in.ReadVarint32(&length) && in.ReadString(&payload, static_cast<int>(length)))
                  : !google::protobuf::internal::WireFormatLite::SkipField(&in, tag))
      ADD_FAILURE() << "malformed field " << (tag >> 3);
    fields.emplace_back(static_cast<int>(tag >> 3), payload);
  }
  return fields;
}

std::vector<int> FieldOrder(const std::string& bytes) {
  std::vector<int> order;
  for (const auto& field : Fields(bytes)) order.push_back(field.first);
  return order;
}

// The payload of the first occurrence of a length-delimited field.
std::string Payload(const std::string& bytes, int number) {
  for (const auto& field : Fields(bytes))
    if (field.first == number) return field.second;
  // Reports the failure and goes on with an empty string, since a fatal assertion cannot be used
  // in a function that returns a value.
  ADD_FAILURE() << "no field " << number;
  return {};
}

// A CustomPunchline as a FictionObject with one effect: every level has its subtype and own fields.
pb::FictionObject CustomLine() {
  pb::FictionObject obj;
  obj.add_children(3);
  obj.add_hashedtags()->set_hash(-7);
  pb::Effect& effect = *obj.add_effects();
  effect.set_delayed(2);
  effect.mutable_activatetags()->add_hashedtags(11);
  effect.mutable_activatetags()->mutable_mask()->set_value(-1);
  obj.set_isplayerinput(true);
  obj.set_priority(9);
  obj.mutable_mask()->set_value(-1);
  pb::Punchline& line = *obj.mutable_node()->mutable_punchline();
  line.set_m_text("Hello");
  line.set_m_buttontext("Hi");
  line.mutable_custompunchline()->set_recipient(2);
  line.mutable_custompunchline()->set_appears(true);
  return obj;
}

TEST(ContractWriter, PutsSubtypeFieldsBeforeOwnFieldsAtEveryLevel) {
  const std::string bytes = Formats::ContractWriter().Serialize(CustomLine());

  EXPECT_EQ(FieldOrder(bytes), (std::vector<int>{100, 1, 2, 4, 5, 6, 8}));
  // Field 100 is the subtype at three levels: the object's node, the node's punchline and the
  // punchline's custompunchline.
  const std::string node = Payload(bytes, 100);
  EXPECT_EQ(FieldOrder(node), (std::vector<int>{100}));
  EXPECT_EQ(FieldOrder(Payload(node, 100)), (std::vector<int>{100, 2, 4}));
  // Effects follow the same rule with another number: the subtype is field 109 and comes before
  // the effect's own field 1.
  EXPECT_EQ(FieldOrder(Payload(bytes, 4)), (std::vector<int>{109, 1}));
  // libprotobuf alone writes the subtype last, which is why the contract has its own writer.
  EXPECT_EQ(FieldOrder(CustomLine().SerializeAsString()), (std::vector<int>{1, 2, 4, 5, 6, 8, 100}));
}

TEST(ContractWriter, OnlyReordersSoTheMessageReadsBackEqual) {
  pb::FictionObjectsContainer container;
  *container.add_objs() = CustomLine();
  // A node that is present but empty must be written too, or the parsed message would differ in
  // presence.
  container.add_objs()->mutable_node();
  const std::string bytes = Formats::ContractWriter().Serialize(container);

  // Moving fields does not change their length, so the size libprotobuf computes must still hold.
  EXPECT_EQ(bytes.size(), container.ByteSizeLong());
  pb::FictionObjectsContainer parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(parsed, container));
}

TEST(ContractWriter, KeepsUnknownFieldsAndTheirSize) {
  pb::FictionObject obj = CustomLine();
  // Field 55 is not in the schema. It takes three bytes, two for the tag 440 and one for the
  // value, and these must count in the size.
  obj.GetReflection()->MutableUnknownFields(&obj)->AddVarint(55, 1);
  const std::string bytes = Formats::ContractWriter().Serialize(obj);

  pb::FictionObject parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.GetReflection()->GetUnknownFields(parsed).field_count(), 1);
  EXPECT_EQ(bytes.size(), obj.ByteSizeLong());
}

TEST(ContractWriter, WritesNegativeInt32AsTenByteVarintAndRepeatedFieldsUnpacked) {
  pb::PlayersMask mask;
  mask.set_value(-1);
  // A negative int32 is extended to 64 bits, which takes ten varint bytes after the tag.
  EXPECT_EQ(Formats::ContractWriter().Serialize(mask), std::string("\x08\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 11));

  pb::FictionObject obj;
  obj.add_children(1);
  obj.add_children(2);
  obj.mutable_node();
  // The empty node comes first as tag A2 06 and length 0, then each child has its own tag 08. The
  // length 7 is passed because the zero byte would otherwise end the string.
  EXPECT_EQ(Formats::ContractWriter().Serialize(obj), std::string("\xA2\x06\x00\x08\x01\x08\x02", 7));
}

TEST(ContractWriter, MatchesLibprotobufForMessagesWithoutSubtypes) {
  qm::chunks::MessagesContainer chunk;
  qm::chunks::Message& message = *chunk.add_messages();
  message.set_type("Message");
  message.set_content("Hello");
  message.set_skin("Bubble1");
  chunk.add_messages()->set_type("Picture");
  // With no subtype to move, the output must equal libprotobuf's byte for byte.
  EXPECT_EQ(Formats::ContractWriter().Serialize(chunk), chunk.SerializeAsString());
}

}  // namespace
