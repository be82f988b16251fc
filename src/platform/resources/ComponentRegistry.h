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

class SceneComposer;

// A collaborator a component cannot work without: some component of the same scene (or under the
// component's own object) that `satisfiedBy` accepts. Checked once when a scene file is loaded, after
// its objects are built and before any of them wakes.
struct Requirement {
  enum class Where { Scene, Under };
  std::string what;  // in messages: "<file>: <object> (<component>) needs a(n) <what> in the scene"
  std::function<bool(const Component&)> satisfiedBy;
  Where where = Where::Scene;
};

// What a component type declares from `static void Requires(RequirementList&)`.
class RequirementList {
 public:
  // Some component of the scene must be an I (an interface or a concrete type).
  template <class I>
  void Need(std::string what) {
    m_requirements.push_back({std::move(what), Is<I>, Requirement::Where::Scene});
  }
  // Some component among the descendants of the requiring component's object must be an I.
  template <class I>
  void NeedUnder(std::string what) {
    m_requirements.push_back({std::move(what), Is<I>, Requirement::Where::Under});
  }
  std::vector<Requirement> Take() { return std::move(m_requirements); }

 private:
  template <class I>
  static bool Is(const Component& c) {
    return dynamic_cast<const I*>(&c) != nullptr;
  }

  std::vector<Requirement> m_requirements;
};

// A component type that scene and template files may name.
struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<Requirement> requirements;
  // Set for a type with `void Compose(SceneComposer&)`: what it adds to the scene file it is in, while
  // that file loads (see SceneComposer).
  std::function<void(Component&, SceneComposer&)> compose;

  const FieldInfo* FindField(std::string_view fieldName) const;
};

// The component types known to scene and template files, by name. Process-wide; filled at start-up
// (each subsystem registers its types from one function), read while files load. Main thread only.
class ComponentRegistry {
 public:
  static ComponentRegistry& Shared();

  // T must be default-constructible; its authored fields come from `static void Fields(FieldList<T>&)`
  // the collaborators it requires from `static void Requires(RequirementList&)` and what it adds to its scene
  // from `void Compose(SceneComposer&)`, when it has them. Registering the same type under the same name
  // again is harmless; another type under a taken name throws std::logic_error.
  template <class T>
  requires std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>
  void Register(std::string name) {
    FieldList<T> fields;
    if constexpr (requires { T::Fields(fields); }) T::Fields(fields);
    RequirementList requirements;
    if constexpr (requires { T::Requires(requirements); }) T::Requires(requirements);
    std::function<void(Component&, SceneComposer&)> compose;
    if constexpr (requires(T & component, SceneComposer & composer) { component.Compose(composer); })
      compose = [](Component& component, SceneComposer& composer) { static_cast<T&>(component).Compose(composer); };
    Add(ComponentType{std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); }, fields.Take(),
                      requirements.Take(), std::move(compose)});
  }

  const ComponentType* Find(std::string_view name) const;
  // The registered type of a component, or null.
  const ComponentType* FindType(const Component& component) const;
  std::vector<std::string> Names() const;

 private:
  void Add(ComponentType type);

  std::map<std::string, ComponentType, std::less<>> m_types;
  std::map<std::type_index, const ComponentType*> m_byType;
};

}  // namespace Platform
