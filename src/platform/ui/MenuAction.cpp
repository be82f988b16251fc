/*
 * Hooks Execute to the click of a button found at Awake, and unhooks it on destruction because the
 * listener holds a raw this pointer.
 */
#include "platform/ui/MenuAction.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace Platform {

void MenuAction::Awake() {
  if (!executeOnClick) return;
  Button* button = GetComponent<Button>();
  if (!button) return;
  m_button = button;
  m_listener = button->onClick.Add([this] {
    if (isActiveAndEnabled()) Execute();
  });
}

void MenuAction::OnDestroy() {
  if (Button* button = m_button.Get()) button->onClick.Remove(m_listener);
}

}  // namespace Platform
