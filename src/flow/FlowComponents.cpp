/*
 * Registers the flow components by name in the shared component registry, so that scene and
 * template files can refer to them. Loader, scene and menu components come from their own
 * registration functions, the rest are registered here. The names are the strings the files use,
 * so changing one breaks the files that contain it.
 */
#include "flow/FlowComponents.h"

#include "flow/loader/LoaderComponents.h"
#include "flow/menus/MenuComponents.h"
#include "flow/popup/Popup.h"
#include "flow/popup/PopupActions.h"
#include "flow/popup/PopupCanvasConfiguration.h"
#include "flow/popup/PopupWindow.h"
#include "flow/queue/PlayerInputButton.h"
#include "flow/queue/Queue.h"
#include "flow/scenes/SceneComponents.h"
#include "flow/texts/EditableText.h"
#include "flow/texts/MultilangText.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterFlowComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  RegisterLoaderComponents();
  RegisterSceneComponents();
  RegisterMenuComponents();
  r.Register<Queue>("Queue");
  r.Register<PlayerInputButton>("PlayerInputButton");
  r.Register<MultilangText>("MultilangText");
  r.Register<EditableText>("EditableText");
  r.Register<Popup>("Popup");
  r.Register<PopupCanvasConfiguration>("PopupCanvasConfiguration");
  r.Register<PopupWindow>("PopupWindow");
  r.Register<PopupAction>("PopupAction");
  r.Register<ConfirmationPopupAction>("ConfirmationPopupAction");
  r.Register<FileExistsConditionalPopupAction>("FileExistsConditionalPopupAction");
  // Not a registration: this links the interface texts to the language setting.
  MultilangText::FollowLanguage();
}

}  // namespace Quillmark
