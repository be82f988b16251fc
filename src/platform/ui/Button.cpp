/*
 * Button's press and hover handlers only set flags, which LateUpdate turns into the image's tint;
 * clicks on either control count only while it is interactable.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

namespace Platform {

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEventData&) { m_pressed = true; }
void Button::OnPointerUp(const PointerEventData&) { m_pressed = false; }
void Button::OnPointerEnter(const PointerEventData&) { m_hovered = true; }
void Button::OnPointerExit(const PointerEventData&) { m_hovered = false; }

void Button::OnDisable() { m_pressed = m_hovered = false; }

Color Button::StateColor() const {
  // The first match wins: pressed and hovered together give pressedColor.
  if (!IsInteractable()) return disabledColor;
  if (m_pressed) return pressedColor;
  return m_hovered || focused ? highlightedColor : normalColor;
}

void Button::LateUpdate() {
  if (!colorTint) return;
  if (auto* image = GetComponent<Image>()) image->color = StateColor();
}

void Toggle::SetIsOn(bool value) {
  if (m_isOn == value) return;
  // Stored before the event is raised, so a listener calling isOn() sees the new state.
  m_isOn = value;
  onValueChanged.Invoke(value);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!m_isOn);
}

}  // namespace Platform
