/*
 * Fixes the wire form of chunk files, both as written and as read. The expected bytes are spelled
 * out by hand, so a changed field number or type in the generated message class breaks a test even
 * if writing and reading still agree with each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/proto/chunks.pb.h"

namespace {

using qm::chunks::MessagesContainer;

std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ChunkFile, WritesEachEntryAsAnEmbeddedMessageWithItsFieldsInOrder) {
  MessagesContainer chunk;
  auto& text = *chunk.add_messages();
  text.set_type("Message");
  text.set_content("Hi");
  text.set_skin("B1");
  chunk.add_messages()->set_type("Picture");

  // 0x0A is field 1 with a length. The first entry has 9 + 4 + 4 = 17 = 0x11 bytes, the second
  // only its type, 2 + 7 = 9.
  EXPECT_EQ(chunk.SerializeAsString(),
            Bytes({0x0A, 0x11, 0x0A, 0x07, 'M',  'e',  's',  's',  'a', 'g', 'e', 0x12, 0x02, 'H', 'i',
                   0x1A, 0x02, 'B',  '1',  0x0A, 0x09, 0x0A, 0x07, 'P', 'i', 'c', 't',  'u',  'r', 'e'}));
}

TEST(ChunkFile, ReadsFieldsInAnyOrderAndSkipsUnknownOnes) {
  // One entry with skin before type, a repeated content (the later one wins) and an unknown
  // varint field 9; then a second run of field 1 that appends after an unknown container field.
  const std::string bytes = Bytes({0x0A, 0x0E, 0x1A, 0x01, 'S',  0x0A, 0x01, 'M',  0x12, 0x01,
                                   'a',  0x12, 0x01, 'b',  0x48, 0x05, 0x10, 0x01, 0x0A, 0x00});
  MessagesContainer chunk;
  ASSERT_TRUE(chunk.ParseFromString(bytes));

  ASSERT_EQ(chunk.messages_size(), 2);
  EXPECT_EQ(chunk.messages(0).type(), "M");
  EXPECT_EQ(chunk.messages(0).content(), "b");
  EXPECT_EQ(chunk.messages(0).skin(), "S");
  // The last two bytes are an entry of length zero: it still counts as a message, with no field
  // set.
  EXPECT_FALSE(chunk.messages(1).has_type());
  EXPECT_FALSE(chunk.messages(1).has_content());
  EXPECT_FALSE(chunk.messages(1).has_skin());
}

TEST(ChunkFile, RejectsTruncatedFiles) {
  MessagesContainer chunk;
  chunk.add_messages()->set_content("Hello");
  const std::string bytes = chunk.SerializeAsString();
  // Starts at 1 because empty input is a valid container without messages. With a single entry,
  // every other cut falls inside that entry.
  for (size_t size = 1; size < bytes.size(); ++size)
    EXPECT_FALSE(MessagesContainer().ParseFromString(bytes.substr(0, size))) << size << " bytes";
}

}  // namespace
