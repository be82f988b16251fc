#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/PointerHandlers.h"
#include "platform/layout/Geometry.h"
#include "platform/ui/EventList.h"

namespace Platform {

template <class T>
class FieldList;

class RectTransform;

// A scroll view: drags and the wheel move its content box inside the viewport (its own box unless
// set), clamped so the content never leaves a gap. The normalised position is 0 at the content's
// bottom (left) and 1 at its top (right) on each axis. onValueChanged is raised once in the frame's
// late update whenever the content moved or resized, whoever moved it.
class ScrollRect final : public Component, public IDragHandler, public IScrollHandler {
 public:
  static void Fields(FieldList<ScrollRect>& fields);  // authored fields of templates

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 20;  // pixels per wheel step
  // Seconds a wheel step takes to glide its distance (most of it in the first third); 0 moves at once.
  float scrollEasing = 0;
  EventList<Vector2> onValueChanged;
  // Raised when the player moves the content (a drag, the wheel), not when the game does.
  EventList<> onScrolledByUser;

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 value);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float value);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float value);

  void OnDrag(const PointerEventData& event) override;
  void OnScroll(const PointerEventData& event) override;

 protected:
  void LateUpdate() override;

 private:
  // The content's and the viewport's rectangles, both in the viewport's space.
  bool Bounds(Rect& contentBounds, Rect& viewBounds) const;
  const RectTransform* View() const;
  // Moves the content by a distance in viewport space along the scrollable axes, clamped.
  void MoveContent(Vector2 delta);

  Vector2 m_gliding;  // the wheel's distance still to move
  Vector2 m_lastPosition{-1, -1};
  Vector2 m_lastSize{-1, -1};
};

}  // namespace Platform
