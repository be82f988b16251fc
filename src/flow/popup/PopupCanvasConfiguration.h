#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/layout/Camera.h"
#include "platform/resources/Fields.h"

namespace Quillmark {

// Placed in a game scene: makes the popup draw in that scene's camera space, on the sorting layer
// "Top", above the scene's own interface.
class PopupCanvasConfiguration : public Platform::Component {
 public:
  Platform::Ref<Platform::Camera> gameCamera;

  static void Fields(Platform::FieldList<PopupCanvasConfiguration>& f);

 protected:
  void Start() override;
};

}  // namespace Quillmark
