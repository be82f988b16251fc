/*
 * Feeds damaged, truncated and random story files to the decoder. Input must either decode or end
 * in a StoryFileError, and the table test also checks that the message names what is at fault. The
 * later tests cut one well-formed sample at each length, flip its bits one at a time, and then go
 * on to random bytes and random fields. Those that flip or randomise go through FuzzStoryFile and
 * expect 0 from it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "StoryFileSupport.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/files/StoryFileError.h"
#include "engine/files/StoryFileFuzz.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Node.h"

namespace {

using namespace StoryFileTest;
using Codec = Quillmark::ProtobufStoryCodec;

// Decoding either succeeds or throws StoryFileError; anything else fails the test.
bool Decodes(const std::string& bytes) {
  try {
    Codec::DecodeObjects(AsBytes(bytes));
    return true;
  } catch (const StoryFileError&) {
    return false;
  }
}

// A file that decodes gives a text that contains none of the expected errors, so a case accepted
// by mistake fails the comparison.
std::string ErrorOf(const std::string& bytes) {
  try {
    Codec::DecodeObjects(AsBytes(bytes));
  } catch (const StoryFileError& e) {
    return e.what();
  }
  return "(decoded)";
}

struct BadCase {
  const char* name;
  std::string bytes;
  // Matched as a part of the message, so a case can leave out the byte count or the highest effect
  // number.
  const char* error;
};

TEST(StoryFileHostile, RejectsMalformedFilesNamingTheFault) {
  // Groups nested 200 deep in an unknown field (start group 50 is 0x93 0x03, its end 0x94 0x03).
  const std::string tooDeep = [] {
    std::string groups;
    // Each pass wraps the previous string in one more start and end tag, so the result is 200
    // groups deep and 4 * 200 = 800 bytes long.
    for (int i = 0; i < 200; ++i) groups = "\x93\x03" + groups + "\x94\x03";
    return File({NodeObject(groups)});
  }();
  // The first cases do not parse as protobuf; the later ones parse but break a rule the decoder
  // checks itself. Several range cases sit just past a limit: 256 for a byte, -129 for a signed
  // byte and 0x10000 for a UTF-16 unit. Child indices count from 0, so index 2 is outside a file
  // of two objects.
  const BadCase cases[] = {
      {"not protobuf at all", "\xFF\xFF\xFF",
       "not a valid story file (3 bytes that do not parse as a "
       "qm.story.FictionObjectsContainer message)"},
      {"a length beyond the end", std::string("\x0A\x05\xA2\x06", 4), "not a valid story file"},
      {"a length of 2 GiB", std::string("\x0A\xFF\xFF\xFF\xFF\x07", 6), "not a valid story file"},
      {"a packed array longer than the file", File({NodeObject(std::string("\x0A\xFF\xFF\xFF\x0F\x01", 6))}),
       "not a valid story file"},
      {"nesting deeper than the parser's limit", tooDeep, "not a valid story file"},
      {"an object without class", File({VarintField(6, 1)}), "object 0: no object class: field 100 (Node) is missing"},
      {"a child beyond the objects", File({NodeObject(), NodeObject(VarintField(1, 0) + VarintField(1, 2))}),
       "object 1: child 1 is object 2, outside the 2 objects of the file"},
      {"a negative child", File({NodeObject(Packed(1, {-1}))}),
       "object 0: child 0 is object -1, outside the 1 objects of the file"},
      {"a priority above a byte", File({NodeObject(VarintField(6, 256))}), "object 0: priority is 256, outside 0..255"},
      {"a recipient below a signed byte", File({CustomObject(VarintField(1, -129))}),
       "object 0: recipient is -129, outside -128..127"},
      {"a bot priority above a byte", File({CustomObject(VarintField(4, 1000))}),
       "object 0: botPriority is 1000, outside 0..255"},
      {"a symbol that is not a UTF-16 unit", File({NodeObject(Delimited(3, VarintField(2, 0x10000)))}),
       "object 0: counter 0: symbol is 65536, outside a UTF-16 code unit (0..65535)"},
      {"an effect without class", File({NodeObject(Delimited(4, VarintField(1, 1)))}),
       "object 0: effect 0: no effect class: none of the fields 100 to "},
      // Far beyond the numbers taken, so that a new effect class does not make it known.
      {"an effect whose class number is unknown", File({NodeObject(Delimited(4, Delimited(999, "")))}),
       "object 0: effect 0: no effect class"},
      {"a delay above a byte", File({NodeObject(Delimited(4, Delimited(118, "") + VarintField(1, 300)))}),
       "object 0: effect 0: delayed is 300, outside 0..255"},
      {"an operator that is not a UTF-16 unit",
       File({NodeObject(), NodeObject(Delimited(4, Delimited(121, VarintField(3, 70000))))}),
       "object 1: effect 0: operatorToUse is 70000, outside a UTF-16 code unit (0..65535)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(ErrorOf(c.bytes).find(c.error), std::string::npos) << ErrorOf(c.bytes);
  }
}

TEST(StoryFileHostile, RejectsOutOfRangePlayerCounts) {
  try {
    Codec::DecodeInfos(AsBytes(VarintField(1, 40000)));
    FAIL() << "decoded";
  } catch (const StoryFileError& e) {
    EXPECT_STREQ(e.what(), "players is 40000, outside -32768..32767");
  }
  // A tag for field 1 with its value cut off must raise the same exception type as a range fault.
  EXPECT_THROW(Codec::DecodeInfos(AsBytes(std::string("\x08", 1))), StoryFileError);
}

// A small file touching every level and several effect kinds.
std::string SampleFile() {
  IStory::ObjectList objects;
  auto line = std::make_unique<CustomPunchline>();
  line->SetText("Hello");
  line->SetChildren({1});
  line->SetHashedTags({{3, true}});
  line->SetCounters({{4, Counter::Greater, 1}});
  auto effects = EveryProtobufEffect();
  // Keeps the sample small, since the tests below decode it once per byte or per bit. With fewer
  // than twelve effects, resize would add null pointers.
  effects.resize(12);
  line->SetEffects(std::move(effects));
  objects.push_back(std::move(line));
  objects.push_back(std::make_unique<Node>());
  return Codec::EncodeObjects(objects);
}

TEST(StoryFileHostile, EveryTruncationIsRejectedOrDecodes) {
  const std::string bytes = SampleFile();
  ASSERT_TRUE(Decodes(bytes));
  int rejected = 0;
  for (size_t size = 0; size < bytes.size(); ++size) rejected += Decodes(bytes.substr(0, size)) ? 0 : 1;
  // A cut can fall between two complete fields and leave a valid file, so no fixed number of
  // rejections is expected.
  EXPECT_GT(rejected, 0);
}

TEST(StoryFileHostile, EverySingleBitFlipIsRejectedOrDecodes) {
  const std::string bytes = SampleFile();
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string flipped = bytes;
      flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
      EXPECT_EQ(FuzzStoryFile(reinterpret_cast<const uint8_t*>(flipped.data()), flipped.size()), 0);
    }
  }
}

TEST(StoryFileHostile, RandomBytesAndRandomFieldSoupsAreRejectedOrDecode) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random(20240601);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int size = static_cast<int>(random() % 64);
    if (round % 2 == 0) {
      for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(random()));
    } else {
      // Well-formed tags with random numbers and values: reaches the decoder's own checks.
      for (int i = 0; i < size / 4; ++i) {
        // Gives 1 to 8 in about two of three draws and 100 to 107 otherwise, which covers the
        // numbers of plain fields and the start of the subtype range.
        const int number = static_cast<int>(random() % 8 + (random() % 3 == 0 ? 100 : 1));
        bytes += random() % 2 ? VarintField(number, static_cast<int32_t>(random()))
                              : Delimited(number, NodeObject(VarintField(1, random() % 3)));
      }
      // Wrapped as one object, so the random fields are read as an object's fields and not as the
      // container's.
      bytes = File({bytes});
    }
    EXPECT_EQ(FuzzStoryFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

}  // namespace
