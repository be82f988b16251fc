/*
 * Converts between a box's authored values and actual rectangles. Size and the anchor reference
 * point are the building blocks: LocalRect lays the size around the pivot, and RectInParent shifts
 * that to where the pivot lies in the parent. The setters solve the same equations backwards and
 * write only the position and the size delta.
 */
#include "platform/layout/LayoutMath.h"

namespace Platform::Layout {

Vector2 Size(const RectLayout& box, Vector2 parentSize) {
  return Vector2::Scale(box.anchorMax - box.anchorMin, parentSize) + box.sizeDelta;
}

Rect LocalRect(const RectLayout& box, Vector2 parentSize) {
  const Vector2 size = Size(box, parentSize);
  return {-size.x * box.pivot.x, -size.y * box.pivot.y, size.x, size.y};
}

namespace {

Vector2 AnchorReference(const RectLayout& box, const Rect& parentRect) {
  const Vector2 lo = parentRect.min() + Vector2::Scale(box.anchorMin, parentRect.size());
  const Vector2 hi = parentRect.min() + Vector2::Scale(box.anchorMax, parentRect.size());
  // The pivot picks a point between the anchors: with anchors 0 and 1 on a parent from -100 to
  // 100, a pivot of 0.25 gives -50.
  return lo + Vector2::Scale(hi - lo, box.pivot);
}

}  // namespace

Vector2 PivotInParent(const RectLayout& box, const Rect& parentRect) {
  return AnchorReference(box, parentRect) + box.anchoredPosition;
}

Rect RectInParent(const RectLayout& box, const Rect& parentRect) {
  const Rect local = LocalRect(box, parentRect.size());
  const Vector2 pivot = PivotInParent(box, parentRect);
  return {pivot.x + local.x, pivot.y + local.y, local.width, local.height};
}

Vector2 AnchoredPositionFor(const RectLayout& box, const Rect& parentRect, Vector2 pivotInParent) {
  return pivotInParent - AnchorReference(box, parentRect);
}

Vector2 OffsetMin(const RectLayout& box) { return box.anchoredPosition - Vector2::Scale(box.sizeDelta, box.pivot); }

Vector2 OffsetMax(const RectLayout& box) {
  return box.anchoredPosition + Vector2::Scale(box.sizeDelta, Vector2{1, 1} - box.pivot);
}

void SetOffsetMin(RectLayout& box, Vector2 value) {
  const Vector2 change = value - OffsetMin(box);
  box.sizeDelta -= change;
  // Moving the pivot by this share holds the opposite corner still. With size delta 100, position
  // 0 and pivot 0.5, raising the minimum from -50 to -30 gives 80 and 10, so the maximum stays at
  // 50.
  box.anchoredPosition += Vector2::Scale(change, Vector2{1, 1} - box.pivot);
}

void SetOffsetMax(RectLayout& box, Vector2 value) {
  const Vector2 change = value - OffsetMax(box);
  box.sizeDelta += change;
  box.anchoredPosition += Vector2::Scale(change, box.pivot);
}

void SetSizeWithCurrentAnchors(RectLayout& box, Axis axis, float size, Vector2 parentSize) {
  const int i = static_cast<int>(axis);
  // In a parent 200 wide with anchors 0 and 1, a size of 150 needs a delta of -50.
  box.sizeDelta[i] = size - parentSize[i] * (box.anchorMax[i] - box.anchorMin[i]);
}

}  // namespace Platform::Layout
