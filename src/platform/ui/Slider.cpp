/*
 * Keeps a slider's value inside its range and shows it by moving the anchors of the fill and
 * handle boxes. The setters and the pointer handlers all end in Set, which clamps, rounds, stores,
 * redraws and only then notifies, so a listener sees the new value and visuals.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"

namespace Platform {

void Slider::SetRange(float min, float max) {
  if (min > max) std::swap(min, max);
  m_min = min;
  m_max = max;
  Set(m_value, true);
}

void Slider::SetWholeNumbers(bool value) {
  m_wholeNumbers = value;
  Set(m_value, true);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

// An empty range would divide by zero, so it reads as 0.
float Slider::normalizedValue() const { return m_max == m_min ? 0 : (m_value - m_min) / (m_max - m_min); }

void Slider::SetNormalizedValue(float value) { Set(m_min + (m_max - m_min) * std::clamp(value, 0.0f, 1.0f), true); }

void Slider::Set(float value, bool notify) {
  // NaN would pass through the clamp and differ from itself, notifying on every call.
  if (std::isnan(value)) return;
  value = std::clamp(value, m_min, m_max);
  if (m_wholeNumbers) value = std::round(value);
  const bool changed = value != m_value;
  m_value = value;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (fillRect) fillRect->SetAnchors({0, fillRect->anchorMin().y}, {t, fillRect->anchorMax().y});
  if (handleRect) handleRect->SetAnchors({t, handleRect->anchorMin().y}, {t, handleRect->anchorMax().y});
}

void Slider::FollowPointer(Vector2 screen) {
  const auto* box = GetComponent<RectTransform>();
  if (!box || !IsInteractable()) return;
  const Rect r = box->rect();
  if (r.width <= 0) return;
  // The pointer is brought into the box's own space, where r.x is the left edge: x 25 in a box
  // from -50, 200 wide, gives 75 / 200 = 0.375.
  const Vector2 local = box->LocalToWorld().Inverse().Apply(screen);
  SetNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEventData& event) { FollowPointer(event.position); }
void Slider::OnDrag(const PointerEventData& event) { FollowPointer(event.position); }

}  // namespace Platform
