#include "flow/queue/QueueEvents.h"

#include <memory>

#include "flow/queue/EventNames.h"
#include "flow/queue/QueueCallback.h"

namespace Quillmark {

std::string_view ShowFeedbackEvent::GetEventName() const { return EventName::ShowFeedback; }

void ShowFeedbackEvent::ExecuteEvent(const QueueParameters& parameters) {
  if (parameters.empty()) return;
  if (const auto* object = parameters[0].Get<Platform::Ref<Platform::GameObject>>())
    if (Platform::GameObject* target = object->Get()) target->SetActive(true);
}

std::string_view LaunchEndingEvent::GetEventName() const { return EventName::LaunchEnding; }

void LaunchEndingEvent::ExecuteEvent(const QueueParameters& parameters) {
  if (parameters.empty()) return;
  if (const auto* object = parameters[0].Get<std::shared_ptr<QueueParameterObject>>())
    if (const auto* callback = dynamic_cast<const QueueCallback*>(object->get())) callback->Invoke();
}

std::vector<std::unique_ptr<QueueEvent>> MakeQueueEvents() {
  std::vector<std::unique_ptr<QueueEvent>> events;
  events.push_back(std::make_unique<ShowFeedbackEvent>());
  events.push_back(std::make_unique<LaunchEndingEvent>());
  return events;
}

}  // namespace Quillmark
