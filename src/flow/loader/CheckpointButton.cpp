/*
 * Brings the button up at a dead end that is no ending, and deactivates its object at the next
 * selection.
 */
#include "flow/loader/CheckpointButton.h"

#include "engine/presentation/EventNames.h"
#include "flow/queue/Queue.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/layout/RectTransform.h"

namespace Quillmark {

void CheckpointButton::Fields(Platform::FieldList<CheckpointButton>& f) { QM_FIELD(f, affectFlow); }

Platform::RectTransform* CheckpointButton::rectTransform() const { return GetComponent<Platform::RectTransform>(); }

void CheckpointButton::OnSelect(IFictionObject* obj) {
  FictionStateObject::OnSelect(obj);
  gameObject().SetActive(false);
}

void CheckpointButton::OnDeadEnd(bool ending) {
  if (ending) return;
  // Posting leaves the button to appear after the events queued before it. Without a queue nothing
  // activates it here, and only a warning is logged.
  if (Queue* queue = Queue::instance())
    queue->Post(Events::ShowFeedback{gameObject()});
  else
    Platform::Log::Warning("The checkpoint button is not shown: the scene has no presentation queue",
                           gameObject().name);
}

}  // namespace Quillmark
