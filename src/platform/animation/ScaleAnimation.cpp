/*
 * Reads the box's scale once as the origin, then sets a blend of origin and target for each eased
 * progress.
 */
#include "platform/animation/ScaleAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"

namespace Platform {

void ScaleAnimation::Begin() {
  // Without a box the origin keeps its initial (1, 1, 1).
  if (const auto* box = GetComponent<RectTransform>()) m_origin = box->localScale();
}

void ScaleAnimation::Apply(float eased) {
  if (auto* box = GetComponent<RectTransform>()) box->SetLocalScale(Vector3::Lerp(m_origin, target, eased));
}

void ScaleAnimation::ReadSettings(const AnimationSettings& settings) {
  if (const Vector3* t = settings.Get<Vector3>("Target")) target = *t;
}

}  // namespace Platform
