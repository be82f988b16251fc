#pragma once

#include "platform/layout/Geometry.h"

namespace Platform {

// The authored placement of a layout box inside its parent's rectangle. Anchors and pivot are
// fractions of the parent's and of the box's own size; the anchored position is the pivot's
// distance from the anchor reference point; the size delta is what the box adds to the anchors' span.
struct RectLayout {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};
};

enum class Axis { Horizontal = 0, Vertical = 1 };

// Pure arithmetic of the layout, shared by the component, the render walk and the tests. The parent
// rectangle is expressed in the parent's own space, relative to the parent's pivot.
namespace Layout {

Vector2 Size(const RectLayout& box, Vector2 parentSize);

// The box's rectangle in its own space, relative to its pivot.
Rect LocalRect(const RectLayout& box, Vector2 parentSize);

// Where the box's pivot lies in the parent's space.
Vector2 PivotInParent(const RectLayout& box, const Rect& parentRect);

// The box's rectangle in the parent's space.
Rect RectInParent(const RectLayout& box, const Rect& parentRect);

// The anchored position that puts the pivot at a given point of the parent's space.
Vector2 AnchoredPositionFor(const RectLayout& box, const Rect& parentRect, Vector2 pivotInParent);

// Offsets: the corners of the box relative to the corners of its anchors.
Vector2 OffsetMin(const RectLayout& box);
Vector2 OffsetMax(const RectLayout& box);
void SetOffsetMin(RectLayout& box, Vector2 value);
void SetOffsetMax(RectLayout& box, Vector2 value);

// Sets the size along one axis, keeping the anchors and the pivot's place.
void SetSizeWithCurrentAnchors(RectLayout& box, Axis axis, float size, Vector2 parentSize);

// The parent rectangle of a box whose parent has the given size and pivot.
constexpr Rect ParentRect(Vector2 parentSize, Vector2 parentPivot) {
  return {-parentSize.x * parentPivot.x, -parentSize.y * parentPivot.y, parentSize.x, parentSize.y};
}

}  // namespace Layout
}  // namespace Platform
