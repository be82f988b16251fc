/*
 * Checks that the story's random generator can be repeated from a seed and is separate from the
 * general one in Platform::Random. Both keep shared state, so each test seeds what it uses before
 * drawing.
 */
#include <vector>

#include "engine/settings/FictionRandom.h"
#include "gtest/gtest.h"
#include "platform/Random.h"

using Quillmark::FictionRandom;

namespace {

// Draws values from 0 to 9; the upper bound is left out.
std::vector<int32_t> Draws(int count) {
  std::vector<int32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(FictionRandom::Range(0, 10));
  return draws;
}

}  // namespace

TEST(FictionRandom, SameSeedSameDrawsWhateverOtherDrawsHappenBetween) {
  FictionRandom::InitState(1234);
  const auto alone = Draws(8);

  // The general generator is seeded and drawn from between the story draws; if they shared state,
  // the two sequences would part.
  Platform::Random::InitState(99);
  FictionRandom::InitState(1234);
  std::vector<int32_t> interleaved;
  for (int i = 0; i < 8; ++i) {
    Platform::Random::Range(0, 1000);
    Platform::Random::Value();
    interleaved.push_back(FictionRandom::Range(0, 10));
  }
  EXPECT_EQ(interleaved, alone);
  for (int32_t draw : alone) {
    EXPECT_GE(draw, 0);
    EXPECT_LT(draw, 10);
  }
}

// The opposite direction: seeding and drawing for the story must not move the general state.
TEST(FictionRandom, DrawsLeaveTheGeneralGeneratorUntouched) {
  Platform::Random::InitState(7);
  const auto before = Platform::Random::GetState();
  FictionRandom::InitState(5);
  FictionRandom::Range(0, 100);
  FictionRandom::Value();
  EXPECT_EQ(Platform::Random::GetState(), before);
}

// The state is saved after three draws, so restoring it has to resume in the middle of the
// sequence, not at the seed.
TEST(FictionRandom, StateRestoresTheSequence) {
  FictionRandom::InitState(42);
  Draws(3);
  const auto saved = FictionRandom::state();
  const auto next = Draws(5);
  FictionRandom::SetState(saved);
  EXPECT_EQ(Draws(5), next);
}

TEST(FictionRandom, DifferentSeedsDiffer) {
  FictionRandom::InitState(1);
  const auto one = Draws(16);
  FictionRandom::InitState(2);
  EXPECT_NE(Draws(16), one);
}

// Value may return both 0 and 1. A range whose bounds are equal returns that bound.
TEST(FictionRandom, ValueAndEmptyRange) {
  FictionRandom::InitState(3);
  for (int i = 0; i < 100; ++i) {
    const float v = FictionRandom::Value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_EQ(FictionRandom::Range(5, 5), 5);
}
