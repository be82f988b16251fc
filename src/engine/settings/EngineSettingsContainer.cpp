/*
 * Converts the settings table from and to its stream form. FromValue unwraps the class record, its
 * m_fields member and the dictionary inside into a sorted map; ToValue builds the same nesting
 * from the inside out. Both must agree on the class and member names.
 */
#include "engine/settings/EngineSettingsContainer.h"

#include <memory>
#include <stdexcept>

#include "formats/nrbf/Collections.h"

namespace Quillmark {

EngineSettingsContainer EngineSettingsContainer::FromValue(const Nrbf::Value& root) {
  const Nrbf::ClassObject* record = root.FindClass(s_className);
  if (!record)
    throw std::runtime_error("the root object is " + root.Describe() + ", not a " + std::string(s_className));
  const Nrbf::Value* fields = record->Find("m_fields");
  if (!fields) throw std::runtime_error(std::string(s_className) + " has no member m_fields");

  EngineSettingsContainer container;
  // A null member means an empty table, whereas an absent member is an error.
  if (fields->IsNull()) return container;
  const Nrbf::Dictionary dictionary = Nrbf::Dictionary::FromValue(*fields);
  for (const auto& entry : dictionary.entries()) {
    if (!entry.key.IsString()) throw std::runtime_error("a settings key is " + entry.key.Describe() + ", not a string");
    const std::string& key = entry.key.AsString();
    // emplace leaves an existing key alone and returns false, which is how a duplicate is noticed.
    if (!container.m_fields.emplace(key, entry.value).second)
      throw std::runtime_error("the setting \"" + key + "\" appears twice");
  }
  return container;
}

Nrbf::Value EngineSettingsContainer::ToValue() const {
  Nrbf::Dictionary dictionary(Nrbf::ElementType::String(), Nrbf::ElementType::Object());
  // Entries are written in key order, whatever order they were read in.
  for (const auto& [key, value] : m_fields) dictionary.Set(Nrbf::Value::String(key), value);
  Nrbf::Value fields = dictionary.ToValue();

  auto type = std::make_shared<Nrbf::ClassType>();
  type->name = std::string(s_className);
  type->library = std::string(Nrbf::kGameLibrary);
  // Taking the type name from the built dictionary keeps the declared member type in step with the
  // object stored. It must be read before `fields` is moved from.
  type->members = {{"m_fields", Nrbf::TypeRef::SystemClass(fields.AsClass().typeName())}};
  return std::make_shared<Nrbf::ClassObject>(type, std::vector<Nrbf::Value>{std::move(fields)});
}

}  // namespace Quillmark
