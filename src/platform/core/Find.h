#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace Platform {

namespace detail {
template <class Visit>
void ForEachLoadedScene(Visit visit) {
  visit(SceneManager::DontDestroyOnLoadScene());
  for (size_t i = 0; i < SceneManager::sceneCount(); ++i) visit(SceneManager::GetSceneAt(i));
}
}  // namespace detail

// The first component of type T in any loaded scene (objects kept across loads first, then scenes
// in load order, each depth first); active objects only unless asked.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  T* found = nullptr;
  detail::ForEachLoadedScene([&](Scene& scene) {
    for (size_t i = 0; !found && i < scene.rootCount(); ++i) {
      GameObject& root = scene.GetRoot(i);
      if (!root.IsDestroying()) found = root.GetComponentInChildren<T>(includeInactive);
    }
  });
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> found;
  detail::ForEachLoadedScene([&](Scene& scene) {
    for (size_t i = 0; i < scene.rootCount(); ++i) {
      GameObject& root = scene.GetRoot(i);
      if (root.IsDestroying()) continue;
      for (T* t : root.GetComponentsInChildren<T>(includeInactive)) found.push_back(t);
    }
  });
  return found;
}

}  // namespace Platform
