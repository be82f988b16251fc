/*
 * Feeds whole story files, written by the codec, built by hand or damaged, to the straight decoder
 * and checks it against the generated messages. ThroughMessages makes the reference result, and
 * ExpectSameAsMessages compares the two as bytes written again. A declined file passes that
 * comparison, so a test that needs acceptance has to check the returned bool. The first test
 * requires acceptance, the table test fixes the answer for each wire form, and the damage test
 * only demands that accepted bytes agree.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "StoryFileSupport.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/files/StoryFileError.h"
#include "engine/files/StoryWireDecoder.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Node.h"
#include "formats/proto/story.pb.h"

// The straight decoding of story files must make exactly the objects the generated messages make
// of the same bytes, or decline them (the codec then takes the messages' way). Both are compared
// by writing their objects out again.

namespace StoryFileTest {
namespace {

using Codec = Quillmark::ProtobufStoryCodec;
using Quillmark::StoryWireDecoder;

// What the generated messages make of the bytes: the objects written again, or the fault.
std::string ThroughMessages(const std::string& bytes) {
  qm::story::FictionObjectsContainer message;
  // A parse failure has no exception text of its own, so it gets this fixed string. The table test
  // looks for the same string; change both together.
  if (!message.ParseFromString(bytes)) return "fault: the bytes do not parse";
  try {
    // Bytes that parse can still be refused while objects are made of them; that error's text then
    // becomes the result.
    return Codec::EncodeObjects(Codec::FromMessage(message));
  } catch (const StoryFileError& e) {
    return std::string("fault: ") + e.what();
  }
}

// Returns whether the bytes were decoded straight (rather than declined).
bool ExpectSameAsMessages(const std::string& bytes, const std::string& what) {
  const auto straight = StoryWireDecoder::Decode(AsBytes(bytes));
  if (!straight) return false;
  // If the straight decoder accepts bytes that the messages refuse, the right side is a "fault: "
  // text and the comparison fails as well.
  EXPECT_EQ(Codec::EncodeObjects(*straight), ThroughMessages(bytes)) << what;
  return true;
}

// Three objects, one of each class, with zero, empty, negative and repeated values among their
// fields. Their children use the indices 0 to 2, so removing an object would leave a child outside
// the file, which the straight decoder declines.
IStory::ObjectList RichObjects() {
  IStory::ObjectList objects;
  auto node = std::make_unique<Node>();
  node->SetChildren({1, 2, 1});
  node->SetHashedTags({{5, false}, {-6, true}});
  node->SetCounters({{7, Counter::LessOrEqual, -3}, {8, 0, 0}});
  // 255 is the highest priority decoded straight; the table test shows 256 being declined.
  node->SetPriority(255);
  node->SetOnlyOnce(true);
  node->mask().SetValue(0);
  objects.push_back(std::move(node));

  auto line = std::make_unique<Punchline>();
  line->neutral = true;
  line->SetText("Où es-tu ? {name:0}");
  line->SetHasDynamicText(true);
  line->SetButtonText("Ask");
  line->SetEffects(EveryProtobufEffect());
  line->SetChildren({2});
  objects.push_back(std::move(line));

  auto custom = std::make_unique<CustomPunchline>();
  custom->SetIsPlayerInput(true);
  custom->SetText("Here.");
  custom->SetButtonText("");
  custom->recipient = -3;
  custom->skin = "Bubble";
  custom->appears = false;
  custom->botPriority = 0;
  custom->mask().SetValue(-7);
  custom->SetChildren({0});
  objects.push_back(std::move(custom));
  return objects;
}

TEST(StoryWireDecoder, DecodesWhatTheCodecWritesAsTheMessagesDo) {
  const std::string bytes = Codec::EncodeObjects(RichObjects());
  EXPECT_TRUE(ExpectSameAsMessages(bytes, "the rich file")) << "a file as written is decoded straight";
  // No bytes at all are a valid message without objects, so even this must be accepted, not
  // declined.
  EXPECT_TRUE(ExpectSameAsMessages("", "an empty file"));
}

// One complete file, with the name that failure messages show for it.
struct FormCase {
  const char* name;
  std::string bytes;
  bool straight;  // decoded straight, not declined
};

TEST(StoryWireDecoder, FieldFormsAreReadAsTheMessagesReadThemOrDeclined) {
  // The row with a class written twice puts this in the first copy and field 1 in the second; the
  // merged object must hold all three fields.
  const std::string line = Delimited(2, "Hello") + VarintField(3, 1);
  // Keys written out by hand are the field number shifted left by 3, plus the wire type: (41 << 3)
  // | 1 is 329, field 41 with eight raw bytes, and type 5 takes four. The float's bytes 00 00 00
  // 3f are little-endian 0x3f000000, which is 0.5. The six-byte key still carries the value 8, but
  // a 32-bit key needs at most five bytes. The length row promises 10 bytes and supplies 3.
  const FormCase cases[] = {
      {"own fields before the class", File({VarintField(5, 1) + Packed(1, {0}) + Delimited(100, "")}), true},
      {"children unpacked and packed, mixed",
       File({NodeObject(VarintField(1, 0) + Packed(1, {1, 0}) + VarintField(1, 1)), NodeObject()}), true},
      {"a class written twice merges",
       File({Delimited(100, Delimited(100, line)) + Delimited(100, Delimited(100, VarintField(1, 1)))}), true},
      {"a text written twice keeps the last", File({PunchlineObject(Delimited(2, "first") + Delimited(2, "second"))}),
       true},
      {"negative values in ten bytes",
       File({CustomObject(VarintField(1, -5), "", VarintField(1, 0) + Delimited(3, VarintField(3, -9)))}), true},
      {"unknown fields of every plain wire type",
       File({NodeObject(VarintField(40, 7) + Varint((41 << 3) | 1) + std::string(8, 'x') + Varint((42 << 3) | 5) +
                        std::string(4, 'y') + Delimited(43, "zz"))}) +
           VarintField(9, 3),
       true},
      {"an empty object (no class)", File({""}), false},
      {"a child outside the file", File({NodeObject(Packed(1, {1}))}), false},
      {"a negative child", File({NodeObject(Packed(1, {-1}))}), false},
      {"a priority above 255", File({NodeObject(VarintField(6, 256))}), false},
      {"a counter symbol above 65535", File({NodeObject(Delimited(3, VarintField(2, 65536)))}), false},
      {"a recipient below -128", File({CustomObject(VarintField(1, -129))}), false},
      {"a text as a varint (a known number in another wire type)", File({PunchlineObject(VarintField(2, 1))}), false},
      {"a group", File({NodeObject(Varint((50 << 3) | 3) + VarintField(1, 1) + Varint((50 << 3) | 4))}), false},
      {"a tag of field 0", File({NodeObject()}) + VarintField(0, 1), false},
      {"a key in six bytes", File({NodeObject()}) + std::string("\x88\x80\x80\x80\x80\x00", 6) + Varint(1), false},
      {"a length beyond the end", Varint((1 << 3) | 2) + Varint(10) + "abc", false},
      {"an effect's subtype written twice merges",
       File({NodeObject(
           Delimited(4, Delimited(109, VarintField(1, 4)) + Delimited(109, Delimited(2, VarintField(1, 2)))))}),
       true},
      {"a later subtype replaces an earlier one",
       File({NodeObject(Delimited(4, Delimited(109, VarintField(1, 4)) + Delimited(126, Delimited(1, "rain"))))}),
       true},
      {"an enum value the schema does not know leaves the earlier one",
       File({NodeObject(Delimited(4, Delimited(126, VarintField(2, 1) + VarintField(2, 7))))}), true},
      {"a float and a packed list",
       File({NodeObject(
           Delimited(4, Delimited(111, Packed(1, {3, -4}) + Varint((2 << 3) | 5) + std::string("\x00\x00\x00\x3f", 4)) +
                            VarintField(1, 2)))}),
       true},
      {"a replaced subtype that does not parse",
       File({NodeObject(Delimited(4, Delimited(109, Varint((1 << 3) | 2) + Varint(9)) + Delimited(126, "")))}), false},
      {"a replaced subtype with a field in another wire type",
       File({NodeObject(Delimited(4, Delimited(126, VarintField(1, 3)) + Delimited(109, "")))}), false},
      {"an effect delayed 256 turns", File({NodeObject(Delimited(4, Delimited(109, "") + VarintField(1, 256)))}),
       false},
      {"an effect field in another wire type", File({NodeObject(Delimited(4, Delimited(126, VarintField(1, 3))))}),
       false},
      {"an effect without class", File({NodeObject(Delimited(4, VarintField(1, 2)))}), false},
      {"an effect that does not parse", File({NodeObject(Delimited(4, Varint((100 << 3) | 2) + Varint(5)))}), false},
  };
  for (const FormCase& c : cases) {
    const bool straight = ExpectSameAsMessages(c.bytes, c.name);
    // Checked in both directions: accepting a form marked as declined fails just as declining one
    // marked as straight.
    EXPECT_EQ(straight, c.straight) << c.name;
    // Whichever way, the codec answers as the messages do.
    const std::string expected = ThroughMessages(c.bytes);
    try {
      // The codec's own entry point must give the reference result whether or not the straight
      // decoder took the file. If the reference is a fault and nothing is thrown, this comparison
      // fails.
      EXPECT_EQ(Codec::EncodeObjects(Codec::DecodeObjects(AsBytes(c.bytes))), expected) << c.name;
    } catch (const StoryFileError& e) {
      const std::string fault = e.what();
      if (expected == "fault: the bytes do not parse") {
        // The messages only report that parsing failed, so just the start of the codec's text is
        // checked; rfind from position 0 finds a match at the beginning or not at all.
        EXPECT_EQ(fault.rfind("not a valid story file", 0), 0u) << c.name << ": " << fault;
      } else {
        // Here the bytes parsed and making the objects failed, so both ways must report the same
        // words.
        EXPECT_EQ("fault: " + fault, expected) << c.name;
      }
    }
  }
}

// Damaged files, byte by byte: whatever the straight decoding accepts, the messages make the same.
TEST(StoryWireDecoder, DamagedFilesAreDecodedAsTheMessagesDecodeThemOrDeclined) {
  const std::string bytes = Codec::EncodeObjects(RichObjects());
  // Takes each proper prefix, from no bytes to all but the last. The returned bool is ignored here
  // and below, since damaged bytes may rightly be declined.
  for (size_t size = 0; size < bytes.size(); ++size) ExpectSameAsMessages(bytes.substr(0, size), "truncated");
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(11);
  // In a varint 0x7f is the largest single-byte value, while 0x80 and 0xff announce a further
  // byte, so they can change where the following fields begin.
  const char replacements[] = {'\x00', '\x01', '\x02', '\x03', '\x04', '\x05', '\x7f', '\x80', '\xff'};
  for (size_t at = 0; at < bytes.size(); ++at)
    for (const char replacement : replacements) {
      std::string damaged = bytes;
      damaged[at] = replacement;
      ExpectSameAsMessages(damaged, "byte " + std::to_string(at) + " replaced");
    }
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = bytes;
    const size_t at = random() % damaged.size();
    // Inserts one to three copies of a single byte before an existing one, which moves the rest
    // without adjusting the lengths written around it.
    damaged.insert(at, 1 + random() % 3, static_cast<char>(random()));
    ExpectSameAsMessages(damaged, "bytes inserted at " + std::to_string(at));
  }
}

}  // namespace
}  // namespace StoryFileTest
