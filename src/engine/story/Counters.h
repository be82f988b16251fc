#pragma once

#include <cstdint>
#include <map>

namespace Quillmark {

// The story's counters by name hash. Arithmetic is 32-bit two's complement and wraps.
class Counters {
 public:
  struct CounterBehavior {
    static constexpr char16_t Loop = u'l';
    static constexpr char16_t Clamp = u'c';
    static constexpr char16_t None = u'n';

    int32_t value = 0;
    char16_t behavior = None;
    int32_t min = 0;
    int32_t max = 0;

    // Applies the operator ('*', '+', '-', '=', U+00F7 division toward zero, /0 gives 0; any
    // other leaves the value), then the behaviour.
    void SetValue(int32_t v, char16_t op);
    // 'l' wraps once by the span max - min + 1, 'c' clamps into [min, max], others do nothing.
    void ApplyBehavior();

    friend bool operator==(const CounterBehavior&, const CounterBehavior&) = default;
  };
  using CounterMap = std::map<int32_t, CounterBehavior>;

  Counters() = default;
  explicit Counters(CounterMap counters) : m_counters(std::move(counters)) {}

  // An existing counter is left alone and a warning logged. The behaviour is not applied here.
  void AddCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t behavior, int32_t min, int32_t max);
  // Creates a missing counter with the value (operator not applied), behaviour 'n', range [0, 0].
  void UpdateCounter(int32_t hash, int32_t value, bool valueIsCounter, char16_t operatorToUse);
  void RemoveCounter(int32_t hash);
  // False with value -1 when the counter is missing.
  bool GetCountervalue(int32_t hash, int32_t& value) const;
  // 0 when the counter is missing.
  int32_t GetValueOf(int32_t hash) const;
  std::map<int32_t, float> GetAllCounters() const;

  const CounterMap& counters() const { return m_counters; }

  friend bool operator==(const Counters&, const Counters&) = default;

 private:
  CounterMap m_counters;
};

}  // namespace Quillmark
