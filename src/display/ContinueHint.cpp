/*
 * Keeps a hint active while StillNew holds, asking on enabling and at each update, and sizes the
 * mark's box through Hold to match.
 */
#include "display/ContinueHint.h"

#include <algorithm>

#include "display/UIManager.h"
#include "flow/queue/Queue.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"

namespace Quillmark {

void ContinueHint::Fields(Platform::FieldList<ContinueHint>& fields) { QM_FIELD(fields, taps); }

bool ContinueHint::StillNew() const {
  const UIManager* display = Platform::FindObjectOfType<UIManager>(true);
  const Queue* queue = Queue::instance();
  // With `taps` at 3 the hint shows at 0, 1 and 2 taps. Without a queue it stays hidden.
  return queue && queue->tapsTaken() < taps && (!display || display->restoredConversation().empty());
}

void ContinueHint::Awake() {
  if (auto* own = GetComponent<Platform::RectTransform>()) m_mark = own->parentRect();
  if (m_mark) m_markHeight = m_mark->rect().height;
}

void ContinueHint::Hold(bool shown) {
  const auto* own = GetComponent<Platform::RectTransform>();
  if (!m_mark || !own) return;
  // The box never drops below its height from Awake: with 40, a rect starting at y -40 and a hint
  // reaching up to 20, it becomes 60.
  m_mark->SetHeight(shown ? std::max(m_markHeight, own->RectInParent().yMax() - m_mark->rect().y) : m_markHeight);
}

// The mark it stands beside is shown and hidden with each wait: the hint looks again each time.
void ContinueHint::OnEnable() {
  if (!StillNew()) {
    gameObject().SetActive(false);
    return;
  }
  Hold(true);
}

void ContinueHint::OnDisable() { Hold(false); }

void ContinueHint::Update() {
  if (!StillNew()) gameObject().SetActive(false);
}

}  // namespace Quillmark
