/*
 * Runs a separate random stream on the platform's single generator by swapping states in and out.
 * Range and Value pass their draw to OnStream, which works on s_state; InitState replaces s_state
 * with a freshly seeded state. The two conversion methods only translate a state to and from a
 * record, so a state read back takes effect only once it is given to SetState.
 */
#include "engine/settings/FictionRandom.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmark {

namespace {

// Seeding is possible only through the general generator, whose state is therefore saved first and
// put back afterwards.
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
  // The order matters: the stream's state is collected after the draw, so the next draw continues
  // from there, and before the general state returns, which would overwrite it.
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

Nrbf::Value FictionRandom::StateToValue(const State& value) {
  // Built on the first call and shared by all records made here.
  static const auto s_type = std::make_shared<const Nrbf::ClassType>(
      Nrbf::ClassType{"Quillmark.FictionRandom+State",
                      std::string(Nrbf::kGameLibrary),
                      {{"s0", Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32)},
                       {"s1", Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32)},
                       {"s2", Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32)},
                       {"s3", Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32)}},
                      true,
                      true});
  std::vector<Nrbf::Value> words;
  // The bits are kept, not the number: the word 4294967295 is written as -1, and the cast in
  // StateFromValue turns it back.
  for (uint32_t word : value) words.emplace_back(static_cast<int32_t>(word));
  return std::make_shared<Nrbf::ClassObject>(s_type, std::move(words));
}

FictionRandom::State FictionRandom::StateFromValue(const Nrbf::Value& value) {
  const Nrbf::ClassObject* record = value.FindClass("Quillmark.FictionRandom+State");
  if (!record) throw Nrbf::Error("RandomState: expected Quillmark.FictionRandom+State, found " + value.Describe());
  State state{};
  // These names must match the members, and their order, in StateToValue.
  const char* names[] = {"s0", "s1", "s2", "s3"};
  for (size_t i = 0; i < state.size(); ++i) {
    try {
      state[i] = static_cast<uint32_t>(record->Get(names[i]).As<int32_t>());
    } catch (const Nrbf::Error& error) {
      // Adds the failing word to the message, as in "RandomState.s2: ...".
      throw Nrbf::Error(std::string("RandomState.") + names[i] + ": " + error.what());
    }
  }
  return state;
}

void FictionRandom::InitState(int32_t seed) { s_state = SeededState(seed); }

int32_t FictionRandom::Range(int32_t min, int32_t max) {
  return OnStream(s_state, [&] { return Platform::Random::Range(min, max); });
}

float FictionRandom::Value() {
  return OnStream(s_state, [] { return Platform::Random::Value(); });
}

}  // namespace Quillmark
