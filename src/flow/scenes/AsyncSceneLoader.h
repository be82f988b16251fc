#pragma once

#include <string>
#include <vector>

#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/layout/Camera.h"
#include "platform/resources/Fields.h"

namespace Platform {
class Scene;
}

namespace Quillmark {

// The desktop host scene's swapper: the menus and the game are loaded beside the host, which keeps
// its own camera and frame, and drawn through that camera. Objects tagged "PC" keep their own way of
// drawing. `fader` covers the game view while the scenes are swapped (rewound: covered).
class AsyncSceneLoader : public Platform::Component {
 public:
  static constexpr const char* s_desktopTag = "PC";
  static constexpr const char* s_keptCamera = "Desk Game Camera";

  std::string firstScene;
  float startDelay = 0;
  Platform::Ref<Platform::Camera> mainCamera;
  Platform::Ref<Platform::ShowHideAnimation> fader;
  std::vector<Platform::Ref<Platform::ShowHideAnimation>> additionalAnims;

  // Covers the view, then unloads the scene shown and loads `sceneName` in its place.
  void SwitchTo(const std::string& sceneName);
  const std::string& currentScene() const { return m_currentScene; }

  static void Fields(Platform::FieldList<AsyncSceneLoader>& f);

 protected:
  void Start() override;

 private:
  Platform::Task StartAfterDelay();
  Platform::Task Switch(std::string sceneName);
  void SetUp(Platform::Scene& scene);

  std::string m_currentScene;
};

}  // namespace Quillmark
