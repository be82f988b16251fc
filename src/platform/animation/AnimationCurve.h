#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace Platform {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key; infinite: hold the previous value (a step)
  float outTangent = 0;  // slope leaving the key
};

// A curve of keys joined by cubic Hermite segments; before the first key and after the last it holds
// the end values. Easing of every animation, and the authored form of settings curves.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat at both ends (zero tangents): slow start, slow end.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  // 0 for a curve without keys.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return m_keys; }
  size_t length() const { return m_keys.size(); }
  friend bool operator==(const AnimationCurve& a, const AnimationCurve& b);

  // {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]}, or a preset
  // {"linear": [t0, v0, t1, v1]} / {"easeInOut": [t0, v0, t1, v1]}. Throws std::invalid_argument
  // naming the field that is wrong.
  static AnimationCurve FromJson(const nlohmann::json& json);
  nlohmann::json ToJson() const;

 private:
  std::vector<Keyframe> m_keys;
};

}  // namespace Platform
