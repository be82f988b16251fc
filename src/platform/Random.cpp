#include "platform/Random.h"

namespace Platform {

// Seeded once with a fixed value so that a run without an explicit seed is still reproducible.
Random::State Random::s_state = {0x075BCD15u, 0x159A55E5u, 0x1F123BB5u, 0x05491333u};

void Random::InitState(int32_t seed) {
  uint32_t x = static_cast<uint32_t>(seed);
  for (auto& word : s_state) {
    word = x;
    x = 1812433253u * x + 1u;
  }
  // An all-zero state would stay zero forever.
  if ((s_state[0] | s_state[1] | s_state[2] | s_state[3]) == 0) s_state[0] = 1;
}

uint32_t Random::Next() {
  uint32_t t = s_state[0] ^ (s_state[0] << 11);
  s_state[0] = s_state[1];
  s_state[1] = s_state[2];
  s_state[2] = s_state[3];
  s_state[3] = s_state[3] ^ (s_state[3] >> 19) ^ t ^ (t >> 8);
  return s_state[3];
}

int32_t Random::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int32_t>(min + static_cast<int64_t>(Next() % span));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

float Random::Value() { return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

Random::State Random::GetState() { return s_state; }

void Random::SetState(const State& state) { s_state = state; }

}  // namespace Platform
