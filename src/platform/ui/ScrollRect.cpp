/*
 * Scrolls a content box behind a view box by changing the content's anchored position. Bounds puts
 * both boxes into the view's space, where positions are computed and limits applied; the resulting
 * shift is then converted to the space of the content's parent. Drags move the content at once,
 * while the wheel may store a distance that LateUpdate spends over several frames. LateUpdate also
 * compares the content with the previous frame, so onValueChanged covers moves from any source.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/layout/RectTransform.h"

namespace Platform {

const RectTransform* ScrollRect::View() const { return viewport ? viewport.Get() : GetComponent<RectTransform>(); }

// Returns false, with both outputs untouched, when there is no content or no view; callers then do
// nothing or report 0.
bool ScrollRect::Bounds(Rect& contentBounds, Rect& viewBounds) const {
  const RectTransform* view = View();
  if (!content || !view) return false;
  // Applied right to left: content space to world, then world to view space.
  const Transform2D toView = view->LocalToWorld().Inverse() * content->LocalToWorld();
  const Rect r = content->rect();
  const Vector2 a = toView.Apply(r.min()), b = toView.Apply(r.max());
  // A flipping scale can swap the two corners, so they are sorted again for each axis.
  contentBounds = Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
  viewBounds = view->rect();
  return true;
}

// 0 means the minimum edges meet, 1 the maximum edges. With a view of 0..100 and content of
// -150..150, 200 is hidden and the result is 150 / 200 = 0.75.
Vector2 ScrollRect::normalizedPosition() const {
  Rect c, v;
  if (!Bounds(c, v)) return {0, 0};
  Vector2 result;
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = c.size()[axis] - v.size()[axis];
    // Content that fits has nothing to divide by, so the answer is just one end or the other.
    if (hidden <= 0)
      result[axis] = v.min()[axis] > c.min()[axis] ? 1.0f : 0.0f;
    else
      result[axis] = (v.min()[axis] - c.min()[axis]) / hidden;
  }
  return result;
}

// The inverse of normalizedPosition. In the same example, 0.25 wants the content's minimum at -50,
// a shift of +100. The value is not clamped, and the horizontal and vertical switches apply to
// user movement only.
void ScrollRect::SetNormalizedPosition(Vector2 value) {
  Rect c, v;
  if (!Bounds(c, v)) return;
  Vector2 delta;
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = c.size()[axis] - v.size()[axis];
    const float wantedMin = v.min()[axis] - value[axis] * hidden;
    delta[axis] = wantedMin - c.min()[axis];
  }
  const RectTransform* view = View();
  // Viewport space to the content parent's space (they differ when something between them scales).
  const RectTransform* parent = content->parentRect();
  const Transform2D toParent = parent ? parent->LocalToWorld().Inverse() * view->LocalToWorld() : view->LocalToWorld();
  content->SetAnchoredPosition(content->anchoredPosition() + toParent.ApplyVector(delta));
}

void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedPosition({normalizedPosition().x, value}); }

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  SetNormalizedPosition({value, normalizedPosition().y});
}

// Moves by a distance in view space, cut to the scroll limits. An axis that is switched off or has
// nothing hidden does not move.
void ScrollRect::MoveContent(Vector2 delta) {
  Rect c, v;
  if (!Bounds(c, v)) return;
  for (int axis = 0; axis < 2; ++axis) {
    const bool enabled = axis == 0 ? horizontal : vertical;
    const float hidden = c.size()[axis] - v.size()[axis];
    if (!enabled || hidden <= 0) {
      delta[axis] = 0;
      continue;
    }
    // The content's minimum edge stays between view.min − hidden and view.min.
    const float newMin = std::clamp(c.min()[axis] + delta[axis], v.min()[axis] - hidden, v.min()[axis]);
    // Keeps only the part of the move that the limits allow: from -150 with 200 hidden, a request
    // for +200 becomes +150.
    delta[axis] = newMin - c.min()[axis];
  }
  const RectTransform* view = View();
  const RectTransform* parent = content->parentRect();
  const Transform2D toParent = parent ? parent->LocalToWorld().Inverse() * view->LocalToWorld() : view->LocalToWorld();
  content->SetAnchoredPosition(content->anchoredPosition() + toParent.ApplyVector(delta));
}

void ScrollRect::OnDrag(const PointerEventData& event) {
  const RectTransform* view = View();
  if (!view || !isActiveAndEnabled()) return;
  // Drops what is left of a wheel glide, which would otherwise keep pulling the content away from
  // the pointer.
  m_gliding = {};
  MoveContent(view->LocalToWorld().Inverse().ApplyVector(event.delta));
  // Raised for the gesture itself, even when the content is at its limit and does not move.
  onScrolledByUser.Invoke();
}

void ScrollRect::OnScroll(const PointerEventData& event) {
  if (!isActiveAndEnabled()) return;
  // Wheel away from the user shows what is above: the content moves down.
  const float distance = -event.scroll * scrollSensitivity;
  // The wheel drives the horizontal axis only when vertical scrolling is off. For a scroll of 1 at
  // sensitivity 20, the content moves 20 down, or 20 right.
  const Vector2 step = vertical ? Vector2{0, distance} : Vector2{-distance, 0};
  if (scrollEasing > 0)
    m_gliding = {m_gliding.x + step.x, m_gliding.y + step.y};
  else
    MoveContent(step);
  onScrolledByUser.Invoke();
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  if (m_gliding.x != 0 || m_gliding.y != 0) {
    // An exponential glide: each frame covers the share of what is left that its time allows.
    const float share = std::min(1.0f, Time::deltaTime() * 3.0f / scrollEasing);
    // With a frame of 0.02 s and an easing of 0.3, the share is 0.2: 100 left moves 20, then 80
    // left moves 16.
    Vector2 part{m_gliding.x * share, m_gliding.y * share};
    // Shares alone would never reach zero, so the rest is taken at once when less than half a unit
    // would remain on both axes.
    if (std::abs(m_gliding.x - part.x) < 0.5f && std::abs(m_gliding.y - part.y) < 0.5f) part = m_gliding;
    // The whole part counts as spent even if MoveContent cuts it at a limit, so a glide against an
    // edge still runs out.
    m_gliding = {m_gliding.x - part.x, m_gliding.y - part.y};
    MoveContent(part);
  }
  const Vector2 position = content->anchoredPosition(), size = content->rect().size();
  if (position == m_lastPosition && size == m_lastSize) return;
  // A last size of -1, -1 marks that nothing has been recorded yet; the first layout is stored
  // without telling listeners.
  const bool first = m_lastSize == Vector2{-1, -1};
  m_lastPosition = position;
  m_lastSize = size;
  if (!first) onValueChanged.Invoke(normalizedPosition());
}

}  // namespace Platform
