#include "flow/loader/Ending.h"

#include <memory>

#include "engine/presentation/EventNames.h"
#include "flow/queue/Queue.h"
#include "flow/queue/QueueCallback.h"
#include "platform/Hash.h"
#include "platform/core/Ref.h"

namespace Quillmark {

void Ending::OnDeadEnd(bool ending) {
  if (!ending) return;
  // The queue may run the event after this component is gone; then there is nobody to tell.
  auto callback = std::make_shared<QueueCallback>("onEnding", [self = Platform::Ref<Ending>(this)] {
    if (Ending* live = self.Get()) live->onEnding.Invoke();
  });
  Queue* queue = Queue::instance();
  if (!queue) {
    // Without presentation (a headless run) there is nothing to wait for.
    callback->Invoke();
    return;
  }
  queue->Post(Events::LaunchEnding{callback});
}

}  // namespace Quillmark
