/*
 * Finds the object's layout box on first use, adding one if needed, and keeps the pointer so that
 * later calls skip the search.
 */
#include "platform/ui/Graphic.h"

#include "platform/layout/RectTransform.h"

namespace Platform {

void Graphic::Awake() { rectTransform(); }

RectTransform& Graphic::rectTransform() {
  if (!m_rect) {
    m_rect = GetComponent<RectTransform>();
    if (!m_rect) m_rect = &gameObject().AddComponent<RectTransform>();
  }
  return *m_rect;
}

const RectTransform& Graphic::rectTransform() const { return const_cast<Graphic*>(this)->rectTransform(); }

}  // namespace Platform
