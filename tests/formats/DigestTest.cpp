/*
 * Checks SHA-1, SHA-256, hex output and random bytes. The hashes are compared with published test
 * values, so an error shared by writer and reader cannot hide.
 */
#include "formats/Digest.h"

#include <gtest/gtest.h>

namespace Quillmark::Digest {
namespace {

std::vector<std::uint8_t> Of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Digest, KnownVectors) {
  struct Case {
    std::string input;
    const char* sha1;
    const char* sha256;
  };
  // The lengths matter. The 56-byte text leaves no room for the padding and length in its 64-byte
  // block and forces a second one; the million letters run through many blocks.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    // The label is cut to 20 characters so that a failure does not print a million letters.
    EXPECT_EQ(Sha1Hex(Of(c.input)), c.sha1) << c.input.substr(0, 20);
    EXPECT_EQ(Sha256Hex(Of(c.input)), c.sha256) << c.input.substr(0, 20);
    // The text overload must agree with the byte overload.
    EXPECT_EQ(Sha256Hex(std::string_view(c.input)), c.sha256);
  }
}

TEST(Digest, HexIsLowerCaseTwoDigitsPerByte) {
  // 0x00 and 0x0F show that leading zeros are kept.
  const std::vector<std::uint8_t> bytes{0x00, 0x0F, 0xA0, 0xFF};
  EXPECT_EQ(ToHex(bytes), "000fa0ff");
}

TEST(Digest, RandomBytesHaveTheLengthAskedAndDiffer) {
  EXPECT_TRUE(RandomBytes(0).empty());
  const auto a = RandomBytes(32);
  const auto b = RandomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Two random draws of 32 bytes coincide with a chance of 1 in 2^256, so equality means the
  // source repeats itself.
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace Quillmark::Digest
