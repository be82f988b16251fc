#pragma once

#include <cstdint>

#include "formats/nrbf/Value.h"
#include "platform/Random.h"

namespace Quillmark {

// The game's reproducible random stream. It borrows the general generator for each draw and
// gives it back untouched, so its sequence depends only on its seed and its own draws.
// Saved in the game data as "RandomState". Main thread only.
class FictionRandom {
 public:
  using State = Platform::Random::State;

  static void InitState(int32_t seed);
  // min <= result < max (min when the range is empty).
  static int32_t Range(int32_t min, int32_t max);
  // A float in [0, 1].
  static float Value();

  static State state() { return s_state; }
  static void SetState(const State& value) { s_state = value; }

  // The state as saved under "RandomState": a "Quillmark.FictionRandom+State" value record with
  // the four words as Int32 members s0 to s3. Reading throws Nrbf::Error naming what is wrong.
  static Nrbf::Value StateToValue(const State& value);
  static State StateFromValue(const Nrbf::Value& value);

 private:
  static State s_state;
};

}  // namespace Quillmark
