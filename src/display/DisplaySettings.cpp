/*
 * Builds the display's settings objects from decoded class records. Each FromRecord starts with a
 * default object and reads members by name through the helpers: an absent or null member keeps its
 * default, and a value of the wrong type throws. Members common to several types are read by a
 * shared Read method, after which the specific type adds its own.
 */
#include "display/DisplaySettings.h"

#include "engine/settings/CurveSetting.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"

namespace Quillmark {

namespace {

// Names the record type and the member in the error. Since it does not return, the readers can use
// the value right after their check.
[[noreturn]] void Wrong(const Nrbf::ClassObject& record, const char* member, const char* expected) {
  throw std::runtime_error(record.typeName() + "." + member + " is not " + expected);
}

template <class T>
void ReadPrimitive(const Nrbf::ClassObject& record, const char* member, T& out) {
  const Nrbf::Value* value = record.Find(member);
  if (!value || value->IsNull()) return;
  // T comes from the field being filled, and no conversion is made here, so changing a field's C++
  // type also changes which stored type is accepted.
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
    // Both a plain array and a list object are accepted. Anything else makes ListItems throw, and
    // that is reported in the same form as the other type errors.
    items = value->IsArray() ? value->AsArray().items : Nrbf::ListItems(*value);
  } catch (const Nrbf::Error&) {
    Wrong(record, member, "a list of strings");
  }
  // A stored list replaces the default entries instead of adding to them, so an empty one clears
  // them. Null items are dropped: {"a", null, "b"} gives "a" and "b".
  out.clear();
  for (const Nrbf::Value& item : items) {
    if (item.IsNull()) continue;
    if (!item.IsString()) Wrong(record, member, "a list of strings");
    out.push_back(item.AsString());
  }
}

}  // namespace

void AnimationData::ReadAnimation(const Nrbf::ClassObject& record) {
  ReadString(record, "animation", animation);
  ReadPrimitive(record, "duration", duration);
  const Nrbf::Value* curve = record.Find("serializableCurve");
  if (!curve || curve->IsNull()) return;
  // The full member path is passed along with the value to identify this setting.
  serializableCurve = ReadCurveSetting(*curve, record.typeName() + ".serializableCurve");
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
  // Reads the same members as UIManagerData; what differs is the type created, which has its own
  // registered name.
  auto data = std::make_shared<MobileUIManagerData>();
  data->ReadManager(record);
  return data;
}

void ButtonsData::ReadButtons(const Nrbf::ClassObject& record) {
  // Buttons carry the animation members as well, so both button types get them through this call.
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
  // The strings are the class names of stored records, not derived from the C++ names. They must
  // stay as they are when a type is renamed, or existing records no longer find their type.
  AdjustableObjectData::RegisterType<FlowData>("Quillmark.FlowData");
  AdjustableObjectData::RegisterType<MobileFlowData>("Quillmark.MobileFlowData");
  AdjustableObjectData::RegisterType<UIManagerData>("Quillmark.UIManagerData");
  AdjustableObjectData::RegisterType<MobileUIManagerData>("Quillmark.MobileUIManagerData");
  AdjustableObjectData::RegisterType<ButtonsData>("Quillmark.ButtonsData");
  AdjustableObjectData::RegisterType<MobileButtonsData>("Quillmark.MobileButtonsData");
}

}  // namespace Quillmark
