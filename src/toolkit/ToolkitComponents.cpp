#include "toolkit/ToolkitComponents.h"

#include "platform/resources/ComponentRegistry.h"
#include "toolkit/settings/FromItemEditableTextUpdater.h"

namespace Quillmark {

void RegisterToolkitComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  r.Register<FromItemEditableTextUpdater>("FromItemEditableTextUpdater");
}

}  // namespace Quillmark
