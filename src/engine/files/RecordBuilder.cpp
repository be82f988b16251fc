/*
 * Collects the members of one class record and turns them into an NRBF class object. Each typed
 * method pairs a value with its declared type and passes both to Add, which appends to two
 * parallel lists. Build moves those lists into the finished record, so a builder serves for one
 * record.
 */
#include "engine/files/RecordBuilder.h"

#include <memory>

namespace Quillmark {

namespace {

using Nrbf::PrimitiveType;
using Nrbf::TypeRef;
using Nrbf::Value;

}  // namespace

RecordBuilder& RecordBuilder::Int(const char* name, int32_t value) {
  return Add(name, TypeRef::Primitive(PrimitiveType::Int32), value);
}
RecordBuilder& RecordBuilder::Short(const char* name, int16_t value) {
  return Add(name, TypeRef::Primitive(PrimitiveType::Int16), value);
}
RecordBuilder& RecordBuilder::Byte(const char* name, uint8_t value) {
  return Add(name, TypeRef::Primitive(PrimitiveType::Byte), value);
}
RecordBuilder& RecordBuilder::SByte(const char* name, int8_t value) {
  return Add(name, TypeRef::Primitive(PrimitiveType::SByte), value);
}
RecordBuilder& RecordBuilder::Bool(const char* name, bool value) {
  return Add(name, TypeRef::Primitive(PrimitiveType::Boolean), value);
}
RecordBuilder& RecordBuilder::Float(const char* name, float value) {
  return Add(name, TypeRef::Primitive(PrimitiveType::Single), value);
}
RecordBuilder& RecordBuilder::Char(const char* name, char16_t value) {
  return Add(name, TypeRef::Primitive(PrimitiveType::Char), Nrbf::Char{value});
}

RecordBuilder& RecordBuilder::String(const char* name, const std::optional<std::string>& value) {
  // An absent text still adds its member, with a null value, so the record's member list does not
  // depend on the data. An empty text stays a string and is not turned into null.
  return Add(name, TypeRef::String(), value ? Value::String(*value) : Value());
}

RecordBuilder& RecordBuilder::Ints(const char* name, std::span<const int32_t> values) {
  std::vector<Value> items(values.begin(), values.end());
  return Add(name, TypeRef::PrimitiveArray(PrimitiveType::Int32),
             Nrbf::ArrayObject::Single(TypeRef::Primitive(PrimitiveType::Int32), std::move(items)));
}

RecordBuilder& RecordBuilder::Mask(const char* name, const std::optional<PlayersMask>& mask) {
  static constexpr const char* s_type = "Quillmark.PlayersMask";
  // Stays null when there is no mask, while the member is still declared with the mask's class.
  Value value;
  if (mask) {
    RecordBuilder record;
    record.Int("value", mask->value());
    // Build can be called only on an rvalue, hence the move.
    value = std::move(record).Build(s_type);
  }
  return Add(name, TypeRef::Class(s_type, std::string(Nrbf::kGameLibrary)), std::move(value));
}

RecordBuilder& RecordBuilder::Records(const char* name, std::vector<Value> records) {
  // Elements are declared as plain objects, so records of different classes can share one array.
  return Add(name, TypeRef::ObjectArray(), Nrbf::ArrayObject::Single(TypeRef::Object(), std::move(records)));
}

Value RecordBuilder::Build(std::string fullName) && {
  auto type = std::make_shared<const Nrbf::ClassType>(
      Nrbf::ClassType{std::move(fullName), std::string(Nrbf::kGameLibrary), std::move(m_members)});
  return std::make_shared<Nrbf::ClassObject>(std::move(type), std::move(m_values));
}

// Both lists grow together here and nowhere else, which keeps entry i of the types describing
// entry i of the values.
RecordBuilder& RecordBuilder::Add(const char* name, TypeRef type, Value value) {
  m_members.push_back({name, std::move(type)});
  m_values.push_back(std::move(value));
  return *this;
}

}  // namespace Quillmark
