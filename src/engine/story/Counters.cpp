/*
 * Keeps counters by hash and changes them by operator. UpdateCounter resolves the operand and
 * finds the counter, then SetValue calculates and ends with ApplyBehavior, which brings the result
 * back towards the range. Arithmetic that can overflow is done on unsigned bits, where wrapping is
 * defined.
 */
#include "engine/story/Counters.h"

#include <string>

#include "platform/Log.h"

namespace Quillmark {

namespace {

// Two's complement wrapping, which signed overflow in C++ does not give.
int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }
uint32_t Bits(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

void Counters::CounterBehavior::SetValue(int32_t v, char16_t op) {
  switch (op) {
    case u'*':
      value = Wrap(Bits(v) * Bits(value));
      break;
    case u'+':
      value = Wrap(Bits(value) + Bits(v));
      break;
    case u'-':
      value = Wrap(Bits(value) - Bits(v));
      break;
    case u'=':
      value = v;
      break;
    case u'\u00F7':
      // Zero and -1 are handled before the plain division, since dividing by zero and INT_MIN / -1
      // are both undefined in C++.
      if (v == 0)
        value = 0;
      else if (v == -1)
        value = Wrap(0u - Bits(value));  // INT_MIN / -1 wraps to INT_MIN
      else
        value /= v;
      break;
    default:
      break;
  }
  // Runs for an unknown operator too, so a value that was added outside its range is still
  // corrected here.
  ApplyBehavior();
}

void Counters::CounterBehavior::ApplyBehavior() {
  if (behavior == Loop) {
    // For the range 1 to 6 the span is 6, so 8 becomes 2 and 0 becomes 6. Only one span is moved:
    // 14 becomes 8.
    const uint32_t span = Bits(max) - Bits(min) + 1u;
    if (value < min)
      value = Wrap(Bits(value) + span);
    else if (value > max)
      value = Wrap(Bits(value) - span);
  } else if (behavior == Clamp) {
    // Not std::clamp: an inverted range must not be undefined behaviour.
    if (value < min)
      value = min;
    else if (value > max)
      value = max;
  }
}

void Counters::AddCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t behavior, int32_t min,
                          int32_t max) {
  if (m_counters.contains(hash)) {
    Platform::Log::Warning("The key " + std::to_string(hash) +
                           " is already used to declare a counter.Choose another key to declare a new counter.");
    return;
  }
  // The operand is the hash of another counter; its present value is copied, and later changes to
  // it are not followed.
  if (valueIsCounter) value = GetValueOf(value);
  m_counters.emplace(hash, CounterBehavior{value, behavior, min, max});
}

void Counters::UpdateCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t operatorToUse) {
  // Copied before the target changes, so a counter may be its own operand: '+' with its own hash
  // turns 4 into 8.
  if (valueIsCounter) value = GetValueOf(value);
  const auto found = m_counters.find(hash);
  if (found != m_counters.end()) {
    found->second.SetValue(value, operatorToUse);
    return;
  }
  // So '-' with 3 on a missing counter stores 3, not -3.
  m_counters.emplace(hash, CounterBehavior{value, CounterBehavior::None, 0, 0});
}

void Counters::RemoveCounter(int32_t hash) { m_counters.erase(hash); }

bool Counters::GetCountervalue(int32_t hash, int32_t& value) const {
  const auto found = m_counters.find(hash);
  if (found == m_counters.end()) {
    value = -1;
    return false;
  }
  value = found->second.value;
  return true;
}

int32_t Counters::GetValueOf(int32_t hash) const {
  const auto found = m_counters.find(hash);
  return found == m_counters.end() ? 0 : found->second.value;
}

std::map<int32_t, float> Counters::GetAllCounters() const {
  std::map<int32_t, float> all;
  // A float holds whole numbers exactly up to 16777216; larger values may be rounded.
  for (const auto& [hash, counter] : m_counters) all.emplace(hash, static_cast<float>(counter.value));
  return all;
}

}  // namespace Quillmark
