#include "platform/ui/Button.h"

namespace Platform {

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

void Toggle::SetIsOn(bool value) {
  if (m_isOn == value) return;
  m_isOn = value;
  onValueChanged.Invoke(value);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!m_isOn);
}

}  // namespace Platform
