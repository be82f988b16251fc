/*
 * Copies members of a settings record into typed variables that already hold their defaults. The
 * overloads look a member up through Present, check its type, and write only when the check
 * passes; a mismatch goes to Wrong, which throws. Callers such as MusicManagerData::FromRecord can
 * thus read members one after another without testing which are there.
 */
#include "scenery/SceneryRecords.h"

#include "engine/settings/CurveSetting.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"

namespace Quillmark::SceneryRecords {

namespace {

// Builds messages such as "Quillmark.MusicManagerData.crossFadeDuration holds ..., not a Single".
// Being noreturn, it lets callers use the value after the check without another branch.
[[noreturn]] void Wrong(const Nrbf::ClassObject& record, std::string_view member, const Nrbf::Value& value,
                        std::string_view expected) {
  throw SettingsError(record.typeName() + "." + std::string(member) + " holds " + value.Describe() + ", not " +
                      std::string(expected));
}

// Folds a missing member and a null one into a null pointer, so each reader has a single case for
// "keep the default".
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
  // Written only after the type check, so when Wrong throws, out still holds its earlier value.
  out = *primitive;
}

}  // namespace

// The type of out selects the overload, which supplies the type name used in the error message.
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

// The full member name is passed along so that the curve reader can say which setting it was
// reading.
void Read(const Nrbf::ClassObject& record, std::string_view member, Platform::AnimationCurve& out) {
  if (const Nrbf::Value* value = Present(record, member))
    out = ReadCurveSetting(*value, record.typeName() + "." + std::string(member));
}

const Nrbf::ClassObject* ReadRecord(const Nrbf::ClassObject& record, std::string_view member) {
  const Nrbf::Value* value = Present(record, member);
  if (!value) return nullptr;
  if (!value->IsClass()) Wrong(record, member, *value, "a record");
  // The pointer is borrowed from the record's data; the caller must not delete it.
  return &value->AsClass();
}

}  // namespace Quillmark::SceneryRecords
