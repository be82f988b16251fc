#include <gtest/gtest.h>

#include "platform/Hash.h"

namespace {

struct HashCase {
  const char* name;
  int32_t hash;
};

// Reference values of CRC-32 (zlib polynomial) read as signed 32-bit integers.
TEST(StringToHash, MatchesCrc32OfUtf8Bytes) {
  const HashCase cases[] = {
      {"", 0},
      {"123456789", static_cast<int32_t>(0xCBF43926u)},
      {"Start", static_cast<int32_t>(0x5EB87A8Bu)},
  };
  for (const auto& c : cases) EXPECT_EQ(Platform::StringToHash(c.name), c.hash) << c.name;
}

}  // namespace
