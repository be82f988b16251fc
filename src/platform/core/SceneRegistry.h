#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"

namespace Platform {

class Component;
class GameObject;
class Scene;

// The scenes of one Application and the per-frame walks over their components. SceneManager and
// GameObject are its public face; this class is what they share.
class SceneRegistry {
 public:
  SceneRegistry();
  ~SceneRegistry();
  SceneRegistry(const SceneRegistry&) = delete;
  SceneRegistry& operator=(const SceneRegistry&) = delete;

  // The running application's registry; throws std::logic_error when there is none.
  static SceneRegistry& Current();

  void RegisterScene(std::string name, SceneManager::Builder build);
  bool CanLoad(std::string_view name) const;
  void SetBuildList(std::vector<std::string> names) { m_buildList = std::move(names); }
  std::string SceneNameAt(int buildIndex) const;
  Scene& Load(std::string_view name, LoadSceneMode mode);
  std::shared_ptr<SceneLoadOperation> LoadAsync(std::string_view name, LoadSceneMode mode);
  Scene& Create(std::string name);
  bool Unload(Scene& scene);

  Scene& active() const { return *m_active; }
  bool SetActive(Scene& scene);
  Scene* FindByName(std::string_view name) const;
  size_t count() const noexcept { return m_scenes.size(); }
  Scene& At(size_t index) const { return *m_scenes.at(index); }
  Scene& keptScene() const { return *m_kept; }
  void KeepAcrossLoads(GameObject& object);

  void MarkForDestruction(GameObject& object);
  void MarkForDestruction(Component& component);

  // Frame phases, in the order the Application calls them.
  void BeginFrame();
  void RunPendingLoads();
  void RunStartAndUpdate();
  void RunLateUpdate();
  // Runs OnDisable/OnDestroy of everything marked and frees it, then frees unloaded scenes.
  void ProcessDestroyed();
  void EndFrame();
  // Unloads everything, the kept scene included (the application is ending).
  void Shutdown();

  // Calls a lifecycle hook; an exception is logged with the object's name instead of escaping.
  static void Invoke(Component& component, void (Component::*hook)(), const char* hookName);
  // True while some hook runs: freeing objects then could free the caller.
  static bool InHook() noexcept { return s_hookDepth > 0; }
  // Told of every change to what the frame loop would visit: objects made, moved, activated or
  // destroyed, components added, enabled, disabled or started. The walk of the last frame is used
  // again until one of these happens, so a frame does not pass over the inactive objects of a long
  // list (the chunks of a long conversation) when nothing changed.
  static void TreeChanged() noexcept { ++s_treeVersion; }

 private:
  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<SceneLoadOperation> operation;
  };

  Scene& Build(std::string_view name);
  void Detach(Scene& scene);
  static void MarkSubtree(GameObject& object);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void CollectActive(std::vector<Component*>& out) const;
  // Between frames, outside hooks and tasks, nothing runs on the objects, so they go at once.
  void FlushIfIdle();

  static int s_hookDepth;
  static uint64_t s_treeVersion;

  std::map<std::string, SceneManager::Builder, std::less<>> m_builders;
  std::vector<std::unique_ptr<Scene>> m_scenes;
  std::unique_ptr<Scene> m_kept;
  std::vector<std::unique_ptr<Scene>> m_unloaded;
  Scene* m_active = nullptr;
  std::vector<Ref<GameObject>> m_destroyObjects;
  std::vector<Ref<Component>> m_destroyComponents;
  std::vector<PendingLoad> m_pendingLoads;
  std::vector<std::string> m_buildList;
  // The components the last walk found, kept while s_treeVersion is m_walkVersion; its pointers
  // are never read after a change, when they may no longer be valid.
  std::vector<Component*> m_walk;
  uint64_t m_walkVersion = 0;
  bool m_inFrame = false;
  bool m_destroying = false;
  bool m_shutDown = false;
};

}  // namespace Platform
