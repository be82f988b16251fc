#pragma once

#include <cstdint>

namespace Quillmark {

// A counter condition of a story object (not a counter): compares the story's current value of
// the counter `hash` with the threshold `value`.
struct Counter final {
  static constexpr char16_t Less = u'<';
  static constexpr char16_t Equal = u'=';
  static constexpr char16_t Greater = u'>';
  static constexpr char16_t LessOrEqual = u'\u2264';
  static constexpr char16_t GreaterOrEqual = u'\u2265';

  int32_t hash = 0;
  char16_t symbol = Equal;
  int32_t value = 0;

  // An unknown symbol never passes.
  bool CompareTo(int32_t current) const;

  friend bool operator==(const Counter&, const Counter&) = default;
};

}  // namespace Quillmark
