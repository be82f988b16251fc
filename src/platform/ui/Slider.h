#pragma once

#include "platform/core/Ref.h"
#include "platform/input/PointerHandlers.h"
#include "platform/ui/EventList.h"
#include "platform/ui/Selectable.h"

namespace Platform {

template <class T>
class FieldList;

class RectTransform;

// A value between minValue and maxValue, set by pressing or dragging along its box from left to right.
// The optional fill box spans from the left edge to the value, the optional handle box sits on it.
class Slider final : public Selectable, public IPointerDownHandler, public IDragHandler {
 public:
  static void Fields(FieldList<Slider>& fields);  // authored fields of templates

  EventList<float> onValueChanged;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  float minValue() const { return m_min; }
  float maxValue() const { return m_max; }
  bool wholeNumbers() const { return m_wholeNumbers; }
  // Swaps bounds given the wrong way round and clamps the value into them (notifying a change).
  void SetRange(float min, float max);
  void SetWholeNumbers(bool value);

  float value() const { return m_value; }
  // Clamped to the range (and rounded with wholeNumbers); notifies only when the value changes.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  void SetNormalizedValue(float value);

  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;

 private:
  void Set(float value, bool notify);
  void FollowPointer(Vector2 screen);
  void UpdateVisuals();

  float m_min = 0;
  float m_max = 1;
  float m_value = 0;
  bool m_wholeNumbers = false;
};

}  // namespace Platform
