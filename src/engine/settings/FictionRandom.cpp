#include "engine/settings/FictionRandom.h"

namespace Quillmark {

namespace {

FictionRandom::State SeededState(int32_t seed) {
  const auto general = Platform::Random::GetState();
  Platform::Random::InitState(seed);
  const auto seeded = Platform::Random::GetState();
  Platform::Random::SetState(general);
  return seeded;
}

// Runs one operation of the general generator on the stream's state.
template <typename Draw>
auto OnStream(FictionRandom::State& stream, Draw draw) {
  const auto general = Platform::Random::GetState();
  Platform::Random::SetState(stream);
  const auto result = draw();
  stream = Platform::Random::GetState();
  Platform::Random::SetState(general);
  return result;
}

}  // namespace

// An unseeded stream still draws a fixed sequence.
FictionRandom::State FictionRandom::s_state = SeededState(0);

void FictionRandom::InitState(int32_t seed) { s_state = SeededState(seed); }

int32_t FictionRandom::Range(int32_t min, int32_t max) {
  return OnStream(s_state, [&] { return Platform::Random::Range(min, max); });
}

float FictionRandom::Value() {
  return OnStream(s_state, [] { return Platform::Random::Value(); });
}

}  // namespace Quillmark
