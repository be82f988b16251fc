/*
 * Copies a control's state to its look by polling it in LateUpdate, so nothing has to notify this
 * component of a change.
 */
#include "toolkit/ui/ControlLook.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace Helper::UI {

void ControlLook::Fields(Platform::FieldList<ControlLook>& f) { QM_FIELD(f, mark); }

void ControlLook::Awake() {
  auto* group = GetComponent<Platform::CanvasGroup>();
  // Uses the object's own group if there is one, since its alpha is overwritten on each
  // LateUpdate.
  m_group = group ? group : &gameObject().AddComponent<Platform::CanvasGroup>();
}

void ControlLook::LateUpdate() {
  const auto* control = GetComponent<Platform::Selectable>();
  if (Platform::CanvasGroup* group = m_group.Get())
    group->alpha = control && !control->IsInteractable() ? s_dimmed : 1.0f;
  // Null for a missing control or one that is not a toggle; `mark` is then left alone.
  const auto* toggle = dynamic_cast<const Platform::Toggle*>(control);
  if (Platform::GameObject* shown = mark.Get(); shown && toggle && shown->activeSelf() != toggle->isOn())
    shown->SetActive(toggle->isOn());
}

}  // namespace Helper::UI
