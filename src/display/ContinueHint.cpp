#include "display/ContinueHint.h"

#include "display/UIManager.h"
#include "flow/queue/Queue.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Fields.h"

namespace Quillmark {

void ContinueHint::Fields(Platform::FieldList<ContinueHint>& fields) { QM_FIELD(fields, taps); }

bool ContinueHint::StillNew() const {
  const UIManager* display = Platform::FindObjectOfType<UIManager>(true);
  const Queue* queue = Queue::instance();
  return queue && queue->tapsTaken() < taps && (!display || display->restoredConversation().empty());
}

// The mark it stands beside is shown and hidden with each wait: the hint looks again each time.
void ContinueHint::OnEnable() {
  if (!StillNew()) gameObject().SetActive(false);
}

void ContinueHint::Update() {
  if (!StillNew()) gameObject().SetActive(false);
}

}  // namespace Quillmark
