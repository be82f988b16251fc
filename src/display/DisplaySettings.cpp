#include "display/DisplaySettings.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"

namespace Quillmark {

namespace {

[[noreturn]] void Wrong(const Nrbf::ClassObject& record, const char* member, const char* expected) {
  throw std::runtime_error(record.typeName() + "." + member + " is not " + expected);
}

template <class T>
void ReadPrimitive(const Nrbf::ClassObject& record, const char* member, T& out) {
  const Nrbf::Value* value = record.Find(member);
  if (!value || value->IsNull()) return;
  const T* primitive = value->Get<T>();
  if (!primitive) Wrong(record, member, "of the expected primitive type");
  out = *primitive;
}

void ReadString(const Nrbf::ClassObject& record, const char* member, std::string& out) {
  const Nrbf::Value* value = record.Find(member);
  if (!value || value->IsNull()) return;
  if (!value->IsString()) Wrong(record, member, "a string");
  out = value->AsString();
}

void ReadStrings(const Nrbf::ClassObject& record, const char* member, std::vector<std::string>& out) {
  const Nrbf::Value* value = record.Find(member);
  if (!value || value->IsNull()) return;
  std::vector<Nrbf::Value> items;
  try {
    items = value->IsArray() ? value->AsArray().items : Nrbf::ListItems(*value);
  } catch (const Nrbf::Error&) {
    Wrong(record, member, "a list of strings");
  }
  out.clear();
  for (const Nrbf::Value& item : items) {
    if (item.IsNull()) continue;
    if (!item.IsString()) Wrong(record, member, "a list of strings");
    out.push_back(item.AsString());
  }
}

std::vector<float> Numbers(const Nrbf::ClassObject& record, const char* member) {
  const Nrbf::Value* value = record.Find(member);
  std::vector<float> numbers;
  if (!value || value->IsNull()) return numbers;
  if (!value->IsArray()) Wrong(record, member, "an array of numbers");
  for (const Nrbf::Value& item : value->AsArray().items) {
    if (const float* f = item.Get<float>())
      numbers.push_back(*f);
    else if (const double* d = item.Get<double>())
      numbers.push_back(static_cast<float>(*d));
    else
      Wrong(record, member, "an array of numbers");
  }
  return numbers;
}

// A curve through the points (times[i], values[i]), straight between them.
Platform::AnimationCurve PolylineCurve(const Nrbf::ClassObject& record) {
  const std::vector<float> times = Numbers(record, "times");
  const std::vector<float> values = Numbers(record, "values");
  if (times.size() != values.size()) Wrong(record, "values", "as long as times");
  if (times.empty()) return Platform::AnimationCurve::Linear(0, 0, 1, 1);
  std::vector<Platform::Keyframe> keys;
  for (size_t i = 0; i < times.size(); ++i) {
    auto slope = [&](size_t a, size_t b) {
      return times[b] != times[a] ? (values[b] - values[a]) / (times[b] - times[a]) : 0.0f;
    };
    const float in = i > 0 ? slope(i - 1, i) : 0;
    const float out = i + 1 < times.size() ? slope(i, i + 1) : 0;
    keys.push_back({times[i], values[i], i > 0 ? in : out, i + 1 < times.size() ? out : in});
  }
  return Platform::AnimationCurve(std::move(keys));
}

}  // namespace

void AnimationData::ReadAnimation(const Nrbf::ClassObject& record) {
  ReadString(record, "animation", animation);
  ReadPrimitive(record, "duration", duration);
  const Nrbf::Value* curve = record.Find("serializableCurve");
  if (!curve || curve->IsNull()) return;
  if (const Nrbf::ClassObject* points = curve->IsClass() ? &curve->AsClass() : nullptr) {
    serializableCurve = PolylineCurve(*points);
    return;
  }
  if (!curve->IsString()) Wrong(record, "serializableCurve", "a curve record or the text of a curve");
  try {
    serializableCurve = Platform::AnimationCurve::FromJson(nlohmann::json::parse(curve->AsString()));
  } catch (const std::exception& e) {
    throw std::runtime_error(record.typeName() + ".serializableCurve: " + e.what());
  }
}


std::shared_ptr<FlowData> FlowData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<FlowData>();
  data->ReadAnimation(record);
  return data;
}

std::shared_ptr<MobileFlowData> MobileFlowData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<MobileFlowData>();
  data->ReadAnimation(record);
  ReadString(record, "style", data->style);
  ReadPrimitive(record, "displayOnlyLast", data->displayOnlyLast);
  return data;
}

void UIManagerData::ReadManager(const Nrbf::ClassObject& record) {
  ReadPrimitive(record, "margin", margin);
  ReadPrimitive(record, "tapToHide", tapToHide);
  ReadString(record, "inputRequiredFeedback", inputRequiredFeedback);
  ReadStrings(record, "feedbacks", feedbacks);
}

std::shared_ptr<UIManagerData> UIManagerData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<UIManagerData>();
  data->ReadManager(record);
  return data;
}

std::shared_ptr<MobileUIManagerData> MobileUIManagerData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<MobileUIManagerData>();
  data->ReadManager(record);
  return data;
}

void ButtonsData::ReadButtons(const Nrbf::ClassObject& record) {
  ReadAnimation(record);
  ReadString(record, "templatePath", templatePath);
  ReadPrimitive(record, "buttonsNumber", buttonsNumber);
  ReadPrimitive(record, "topPadding", topPadding);
  ReadPrimitive(record, "bottomPadding", bottomPadding);
}

std::shared_ptr<ButtonsData> ButtonsData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<ButtonsData>();
  data->ReadButtons(record);
  return data;
}

std::shared_ptr<MobileButtonsData> MobileButtonsData::FromRecord(const Nrbf::ClassObject& record) {
  auto data = std::make_shared<MobileButtonsData>();
  data->ReadButtons(record);
  ReadPrimitive(record, "betweenButtons", data->betweenButtons);
  return data;
}

void RegisterDisplaySettings() {
  AdjustableObjectData::RegisterType<FlowData>("Quillmark.FlowData");
  AdjustableObjectData::RegisterType<MobileFlowData>("Quillmark.MobileFlowData");
  AdjustableObjectData::RegisterType<UIManagerData>("Quillmark.UIManagerData");
  AdjustableObjectData::RegisterType<MobileUIManagerData>("Quillmark.MobileUIManagerData");
  AdjustableObjectData::RegisterType<ButtonsData>("Quillmark.ButtonsData");
  AdjustableObjectData::RegisterType<MobileButtonsData>("Quillmark.MobileButtonsData");
}

}  // namespace Quillmark
