/*
 * Turns one settings value into an animation curve. ReadCurveSetting branches on the kind of
 * value: text is parsed as JSON, while a class record has its two members read by Numbers and
 * joined by Polyline. The caller's `where` travels through these steps so that an error can name
 * the member it concerns.
 */
#include "engine/settings/CurveSetting.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Collections.h"

namespace Quillmark {

namespace {

std::vector<float> Numbers(const Nrbf::ClassObject& curve, const std::string& where, std::string_view member) {
  // A missing or null member counts as an empty list, so a record lacking both members still
  // yields the default curve.
  const Nrbf::Value* value = curve.Find(member);
  if (!value || value->IsNull()) return {};
  const std::string place = where + "." + std::string(member);
  std::vector<Nrbf::Value> items;
  try {
    items = value->IsArray() ? value->AsArray().items : Nrbf::ListItems(*value);
  } catch (const Nrbf::Error&) {
    throw SettingsError(place + " is " + value->Describe() + ", not a list of numbers");
  }
  std::vector<float> numbers;
  for (const Nrbf::Value& item : items) {
    // Each element must be stored as a float or a double; one element of another type rejects the
    // whole list.
    if (const float* f = item.Get<float>())
      numbers.push_back(*f);
    else if (const double* d = item.Get<double>())
      numbers.push_back(static_cast<float>(*d));
    else
      throw SettingsError(place + " holds " + item.Describe() + ", not a number");
  }
  return numbers;
}

// Straight segments between the points: each key's tangents are the slopes of its two segments.
Platform::AnimationCurve Polyline(const std::vector<float>& times, const std::vector<float>& values) {
  std::vector<Platform::Keyframe> keys(times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    keys[i].time = times[i];
    keys[i].value = values[i];
  }
  // Points may be written in any order. Stability keeps points of equal time in their written
  // order, so a jump keeps its direction.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const float span = keys[i + 1].time - keys[i].time;
    // Points (0, 0), (2, 4), (3, 4) give slopes 2 and 0, so the middle key enters with 2 and
    // leaves with 0. Equal times would divide by zero and get slope 0.
    const float slope = span > 0 ? (keys[i + 1].value - keys[i].value) / span : 0;
    keys[i].outTangent = slope;
    keys[i + 1].inTangent = slope;
  }
  return Platform::AnimationCurve(std::move(keys));
}

}  // namespace

Platform::AnimationCurve ReadCurveSetting(const Nrbf::Value& value, const std::string& where) {
  if (value.IsString()) {
    try {
      return Platform::AnimationCurve::FromJson(nlohmann::json::parse(value.AsString()));
    } catch (const std::exception& e) {
      throw SettingsError(where + ": " + e.what());
    }
  }
  if (!value.IsClass()) throw SettingsError(where + " is " + value.Describe() + ", not a curve");
  const Nrbf::ClassObject& curve = value.AsClass();
  const std::vector<float> times = Numbers(curve, where, "times");
  const std::vector<float> values = Numbers(curve, where, "values");
  if (times.size() != values.size())
    throw SettingsError(where + " has " + std::to_string(times.size()) + " times and " + std::to_string(values.size()) +
                        " values");
  // Tested after the size comparison, so empty times beside non-empty values are still refused.
  if (times.empty()) return Platform::AnimationCurve::Linear(0, 0, 1, 1);
  return Polyline(times, values);
}

}  // namespace Quillmark
