/*
 * Keeps component types under their names and finds them by name or by the C++ type of a live
 * component. Add stores the type in the name map and points the type map at that entry, which
 * stays put because std::map does not move its elements.
 */
#include "platform/resources/ComponentRegistry.h"

#include <stdexcept>

namespace Platform {

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
  for (const auto& field : fields)
    if (field.name == fieldName) return &field;
  return nullptr;
}

ComponentRegistry& ComponentRegistry::Shared() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(ComponentType type) {
  if (type.name.empty()) throw std::logic_error("a component type needs a name to be registered");
  auto it = m_types.find(type.name);
  if (it != m_types.end()) {
    if (it->second.type == type.type) return;
    throw std::logic_error("component type name \"" + type.name + "\" is already taken by another type");
  }
  std::string name = type.name;
  const auto& added = m_types.emplace(std::move(name), std::move(type)).first->second;
  // try_emplace leaves an existing entry alone, so a type registered as "A" and later as "B" is
  // found by both names, while FindType keeps answering "A".
  m_byType.try_emplace(added.type, &added);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = m_types.find(name);
  return it == m_types.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::FindType(const Component& component) const {
  auto it = m_byType.find(std::type_index(typeid(component)));
  return it == m_byType.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, type] : m_types) names.push_back(name);
  return names;
}

}  // namespace Platform
