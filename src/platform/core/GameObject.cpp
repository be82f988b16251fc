/*
 * Builds and edits the tree of scene objects and turns changes in it into component hooks. Create
 * and SetParent first link an object into its owner's list, a parent's children or a scene's
 * roots, then call RefreshActivation, which runs hooks only where the active state differs from
 * the stored one. AddComponent does the same Awake and OnEnable steps for one component. Hooks can
 * call back into this code, so flags are written before a hook runs and read again after it.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/TaskScheduler.h"

namespace Platform {

namespace {

// Takes the owning pointer of `object` out of `container`.
std::unique_ptr<GameObject> TakeFrom(std::vector<std::unique_ptr<GameObject>>& container, const GameObject* object) {
  auto it = std::find_if(container.begin(), container.end(), [&](const auto& p) { return p.get() == object; });
  if (it == container.end()) return nullptr;
  // Moved out before the erase, which would otherwise free the object along with its slot.
  std::unique_ptr<GameObject> owned = std::move(*it);
  container.erase(it);
  return owned;
}

// Depth first, parent before children. An inactive or dying object hides its whole subtree from
// the search.
GameObject* FindInTree(GameObject& object, std::string_view name) {
  if (object.IsDestroying() || !object.activeInHierarchy()) return nullptr;
  if (object.name == name) return &object;
  for (size_t i = 0; i < object.childCount(); ++i)
    if (GameObject* found = FindInTree(object.GetChild(i), name)) return found;
  return nullptr;
}

GameObject* FindTagInTree(GameObject& object, std::string_view tag) {
  if (object.IsDestroying() || !object.activeInHierarchy()) return nullptr;
  if (object.tag == tag) return &object;
  for (size_t i = 0; i < object.childCount(); ++i)
    if (GameObject* found = FindTagInTree(object.GetChild(i), tag)) return found;
  return nullptr;
}

// Calls visit on one root after another, the scene kept across loads first, and stops at the first
// non-null result.
template <class Visit>
GameObject* SearchRoots(Visit visit) {
  auto search = [&](Scene& scene) -> GameObject* {
    for (size_t i = 0; i < scene.rootCount(); ++i)
      if (GameObject* found = visit(scene.GetRoot(i))) return found;
    return nullptr;
  };
  if (GameObject* found = search(SceneManager::DontDestroyOnLoadScene())) return found;
  for (size_t i = 0; i < SceneManager::sceneCount(); ++i)
    if (GameObject* found = search(SceneManager::GetSceneAt(i))) return found;
  return nullptr;
}

}  // namespace

GameObject::GameObject(std::string objectName, Scene& owner) : name(std::move(objectName)), m_scene(&owner) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, GameObject* parent) {
  if (!parent) return Create(std::move(name), SceneManager::GetActiveScene());
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), *parent->m_scene));
  GameObject& created = *object;
  created.m_parent = parent;
  // A child of a dying parent is marked dying too, so it stays inactive and components added to it
  // run no Awake or OnEnable.
  created.m_destroying = parent->m_destroying;
  parent->m_children.push_back(std::move(object));
  SceneRegistry::TreeChanged();
  created.RefreshActivation(parent->m_activeInHierarchy);
  return created;
}

GameObject& GameObject::Create(std::string name, Scene& scene) {
  auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
  GameObject& created = *object;
  created.m_destroying = !scene.isLoaded();
  scene.m_roots.push_back(std::move(object));
  SceneRegistry::TreeChanged();
  created.RefreshActivation(scene.isLoaded());
  return created;
}

GameObject& GameObject::root() {
  GameObject* top = this;
  while (top->m_parent) top = top->m_parent;
  return *top;
}

void GameObject::SetActive(bool value) {
  if (m_activeSelf == value) return;
  m_activeSelf = value;
  // A root has no parent, so its scene's loaded state takes that place.
  RefreshActivation(m_parent ? m_parent->m_activeInHierarchy : m_scene->isLoaded());
}

void GameObject::RefreshActivation(bool parentActive) {
  const bool active = parentActive && m_activeSelf && !m_destroying;
  // Children depend on this object only through the flag, so an unchanged flag ends the walk. If A
  // holds B, B holds C and B is switched off, deactivating A stops at B and never visits C.
  if (active == m_activeInHierarchy) return;
  m_activeInHierarchy = active;
  SceneRegistry::TreeChanged();
  if (active)
    ActivateComponents();
  else
    DeactivateComponents();
  // Hooks may have moved or added children: walk a copy and skip those that left.
  std::vector<GameObject*> children;
  children.reserve(m_children.size());
  for (const auto& child : m_children) children.push_back(child.get());
  // Passes the current flag rather than the local one, since a hook may have switched this object
  // again.
  for (GameObject* child : children)
    if (child->m_parent == this) child->RefreshActivation(m_activeInHierarchy);
}

void GameObject::ActivateComponents() {
  // A copy, because a hook that adds a component can reallocate m_components. The newcomer needs
  // no visit here: AddComponent runs its hooks itself, the object being active already.
  std::vector<Component*> components;
  components.reserve(m_components.size());
  for (const auto& c : m_components) components.push_back(c.get());
  for (Component* c : components) {
    // An earlier hook may have deactivated the object; the remaining components then wait for the
    // next activation.
    if (!m_activeInHierarchy) return;
    if (c->m_destroying) continue;
    if (!c->m_awake) {
      c->m_awake = true;
      SceneRegistry::Invoke(*c, &Component::Awake, "Awake");
    }
    // Awake may have changed any of these. If it called SetEnabled(false) and then
    // SetEnabled(true), OnEnable has already run, and m_enabledNotified prevents a second call.
    if (m_activeInHierarchy && c->m_enabled && !c->m_enabledNotified && !c->m_destroying) {
      c->m_enabledNotified = true;
      SceneRegistry::Invoke(*c, &Component::OnEnable, "OnEnable");
    }
  }
}

void GameObject::DeactivateComponents() {
  std::vector<Component*> components;
  components.reserve(m_components.size());
  for (const auto& c : m_components) components.push_back(c.get());
  for (Component* c : components) {
    if (m_activeInHierarchy) return;
    if (c->m_enabledNotified) {
      c->m_enabledNotified = false;
      SceneRegistry::Invoke(*c, &Component::OnDisable, "OnDisable");
    }
    // Outside the check above, because a disabled component can still own running tasks.
    if (c->m_taskCount > 0) Application::Current().Tasks().StopOwnedBy(*c);
  }
}

void GameObject::SetParent(GameObject* newParent) {
  if (newParent == m_parent) return;
  // Walks up from the new parent before anything is moved, so a throw leaves the tree as it was.
  for (GameObject* p = newParent; p; p = p->m_parent)
    if (p == this)
      throw std::invalid_argument("cannot make \"" + name + "\" a child of itself or of its own descendant");
  if (m_destroying || (newParent && newParent->m_destroying)) {
    Log::Warning("an object being destroyed cannot change parent", name);
    return;
  }
  // Must come before m_parent changes, since the old parent tells which list owns the object.
  // Until it is pushed into the new list, self is the sole owner.
  std::unique_ptr<GameObject> self = m_parent ? TakeFrom(m_parent->m_children, this) : TakeFrom(m_scene->m_roots, this);
  SceneRegistry::TreeChanged();
  m_parent = newParent;
  if (newParent) {
    // Descendants store their own scene pointer, so the whole subtree is updated.
    if (newParent->m_scene != m_scene) SetSceneRecursive(*newParent->m_scene);
    newParent->m_children.push_back(std::move(self));
  } else {
    m_scene->m_roots.push_back(std::move(self));
  }
  // Moving between two active parents changes no flag and so runs no hooks.
  RefreshActivation(newParent ? newParent->m_activeInHierarchy : m_scene->isLoaded());
}

void GameObject::SetSceneRecursive(Scene& owner) {
  m_scene = &owner;
  for (const auto& child : m_children) child->SetSceneRecursive(owner);
}

size_t GameObject::GetSiblingIndex() const {
  const auto& siblings = m_parent ? m_parent->m_children : m_scene->m_roots;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

void GameObject::SetSiblingIndex(size_t index) {
  auto& siblings = m_parent ? m_parent->m_children : m_scene->m_roots;
  if (siblings.empty()) return;
  const size_t from = GetSiblingIndex();
  // The empty list returned above, so the subtraction cannot wrap.
  const size_t to = std::min(index, siblings.size() - 1);
  if (from != to) SceneRegistry::TreeChanged();
  const auto at = [&](size_t i) { return siblings.begin() + static_cast<std::ptrdiff_t>(i); };
  // The other siblings keep their relative order. In A B C D, moving A to 2 rotates [0, 3) and
  // gives B C A D; moving D to 1 rotates [1, 4) and gives A D B C.
  if (from < to)
    std::rotate(at(from), at(from + 1), at(to + 1));
  else if (to < from)
    std::rotate(at(to), at(from), at(from + 1));
}

// Consumes one name per pass and follows only the first match, without backtracking to a later
// sibling of the same name. Inactive children match too, and an empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& child : current->m_children)
      if (!child->m_destroying && child->name == part) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(current);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) throw std::invalid_argument("AddComponent on \"" + name + "\" was given no component");
  if (component->m_gameObject) throw std::invalid_argument("the component already belongs to an object");
  Component& added = *component;
  // Set before the hooks below, which may call gameObject().
  added.m_gameObject = this;
  added.m_destroying = m_destroying;
  m_components.push_back(std::move(component));
  SceneRegistry::TreeChanged();
  // On an inactive object no hook runs now; ActivateComponents calls Awake later.
  if (m_activeInHierarchy && !m_destroying) {
    added.m_awake = true;
    SceneRegistry::Invoke(added, &Component::Awake, "Awake");
    if (m_activeInHierarchy && added.m_enabled && !added.m_enabledNotified && !added.m_destroying) {
      added.m_enabledNotified = true;
      SceneRegistry::Invoke(added, &Component::OnEnable, "OnEnable");
    }
  }
  return added;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  if (nameOrPath.find('/') == std::string_view::npos)
    return SearchRoots([&](GameObject& root) { return FindInTree(root, nameOrPath); });
  const size_t slash = nameOrPath.find('/');
  const std::string_view rootName = nameOrPath.substr(0, slash);
  const std::string_view rest = nameOrPath.substr(slash + 1);
  // FindChild ignores activity, so the result is checked here. A root whose path fails returns
  // null, and the search goes on to the next root.
  return SearchRoots([&](GameObject& root) -> GameObject* {
    if (root.IsDestroying() || !root.activeInHierarchy() || root.name != rootName) return nullptr;
    GameObject* found = root.FindChild(rest);
    return found && found->activeInHierarchy() ? found : nullptr;
  });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return SearchRoots([&](GameObject& root) { return FindTagInTree(root, tag); });
}

}  // namespace Platform
