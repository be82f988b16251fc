#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/resources/Fields.h"

namespace Platform {

// A component type that scene and template files may name.
struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;

  const FieldInfo* FindField(std::string_view fieldName) const;
};

// The component types known to scene and template files, by name. Process-wide; filled at start-up
// (each subsystem registers its types from one function), read while files load. Main thread only.
class ComponentRegistry {
 public:
  static ComponentRegistry& Shared();

  // T must be default-constructible; its authored fields come from `static void Fields(FieldList<T>&)`
  // when it has one. Registering the same type under the same name again is harmless; another type
  // under a taken name throws std::logic_error.
  template <class T>
  requires std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>
  void Register(std::string name) {
    FieldList<T> fields;
    if constexpr (requires { T::Fields(fields); }) T::Fields(fields);
    Add(ComponentType{std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); },
                      fields.Take()});
  }

  const ComponentType* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  void Add(ComponentType type);

  std::map<std::string, ComponentType, std::less<>> m_types;
};

}  // namespace Platform
