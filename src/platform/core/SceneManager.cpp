/*
 * Forwards scene calls to the registry of the running Application and keeps no state of its own.
 * The registry is looked up afresh in each call, so the calls need a running Application and throw
 * std::logic_error without one. Scenes come back as references or pointers to objects the registry
 * owns.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/SceneRegistry.h"

namespace Platform {

void SceneManager::RegisterScene(std::string name, Builder build) {
  SceneRegistry::Current().RegisterScene(std::move(name), std::move(build));
}

bool SceneManager::CanLoad(std::string_view name) { return SceneRegistry::Current().CanLoad(name); }

void SceneManager::SetBuildList(std::vector<std::string> names) {
  SceneRegistry::Current().SetBuildList(std::move(names));
}

std::string SceneManager::SceneNameAt(int buildIndex) { return SceneRegistry::Current().SceneNameAt(buildIndex); }

Scene& SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  return SceneRegistry::Current().Load(name, mode);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  return SceneRegistry::Current().LoadAsync(name, mode);
}

Scene& SceneManager::CreateScene(std::string name) { return SceneRegistry::Current().Create(std::move(name)); }

bool SceneManager::UnloadScene(Scene& scene) { return SceneRegistry::Current().Unload(scene); }

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
  auto operation = std::make_shared<AsyncOperation>();
  // The unload is decided before this returns, so nothing is left to wait for. When it is refused,
  // for example for the only loaded scene, the operation is left incomplete, so a caller should
  // not wait on it without checking isLoaded().
  if (UnloadScene(scene)) operation->MarkAsCompleted();
  return operation;
}

Scene& SceneManager::GetActiveScene() { return SceneRegistry::Current().active(); }

bool SceneManager::SetActiveScene(Scene& scene) { return SceneRegistry::Current().SetActive(scene); }

Scene* SceneManager::GetSceneByName(std::string_view name) { return SceneRegistry::Current().FindByName(name); }

size_t SceneManager::sceneCount() { return SceneRegistry::Current().count(); }

Scene& SceneManager::GetSceneAt(size_t index) { return SceneRegistry::Current().At(index); }

void SceneManager::DontDestroyOnLoad(GameObject& object) { SceneRegistry::Current().KeepAcrossLoads(object); }

Scene& SceneManager::DontDestroyOnLoadScene() { return SceneRegistry::Current().keptScene(); }

}  // namespace Platform
