#include "scenery/SceneryRecords.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"

namespace Quillmark::SceneryRecords {

namespace {

[[noreturn]] void Wrong(const Nrbf::ClassObject& record, std::string_view member, const Nrbf::Value& value,
                        std::string_view expected) {
  throw SettingsError(record.typeName() + "." + std::string(member) + " holds " + value.Describe() + ", not " +
                      std::string(expected));
}

const Nrbf::Value* Present(const Nrbf::ClassObject& record, std::string_view member) {
  const Nrbf::Value* value = record.Find(member);
  return value && !value->IsNull() ? value : nullptr;
}

template <class T>
void ReadPrimitive(const Nrbf::ClassObject& record, std::string_view member, T& out, std::string_view typeName) {
  const Nrbf::Value* value = Present(record, member);
  if (!value) return;
  const T* primitive = value->Get<T>();
  if (!primitive) Wrong(record, member, *value, typeName);
  out = *primitive;
}

std::vector<float> Numbers(const Nrbf::ClassObject& record, std::string_view curveMember, std::string_view member) {
  const Nrbf::Value* value = Present(record, member);
  if (!value) return {};
  std::vector<Nrbf::Value> items;
  try {
    items = value->IsArray() ? value->AsArray().items : Nrbf::ListItems(*value);
  } catch (const Nrbf::Error&) {
    Wrong(record, member, *value, "a list of numbers (in " + std::string(curveMember) + ")");
  }
  std::vector<float> numbers;
  for (const Nrbf::Value& item : items) {
    if (const float* f = item.Get<float>())
      numbers.push_back(*f);
    else if (const double* d = item.Get<double>())
      numbers.push_back(static_cast<float>(*d));
    else
      Wrong(record, member, item, "a number (in " + std::string(curveMember) + ")");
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
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const float span = keys[i + 1].time - keys[i].time;
    const float slope = span > 0 ? (keys[i + 1].value - keys[i].value) / span : 0;
    keys[i].outTangent = slope;
    keys[i + 1].inTangent = slope;
  }
  return Platform::AnimationCurve(std::move(keys));
}

}  // namespace

void Read(const Nrbf::ClassObject& record, std::string_view member, float& out) {
  ReadPrimitive(record, member, out, "a Single");
}

void Read(const Nrbf::ClassObject& record, std::string_view member, int32_t& out) {
  ReadPrimitive(record, member, out, "an Int32");
}

void Read(const Nrbf::ClassObject& record, std::string_view member, bool& out) {
  ReadPrimitive(record, member, out, "a Boolean");
}

void Read(const Nrbf::ClassObject& record, std::string_view member, std::string& out) {
  const Nrbf::Value* value = Present(record, member);
  if (!value) return;
  if (!value->IsString()) Wrong(record, member, *value, "a String");
  out = value->AsString();
}

void Read(const Nrbf::ClassObject& record, std::string_view member, Platform::AnimationCurve& out) {
  const Nrbf::Value* value = Present(record, member);
  if (!value) return;
  const std::string where = record.typeName() + "." + std::string(member);
  if (value->IsString()) {
    try {
      out = Platform::AnimationCurve::FromJson(nlohmann::json::parse(value->AsString()));
    } catch (const std::exception& e) {
      throw SettingsError(where + ": " + e.what());
    }
    return;
  }
  if (!value->IsClass()) Wrong(record, member, *value, "a curve");
  const Nrbf::ClassObject& curve = value->AsClass();
  std::vector<float> times = Numbers(curve, where, "times");
  std::vector<float> values = Numbers(curve, where, "values");
  if (times.size() != values.size())
    throw SettingsError(where + " has " + std::to_string(times.size()) + " times and " +
                        std::to_string(values.size()) + " values");
  out = Polyline(times, values);
}

const Nrbf::ClassObject* ReadRecord(const Nrbf::ClassObject& record, std::string_view member) {
  const Nrbf::Value* value = Present(record, member);
  if (!value) return nullptr;
  if (!value->IsClass()) Wrong(record, member, *value, "a record");
  return &value->AsClass();
}

}  // namespace Quillmark::SceneryRecords
