#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

namespace Platform {

class GameObject;

enum class LoadSceneMode { Single, Additive };

// The pending load of LoadSceneAsync; completes in the frame the scene was loaded.
class SceneLoadOperation : public AsyncOperation {
 public:
  // The loaded scene, null before completion or when the load failed.
  Scene* scene() const { return m_scene.Get(); }
  // Empty on success; the reason otherwise (the failure is also logged).
  const std::string& error() const noexcept { return m_error; }

 private:
  friend class SceneRegistry;
  Ref<Scene> m_scene;
  std::string m_error;
};

// Scenes of the running Application (static front of its scene registry). A scene is built either by
// a builder registered from code or from the file scenes/<name>.json under the resource root.
// Objects kept across loads live in a scene of their own, updated before the others.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  // Makes `name` loadable from code; a registered builder takes precedence over a scene file.
  static void RegisterScene(std::string name, Builder build);
  // True when a builder or a scene file exists for `name`.
  static bool CanLoad(std::string_view name);
  // The scenes of the build in order (index 0 is the first scene the game shows).
  static void SetBuildList(std::vector<std::string> names);
  // The name at a build index; empty when the index is outside the list.
  static std::string SceneNameAt(int buildIndex);

  // Loads at once. Single: every loaded scene is unloaded (its objects are destroyed at the end of
  // the frame, objects kept across loads survive) and the new scene becomes active. Additive: the
  // scene is added; the active scene stays. Throws ResourceError naming the scene or file when it
  // cannot be loaded; nothing is unloaded then.
  static Scene& LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at the start of the next frame and completes the operation then. Throws ResourceError at
  // once when no such scene exists; a file that fails to load later is reported in error().
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name,
                                                            LoadSceneMode mode = LoadSceneMode::Single);
  // An empty loaded scene (not made active).
  static Scene& CreateScene(std::string name);
  // Unloads the scene: isLoaded() turns false and its objects are destroyed at the end of the frame.
  // The last loaded scene cannot be unloaded: false and an error in the log. When the active scene
  // goes, the first remaining scene becomes active.
  static bool UnloadScene(Scene& scene);
  // As UnloadScene; the operation completes at once (or stays incomplete when refused).
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);

  static Scene& GetActiveScene();
  // False when the scene is not loaded.
  static bool SetActiveScene(Scene& scene);
  static Scene* GetSceneByName(std::string_view name);
  // Loaded scenes, without the scene of objects kept across loads.
  static size_t sceneCount();
  static Scene& GetSceneAt(size_t index);

  // Keeps the object's root (with its subtree) across scene loads.
  static void DontDestroyOnLoad(GameObject& object);
  static Scene& DontDestroyOnLoadScene();
};

}  // namespace Platform
