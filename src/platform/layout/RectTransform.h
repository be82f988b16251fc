#pragma once

#include <array>
#include <cstddef>

#include "platform/core/Component.h"
#include "platform/layout/Geometry.h"
#include "platform/layout/LayoutMath.h"

namespace Platform {

template <class T>
class FieldList;

class Canvas;

// The layout box of an interface object: its placement in the parent's box (anchors, pivot, anchored
// position, size delta), its local scale and rotation about the view axis. The box of a root canvas
// is driven by the canvas: the screen's size over the scale factor, centred on the screen.
// Setting anchors or the pivot keeps the anchored position and the size delta (the box moves).
// World space is the screen in pixels (origin bottom-left), the space the main camera shows 1:1.
class RectTransform final : public Component {
 public:
  RectTransform() { SkipFrameHooks(); }
  static void Fields(FieldList<RectTransform>& fields);  // authored fields of templates

  Vector2 anchorMin() const { return m_layout.anchorMin; }
  Vector2 anchorMax() const { return m_layout.anchorMax; }
  Vector2 pivot() const { return m_layout.pivot; }
  Vector2 anchoredPosition() const { return m_layout.anchoredPosition; }
  Vector3 anchoredPosition3D() const { return Vector3(m_layout.anchoredPosition, m_z); }
  Vector2 sizeDelta() const { return m_layout.sizeDelta; }
  Vector3 localScale() const { return m_localScale; }
  float localRotation() const { return m_rotation; }  // degrees, counter-clockwise
  const RectLayout& layout() const { return m_layout; }

  void SetAnchorMin(Vector2 value) { m_layout.anchorMin = value; }
  void SetAnchorMax(Vector2 value) { m_layout.anchorMax = value; }
  void SetAnchors(Vector2 min, Vector2 max) {
    m_layout.anchorMin = min;
    m_layout.anchorMax = max;
  }
  void SetPivot(Vector2 value) { m_layout.pivot = value; }
  void SetAnchoredPosition(Vector2 value) { m_layout.anchoredPosition = value; }
  void SetAnchoredPosition3D(Vector3 value) {
    m_layout.anchoredPosition = value.xy();
    m_z = value.z;
  }
  void SetSizeDelta(Vector2 value) { m_layout.sizeDelta = value; }
  void SetLocalScale(Vector3 value) { m_localScale = value; }
  void SetLocalRotation(float degrees) { m_rotation = degrees; }
  void SetLayout(const RectLayout& layout) { m_layout = layout; }

  Vector2 offsetMin() const { return Layout::OffsetMin(m_layout); }
  Vector2 offsetMax() const { return Layout::OffsetMax(m_layout); }
  void SetOffsetMin(Vector2 value) { Layout::SetOffsetMin(m_layout, value); }
  void SetOffsetMax(Vector2 value) { Layout::SetOffsetMax(m_layout, value); }

  // The box in its own space, relative to its pivot.
  Rect rect() const;
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetWidth(float width) { SetSizeWithCurrentAnchors(Axis::Horizontal, width); }
  void SetHeight(float height) { SetSizeWithCurrentAnchors(Axis::Vertical, height); }

  // The layout box of the parent object; null at a root or under an object without one.
  RectTransform* parentRect() const;
  // The box in its parent's space.
  Rect RectInParent() const;

  // Own space to the parent's (the parent's pivot is the origin) and to world (screen) space.
  Transform2D LocalToParent() const;
  Transform2D LocalToWorld() const;
  // Same, given the parent's world map and rectangle: lets a tree walk place every box in one pass.
  Transform2D LocalToWorld(const Transform2D& parentWorld, const Rect& parentRect) const;

  // The pivot in world space, and the overall scale along the parents.
  Vector2 position() const;
  Vector2 lossyScale() const;
  // Bottom-left, top-left, top-right, bottom-right, in world space.
  std::array<Vector2, 4> GetWorldCorners() const;
  // The smallest screen rectangle holding the box (its exact rectangle when nothing rotates).
  Rect ScreenRect() const;
  bool ContainsScreenPoint(Vector2 point) const;

  // Moves the object under `parent` (null: to the scene root). With keepScreenPosition the box keeps
  // its pivot's place, its size and its overall scale on screen; otherwise its authored values stay.
  void SetParent(RectTransform* parent, bool keepScreenPosition = true);
  // Position among the parent's children (or among the scene's roots): later siblings draw on top.
  size_t GetSiblingIndex() const { return gameObject().GetSiblingIndex(); }
  void SetSiblingIndex(size_t index) { gameObject().SetSiblingIndex(index); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(static_cast<size_t>(-1)); }

  // Set by a root canvas on its own box.
  void SetDrivingCanvas(const Canvas* canvas) { m_canvas = canvas; }
  const Canvas* drivingCanvas() const { return m_canvas; }

 private:
  // The parent's box in its own space and its world map (a zero box at the origin at a root).
  void ParentFrame(Transform2D& world, Rect& rect) const;

  RectLayout m_layout;
  float m_z = 0;
  Vector3 m_localScale{1, 1, 1};
  float m_rotation = 0;
  const Canvas* m_canvas = nullptr;
};

}  // namespace Platform
