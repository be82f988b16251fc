#pragma once

#include <vector>

#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"

namespace Quillmark {

// A window of the menus that appears and leaves with its show/hide animations.
class PopupWindow : public Platform::Component {
 public:
  bool m_enableAtStart = false;
  Platform::Ref<Platform::GameObject> m_obj;
  std::vector<Platform::Ref<Platform::ShowHideAnimation>> m_animations;

  // Shows the window and plays its animations.
  void Activate();
  // Rewinds the animations and hides the window once the first has finished.
  void Deactivate();

  static void Fields(Platform::FieldList<PopupWindow>& f);

 protected:
  void Start() override;

 private:
  Platform::GameObject* Window();
};

}  // namespace Quillmark
