#include "flow/menus/MenuEvent.h"

#include "platform/ui/MenuAction.h"

namespace Quillmark {

void MenuEvent::Invoke() {
  m_listeners.Invoke();
  // Copied: an action may load a scene, and so change what this event's owner holds.
  const auto wired = targets;
  for (const auto& target : wired) {
    Platform::GameObject* object = target.Get();
    if (!object) continue;
    for (Platform::MenuAction* action : object->GetComponents<Platform::MenuAction>())
      if (action->enabled()) action->Execute();
  }
}

}  // namespace Quillmark
