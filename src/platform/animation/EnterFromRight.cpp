/*
 * Works out a start and an end position once, then places the box between them for each eased
 * progress.
 */
#include "platform/animation/EnterFromRight.h"

#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"

namespace Platform {

void EnterFromRight::Begin() {
  const auto* box = GetComponent<RectTransform>();
  if (!box) return;
  m_target = box->anchoredPosition();
  const RectTransform* parent = box->parentRect();
  const float parentWidth = parent ? parent->rect().width : 0;
  // With a parent 800 wide, a box 200 wide and pivot x 0.5, the start lies 900 to the right of the
  // target.
  m_origin = m_target + Vector2{parentWidth + box->pivot().x * box->rect().width, 0};
}

void EnterFromRight::Apply(float eased) {
  if (auto* box = GetComponent<RectTransform>()) box->SetAnchoredPosition(Vector2::Lerp(m_origin, m_target, eased));
}

}  // namespace Platform
