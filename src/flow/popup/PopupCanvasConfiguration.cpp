/*
 * Draws the popup through this scene's camera on the "Top" sorting layer, creating the popup if
 * needed; since the popup outlives scenes, each scene's camera has to be handed to its canvas
 * anew.
 */
#include "flow/popup/PopupCanvasConfiguration.h"

#include "flow/popup/Popup.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"

namespace Quillmark {

void PopupCanvasConfiguration::Fields(Platform::FieldList<PopupCanvasConfiguration>& f) { QM_FIELD(f, gameCamera); }

void PopupCanvasConfiguration::Start() {
  Popup& popup = Popup::instance();
  auto* canvas = popup.gameObject().root().GetComponentInChildren<Platform::Canvas>(true);
  if (!canvas) return;
  canvas->renderMode = Platform::RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = gameCamera;
  canvas->sortingLayerName = "Top";
}

}  // namespace Quillmark
