#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/story/PlayersMask.h"
#include "formats/nrbf/Value.h"

namespace Quillmark {

// Builds one class record of the game library, member by member in the order they are added, with
// the member types a reader of the story files and saves expects.
class RecordBuilder {
 public:
  RecordBuilder& Int(const char* name, int32_t value);
  RecordBuilder& Short(const char* name, int16_t value);
  RecordBuilder& Byte(const char* name, uint8_t value);
  RecordBuilder& SByte(const char* name, int8_t value);
  RecordBuilder& Bool(const char* name, bool value);
  RecordBuilder& Float(const char* name, float value);
  RecordBuilder& Char(const char* name, char16_t value);
  // Absent texts are null members.
  RecordBuilder& String(const char* name, const std::optional<std::string>& value);
  RecordBuilder& Ints(const char* name, std::span<const int32_t> values);
  // A PlayersMask record with its value; an absent mask is a null member.
  RecordBuilder& Mask(const char* name, const std::optional<PlayersMask>& mask);
  // An Object[] of records.
  RecordBuilder& Records(const char* name, std::vector<Nrbf::Value> records);

  // The record of class `fullName` ("Quillmark.Effects.ActivateTags").
  Nrbf::Value Build(std::string fullName) &&;

 private:
  RecordBuilder& Add(const char* name, Nrbf::TypeRef type, Nrbf::Value value);

  std::vector<Nrbf::Member> m_members;
  std::vector<Nrbf::Value> m_values;
};

}  // namespace Quillmark
