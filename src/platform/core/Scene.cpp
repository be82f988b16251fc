/*
 * Lists a scene's roots as a snapshot, without those already marked for destruction.
 */
#include "platform/core/Scene.h"

#include "platform/core/GameObject.h"

namespace Platform {

Scene::Scene(std::string name) : m_name(std::move(name)) {}

// Defined here, where GameObject is complete, because m_roots deletes its objects through
// unique_ptr.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  roots.reserve(m_roots.size());
  for (const auto& root : m_roots)
    if (!root->IsDestroying()) roots.push_back(root.get());
  return roots;
}

}  // namespace Platform
