/*
 * Evaluates curves made of time-sorted keys and converts them to and from JSON. The constructor
 * sorts, and the factories and FromJson build their curves through it, so Evaluate can rely on the
 * order for its binary search. Presets are turned into ordinary keys at once, so ToJson writes
 * them back as keys and not as a preset.
 */
#include "platform/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace Platform {

// The stable sort keeps keys with equal times in the order given, which matters because such a
// pair forms a jump.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) {
  std::stable_sort(m_keys.begin(), m_keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // With both inner tangents equal to the slope, the cubic reduces to a straight line: (0, 0) to
  // (2, 10) has slope 5 and gives 2.5 at time 0.5. Equal times would divide by zero, so they get
  // slope 0.
  const float slope = t1 == t0 ? 0 : (v1 - v0) / (t1 - t0);
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
  if (m_keys.empty()) return 0;
  if (time <= m_keys.front().time) return m_keys.front().value;
  if (time >= m_keys.back().time) return m_keys.back().value;
  // Finds the first key later than the time. The early returns above leave a non-NaN time strictly
  // between the first and last keys, so a key exists on both sides. With keys at 0, 1, 1 and 2,
  // time 1 selects the segment from the second key at 1 to the key at 2, so the later duplicate
  // decides the value.
  const auto next =
      std::upper_bound(m_keys.begin(), m_keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  const float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  // An infinite tangent marks a step. It has to be handled before the formula, which would give
  // infinity or NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  // The segment is mapped to s from 0 to 1. Tangents are slopes per unit of time, hence the factor
  // dt. With zero tangents from (0, 0) to (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and the
  // value 1.5625, behind the 2.5 of a straight line.
  const float s = (time - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

bool operator==(const AnimationCurve& a, const AnimationCurve& b) {
  return std::equal(
      a.m_keys.begin(), a.m_keys.end(), b.m_keys.begin(), b.m_keys.end(), [](const Keyframe& x, const Keyframe& y) {
        return x.time == y.time && x.value == y.value && x.inTangent == y.inTangent && x.outTangent == y.outTangent;
      });
}

namespace {

// A missing field counts as 0, so a key may leave out its tangents to be flat.
float Number(const nlohmann::json& json, const char* field, const std::string& where) {
  if (!json.contains(field)) return 0;
  const nlohmann::json& value = json.at(field);
  if (value.is_number()) return value.get<float>();
  // Step keys are written with an infinite tangent, which JSON cannot hold as a number.
  if (value.is_string() && (value == "Infinity" || value == "-Infinity"))
    return value == "Infinity" ? INFINITY : -INFINITY;
  throw std::invalid_argument("animation curve: " + where + "." + field + " is not a number");
}

}  // namespace

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw std::invalid_argument("animation curve: expected an object");
  // Presets are looked for before "keys" and in this order, so with several present "linear" wins
  // and the rest is ignored.
  for (const char* preset : {"linear", "easeInOut"}) {
    if (!json.contains(preset)) continue;
    const nlohmann::json& v = json.at(preset);
    if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), [](auto& x) { return x.is_number(); }))
      throw std::invalid_argument(std::string("animation curve: ") + preset + " needs four numbers [t0, v0, t1, v1]");
    const float t0 = v[0].get<float>(), v0 = v[1].get<float>(), t1 = v[2].get<float>(), v1 = v[3].get<float>();
    return std::string(preset) == "linear" ? Linear(t0, v0, t1, v1) : EaseInOut(t0, v0, t1, v1);
  }
  if (!json.contains("keys") || !json.at("keys").is_array())
    throw std::invalid_argument("animation curve: needs \"keys\" (an array) or a preset");
  std::vector<Keyframe> keys;
  const nlohmann::json& array = json.at("keys");
  for (size_t i = 0; i < array.size(); ++i) {
    const std::string where = "keys[" + std::to_string(i) + "]";
    if (!array[i].is_object()) throw std::invalid_argument("animation curve: " + where + " is not an object");
    keys.push_back({Number(array[i], "time", where), Number(array[i], "value", where),
                    Number(array[i], "inTangent", where), Number(array[i], "outTangent", where)});
  }
  return AnimationCurve(std::move(keys));
}

nlohmann::json AnimationCurve::ToJson() const {
  // Writes infinite tangents as the strings that Number accepts, so step keys survive a round
  // trip.
  auto number = [](float v) -> nlohmann::json {
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return v;
  };
  nlohmann::json keys = nlohmann::json::array();
  for (const Keyframe& k : m_keys)
    keys.push_back({{"time", k.time},
                    {"value", k.value},
                    {"inTangent", number(k.inTangent)},
                    {"outTangent", number(k.outTangent)}});
  return {{"keys", keys}};
}

}  // namespace Platform
