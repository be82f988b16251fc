/*
 * Finds or makes the canvas group on first need and keeps its pointer, so the inherited fade reads
 * and writes one cached component.
 */
#include "platform/animation/CanvasFade.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Platform {

// Looks for an existing group before adding one; later calls skip both steps.
CanvasGroup& CanvasFade::Group() {
  if (!m_group) m_group = GetComponent<CanvasGroup>();
  if (!m_group) m_group = &gameObject().AddComponent<CanvasGroup>();
  return *m_group;
}

std::optional<float> CanvasFade::Current() { return Group().alpha; }

void CanvasFade::Show(float value) { Group().alpha = value; }

}  // namespace Platform
