#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/animation/AnimationCurve.h"
#include "platform/layout/Geometry.h"

namespace Platform {

// The settings table handed to a toolkit animation's Initialize: "Duration" and "Delay" (seconds),
// "Curve" (an AnimationCurve, or none), "Target" (a number or a 3-D vector, by kind). A key that is
// missing, set to none or of another type leaves the animation's value as it was.
class AnimationSettings {
 public:
  using Value = std::variant<std::monostate, float, AnimationCurve, Vector3>;

  AnimationSettings& Set(std::string key, Value value) {
    m_values[std::move(key)] = std::move(value);
    return *this;
  }

  template <class T>
  const T* Get(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : std::get_if<T>(&it->second);
  }

 private:
  std::map<std::string, Value, std::less<>> m_values;
};

}  // namespace Platform
