#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace Platform {

class Scene;

// A scene object: a node of a scene's tree that owns its children and its components.
// Created with GameObject::Create (or from a scene or template file); freed by Object::Destroy at
// the end of the frame. Main thread only.
class GameObject final : public Object {
 public:
  // Creates an active object at the root of the active scene, or as the last child of `parent`.
  static GameObject& Create(std::string name = "GameObject", GameObject* parent = nullptr);
  // Creates an active object at the root of `scene`.
  static GameObject& Create(std::string name, Scene& scene);

  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  bool activeSelf() const noexcept { return m_activeSelf; }
  // Active itself and every parent active.
  bool activeInHierarchy() const noexcept { return m_activeInHierarchy; }
  // Activating runs Awake (first time) and OnEnable on the components of every object that becomes
  // active in the hierarchy, parents before children; deactivating runs OnDisable the same way and
  // stops their tasks.
  void SetActive(bool value);
  bool IsDestroying() const noexcept { return m_destroying; }

  Scene& scene() const noexcept { return *m_scene; }
  GameObject* parent() const noexcept { return m_parent; }
  GameObject& root();
  size_t childCount() const noexcept { return m_children.size(); }
  GameObject& GetChild(size_t index) const { return *m_children.at(index); }
  // Moves this object (with its subtree) under `newParent`, or to the root of its scene when null.
  // Throws std::invalid_argument when that would make it its own ancestor.
  void SetParent(GameObject* newParent);
  // Place among the parent's children (or the scene's roots), which is also the interface's drawing
  // order; SetSiblingIndex moves the object there (an index past the end means last).
  size_t GetSiblingIndex() const;
  void SetSiblingIndex(size_t index);
  // A descendant by path of names, "Panel/Button"; null when there is none.
  GameObject* FindChild(std::string_view path) const;

  template <class T, class... Args>
  requires std::is_base_of_v<Component, T> T& AddComponent(Args&&... args) {
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // Takes ownership; runs Awake and OnEnable at once when this object is active in the hierarchy.
  Component& AddComponent(std::unique_ptr<Component> component);
  size_t componentCount() const noexcept { return m_components.size(); }
  Component& GetComponentAt(size_t index) const { return *m_components.at(index); }

  // The first component of type T on this object (components being destroyed are skipped).
  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_components)
      if (auto* found = dynamic_cast<T*>(c.get()); found && !c->m_destroying) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroying) found.push_back(t);
    return found;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (const auto& child : m_children)
      if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
  }
  // This object first, then its parents up to the root.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* o = this; o; o = o->m_parent)
      if (includeInactive || o->m_activeInHierarchy)
        if (T* found = o->GetComponent<T>()) return found;
    return nullptr;
  }

  // Searches every loaded scene (active objects only): a name, or a path "Root/Child" from a root.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);

 private:
  friend class Object;
  friend class Component;
  friend class Scene;
  friend class SceneRegistry;

  GameObject(std::string objectName, Scene& owner);

  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (auto* t : GetComponents<T>()) found.push_back(t);
    for (const auto& child : m_children) child->CollectInChildren(found, includeInactive);
  }

  // Recomputes activeInHierarchy below here and runs the hooks of what changed.
  void RefreshActivation(bool parentActive);
  void ActivateComponents();
  void DeactivateComponents();
  void SetSceneRecursive(Scene& owner);

  Scene* m_scene;
  GameObject* m_parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> m_children;
  std::vector<std::unique_ptr<Component>> m_components;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = false;
  bool m_destroying = false;
};

template <class T>
T* Component::GetComponent() const {
  return m_gameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return m_gameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return m_gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return m_gameObject->GetComponentInParent<T>(includeInactive);
}

}  // namespace Platform
