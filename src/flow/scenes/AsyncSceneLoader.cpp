/*
 * Swaps additively loaded scenes beside a host scene that stays loaded. After a start delay, and
 * on each later request, SwitchTo plays the additional animations and rewinds the cover, then
 * starts the Switch task. Switch deals with the scene named by m_currentScene, loads the new one,
 * adapts it with SetUp, and last plays the cover and rewinds the additional animations.
 * m_currentScene changes only after a load has produced a scene, so a failed load leaves the
 * earlier name in it.
 */
#include "flow/scenes/AsyncSceneLoader.h"

#include <exception>

#include "platform/Log.h"
#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/layout/Canvas.h"

namespace Quillmark {

void AsyncSceneLoader::Fields(Platform::FieldList<AsyncSceneLoader>& f) {
  QM_FIELD(f, firstScene);
  QM_FIELD(f, startDelay);
  QM_FIELD(f, mainCamera);
  QM_FIELD(f, fader);
  QM_FIELD(f, additionalAnims);
}

void AsyncSceneLoader::Start() { StartTask(StartAfterDelay()); }

Platform::Task AsyncSceneLoader::StartAfterDelay() {
  co_await Platform::WaitSeconds(startDelay);
  SwitchTo(firstScene);
}

void AsyncSceneLoader::SwitchTo(const std::string& sceneName) {
  for (auto& animation : additionalAnims)
    if (auto* target = animation.Get()) target->Play();
  Platform::ShowHideAnimation* cover = fader.Get();
  if (!cover) {
    StartTask(Switch(sceneName));
    return;
  }
  // The loader may be destroyed before the cover finishes rewinding; the Ref then gives null and
  // no switch starts.
  Platform::Ref<AsyncSceneLoader> self(this);
  cover->Rewind([self, sceneName] {
    if (AsyncSceneLoader* loader = self.Get()) loader->StartTask(loader->Switch(sceneName));
  });
}

Platform::Task AsyncSceneLoader::Switch(std::string sceneName) {
  // Empty until the first switch succeeds, when there is nothing to unload.
  if (!m_currentScene.empty())
    if (Platform::Scene* shown = Platform::SceneManager::GetSceneByName(m_currentScene); shown && shown->isLoaded()) {
      const auto unload = Platform::SceneManager::UnloadSceneAsync(*shown);
      // A refused unload (the last scene loaded) never completes: the new scene comes beside it.
      if (unload->isDone()) co_await *unload;
    }
  std::shared_ptr<Platform::SceneLoadOperation> load;
  try {
    // Additive, because the host scene with this component has to stay loaded next to the new one.
    load = Platform::SceneManager::LoadSceneAsync(sceneName, Platform::LoadSceneMode::Additive);
  } catch (const std::exception& e) {
    Platform::Log::Error("The scene \"" + sceneName + "\" cannot be shown: " + e.what(), gameObject().name);
    co_return;
  }
  co_await *load;
  Platform::Scene* scene = load->scene();
  if (!scene) co_return;
  Platform::SceneManager::SetActiveScene(*scene);
  m_currentScene = sceneName;
  // Done before the cover plays, so the canvases already use the host's camera when the view
  // appears.
  SetUp(*scene);
  if (auto* cover = fader.Get()) cover->Play();
  for (auto& animation : additionalAnims)
    if (auto* target = animation.Get()) target->Rewind();
}

void AsyncSceneLoader::SetUp(Platform::Scene& scene) {
  for (Platform::GameObject* root : scene.GetRootGameObjects()) {
    for (Platform::Canvas* canvas : root->GetComponentsInChildren<Platform::Canvas>(true)) {
      // The tag is read from the canvas's own object; a tag on a parent does not exempt it.
      if (canvas->gameObject().tag == s_desktopTag) continue;
      canvas->renderMode = Platform::RenderMode::ScreenSpaceCamera;
      canvas->worldCamera = mainCamera;
    }
    for (Platform::Camera* camera : root->GetComponentsInChildren<Platform::Camera>(true)) {
      const Platform::GameObject& object = camera->gameObject();
      if (object.tag == s_desktopTag || object.name == s_keptCamera) continue;
      // Destroys the camera component rather than its object, so the scene stops drawing through
      // its own camera while the object's other components stay.
      Platform::Object::Destroy(camera);
    }
  }
}

}  // namespace Quillmark
