/*
 * Checks raw DEFLATE compression and decompression with zlib as an independent reader and writer.
 * Repetitive text and seeded noise go through Compress and then through both Inflate and zlib, so
 * a mistake shared by the two routines under test would still show. Other cases cover streams zlib
 * wrote at several levels, the output limit, and damaged input, where an Error is expected and its
 * message is matched by substring.
 */
#include "formats/Deflate.h"

#include <gtest/gtest.h>

#include <zlib.h>
#include "formats/ZlibInflate.h"

#include <random>

namespace Quillmark::Deflate {
namespace {

using QuillmarkTest::ZlibInflate;

// Whole copies of the line are appended until the size is reached and the tail is then cut, so
// Text(1) is just "B".
std::vector<std::uint8_t> Text(std::size_t size) {
  std::vector<std::uint8_t> bytes;
  const std::string line = "Benedict: I told you the lighthouse keeper was lying. ";
  while (bytes.size() < size) {
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  bytes.resize(size);
  return bytes;
}

// The fixed seed gives the same bytes on every run, and random bytes leave a compressor almost
// nothing to shorten.
std::vector<std::uint8_t> Noise(std::size_t size) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) {
    b = static_cast<std::uint8_t>(random());
  }
  return bytes;
}

TEST(Deflate, RoundTripsThroughOurInflateAndZlibs) {
  for (const auto& input : {std::vector<std::uint8_t>{}, Text(1), Text(100000), Noise(70000)}) {
    const auto compressed = Compress(input);
    EXPECT_EQ(Inflate(compressed), input);
    EXPECT_EQ(ZlibInflate(compressed, input.size()), input);
  }
  EXPECT_LT(Compress(Text(100000)).size(), 2000u);
}

TEST(Deflate, IsRawWithoutZlibHeader) {
  const auto compressed = Compress(Text(1000));
  // A zlib stream starts with 0x78; a raw stream starts with a block header.
  EXPECT_NE(compressed[0], 0x78);
  // inflateInit expects the zlib wrapper, so a raw stream has to fail its header check.
  z_stream z{};
  ASSERT_EQ(inflateInit(&z), Z_OK);
  std::vector<std::uint8_t> out(2000);
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_DATA_ERROR);
  inflateEnd(&z);
}

TEST(Deflate, ReadsAnyLevel) {
  const auto input = Text(5000);
  for (int level : {0, 1, 6, 9}) {
    z_stream z{};
    // Window bits of -15 ask zlib for a raw stream with a 32 KiB window. Level 0 writes stored
    // blocks, so the reader meets more than one kind of block.
    ASSERT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // With deflateBound bytes of room a single Z_FINISH call can end the stream.
    std::vector<std::uint8_t> out(deflateBound(&z, input.size()));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    EXPECT_EQ(Inflate(out), input) << "level " << level;
  }
}

TEST(Deflate, BoundedInflateRefusesABomb) {
  // 50 MiB of zeros against a limit of 1 MiB, which is the 1048576 the message has to name.
  const auto bomb = Compress(std::vector<std::uint8_t>(50u << 20, 0));
  ASSERT_LT(bomb.size(), 100000u);
  try {
    Inflate(bomb, 1u << 20);
    FAIL() << "inflated past the limit";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("more than 1048576 bytes"), std::string::npos) << e.what();
  }
  const auto exact = Text(4096);
  EXPECT_EQ(Inflate(Compress(exact), exact.size()), exact) << "exactly at the limit is allowed";
  EXPECT_THROW(Inflate(Compress(exact), exact.size() - 1), Error);
}

TEST(Deflate, RejectsCorruptTruncatedAndTrailingData) {
  const auto good = Compress(Text(10000));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    const char* message;
  };
  auto truncated = good;
  truncated.resize(good.size() / 2);
  auto trailing = good;
  trailing.push_back(0);
  // In 0xFF the lowest bit marks a final block and the next two give type 3, which DEFLATE
  // reserves.
  const Case cases[] = {
      {"empty", {}, "ends before its final block"},
      {"truncated", truncated, "ends before its final block"},
      {"trailing", trailing, "unexpected bytes after"},
      {"invalid block type", {0xFF, 0xFF, 0xFF}, "corrupt compressed data"},
  };
  for (const Case& c : cases) {
    try {
      Inflate(c.data);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace Quillmark::Deflate
