#include "platform/animation/CanvasFade.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Platform {

CanvasGroup& CanvasFade::Group() {
  if (!m_group) m_group = GetComponent<CanvasGroup>();
  if (!m_group) m_group = &gameObject().AddComponent<CanvasGroup>();
  return *m_group;
}

void CanvasFade::Begin() { m_origin = Group().alpha; }

void CanvasFade::Apply(float eased) { Group().alpha = m_origin + (target - m_origin) * eased; }

void CanvasFade::ReadSettings(const AnimationSettings& settings) {
  if (const float* t = settings.Get<float>("Target")) target = *t;
}

}  // namespace Platform
