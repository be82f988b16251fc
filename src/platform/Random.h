#pragma once

#include <array>
#include <cstdint>

namespace Platform {

// The engine's general random generator: xorshift128 with a readable and settable state.
// Process-wide and main-thread only, like the rest of the game state.
class Random {
 public:
  using State = std::array<uint32_t, 4>;

  static void InitState(int32_t seed);
  // min <= result < max; min when the range is empty.
  static int32_t Range(int32_t min, int32_t max);
  // min <= result <= max.
  static float Range(float min, float max);
  // A float in [0, 1], both ends included.
  static float Value();

  static State GetState();
  static void SetState(const State& state);

 private:
  static uint32_t Next();
  static State s_state;
};

}  // namespace Platform
