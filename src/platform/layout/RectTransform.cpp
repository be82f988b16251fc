/*
 * Turns authored layouts into sizes, maps and screen positions, climbing through the parent boxes
 * on each call instead of caching results. ParentFrame fetches the parent's map and rectangle, and
 * the layout arithmetic then places the box within them. For rect and LocalToWorld, a box driven
 * by a canvas ends the climb, since the screen alone determines it. The LocalToWorld overload that
 * is given the parent's frame does a single step, so a walk from the top down avoids repeated
 * climbs.
 */
#include "platform/layout/RectTransform.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/Screen.h"

namespace Platform {

namespace {

float Angle(const Transform2D& m) { return std::atan2(m.b, m.a) * 180.0f / 3.14159265358979323846f; }

float SafeRatio(float value, float by) { return by == 0 ? value : value / by; }

}  // namespace

Rect RectTransform::rect() const {
  if (m_canvas) {
    // The authored layout is not read here. A screen 1280 high at factor 2 gives a height of 640,
    // running from -320 to 320.
    const Vector2 size = Screen::size() / m_canvas->scaleFactor();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  }
  Transform2D world;
  Rect parent;
  ParentFrame(world, parent);
  return Layout::LocalRect(m_layout, parent.size());
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Transform2D world;
  Rect parent;
  ParentFrame(world, parent);
  Layout::SetSizeWithCurrentAnchors(m_layout, axis, size, parent.size());
}

RectTransform* RectTransform::parentRect() const {
  GameObject* parent = gameObject().parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::ParentFrame(Transform2D& world, Rect& rect) const {
  if (const RectTransform* parent = parentRect()) {
    world = parent->LocalToWorld();
    rect = parent->rect();
    return;
  }
  // With a zero rectangle the anchors add nothing, so the size is the size delta alone and the
  // anchored position is the pivot's place.
  world = {};
  rect = {};
}

Rect RectTransform::RectInParent() const {
  Transform2D world;
  Rect parent;
  ParentFrame(world, parent);
  return Layout::RectInParent(m_layout, parent);
}

Transform2D RectTransform::LocalToParent() const {
  Transform2D world;
  Rect parent;
  ParentFrame(world, parent);
  return Transform2D::Trs(Layout::PivotInParent(m_layout, parent), m_rotation, m_localScale.xy());
}

Transform2D RectTransform::LocalToWorld(const Transform2D& parentWorld, const Rect& parentRect) const {
  if (m_canvas) {
    const float s = m_canvas->scaleFactor();
    // Undoes the division made in rect: on a 720 x 1280 screen at factor 2, the corner (-180,
    // -320) lands on (0, 0).
    return Transform2D::Trs(Screen::size() * 0.5f, 0, {s, s});
  }
  // The parent's map stands on the left because it has to be applied last.
  return parentWorld * Transform2D::Trs(Layout::PivotInParent(m_layout, parentRect), m_rotation, m_localScale.xy());
}

Transform2D RectTransform::LocalToWorld() const {
  // The empty arguments are never read, as the driven branch returns before using them.
  if (m_canvas) return LocalToWorld({}, {});
  Transform2D world;
  Rect parent;
  ParentFrame(world, parent);
  return LocalToWorld(world, parent);
}

Vector2 RectTransform::position() const { return LocalToWorld().Apply({0, 0}); }

Vector2 RectTransform::lossyScale() const { return LocalToWorld().Scale(); }

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
  const Transform2D world = LocalToWorld();
  const Rect r = rect();
  return {world.Apply({r.x, r.y}), world.Apply({r.x, r.yMax()}), world.Apply({r.xMax(), r.yMax()}),
          world.Apply({r.xMax(), r.y})};
}

Rect RectTransform::ScreenRect() const {
  const auto corners = GetWorldCorners();
  Vector2 lo = corners[0], hi = corners[0];
  for (const Vector2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return Rect::MinMax(lo, hi);
}

bool RectTransform::ContainsScreenPoint(Vector2 point) const {
  // Testing in the box's own space keeps the answer exact for a rotated box, whose ScreenRect is
  // larger than the box itself.
  const Vector2 local = LocalToWorld().Inverse().Apply(point);
  return rect().Contains(local);
}

void RectTransform::SetParent(RectTransform* parent, bool keepScreenPosition) {
  // Map and size depend on the current parents, so both are taken before the object moves.
  const Transform2D before = LocalToWorld();
  const Vector2 size = rect().size();
  gameObject().SetParent(parent ? &parent->gameObject() : nullptr);
  // A driven box has nothing to restore: its place does not come from its parent.
  if (!keepScreenPosition || m_canvas) return;
  Transform2D parentWorld;
  Rect parentBox;
  ParentFrame(parentWorld, parentBox);
  const Vector2 worldScale = before.Scale(), parentScale = parentWorld.Scale();
  m_localScale = {SafeRatio(worldScale.x, parentScale.x), SafeRatio(worldScale.y, parentScale.y), m_localScale.z};
  m_rotation = Angle(before) - Angle(parentWorld);
  // The old pivot point on screen, expressed in the new parent's space.
  const Vector2 pivot = parentWorld.Inverse().Apply(before.Apply({0, 0}));
  m_layout.anchoredPosition = Layout::AnchoredPositionFor(m_layout, parentBox, pivot);
  // Changes only the size delta, which the anchored position found above does not depend on, so
  // the pivot stays put.
  Layout::SetSizeWithCurrentAnchors(m_layout, Axis::Horizontal, size.x, parentBox.size());
  Layout::SetSizeWithCurrentAnchors(m_layout, Axis::Vertical, size.y, parentBox.size());
}

}  // namespace Platform
