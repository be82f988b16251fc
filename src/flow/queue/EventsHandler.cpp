/*
 * Creates timing policies by class name and holds what they share: the hash of the last event that
 * counts and the lists of event hashes to ignore or drop.
 */
#include "flow/queue/EventsHandler.h"

#include <algorithm>

#include "engine/settings/SettingClassName.h"
#include "flow/queue/EventsHandlers.h"

namespace Quillmark {

std::string_view ToString(QueueMode mode) { return mode == QueueMode::Input ? "Input" : "Time"; }

// A new policy must be added here, since the comparison is exact; null makes the queue fall back
// to its default policy.
std::unique_ptr<EventsHandler> EventsHandler::Create(std::string_view qualifiedName) {
  const std::string_view className = SettingClassName(qualifiedName);
  if (className == "DefaultEventsHandler") return std::make_unique<DefaultEventsHandler>();
  if (className == "NoWaitingAfterChangeBackgroundHandler")
    return std::make_unique<NoWaitingAfterChangeBackgroundHandler>();
  if (className == "VerdaneCustomEventsHandler") return std::make_unique<VerdaneCustomEventsHandler>();
  if (className == "DebugEventsHandler") return std::make_unique<DebugEventsHandler>();
  return nullptr;
}

void EventsHandler::SetLastEventHash(int32_t hash) {
  // An ignored hash leaves the previous one in place.
  if (!IsEventIgnored(hash)) m_lastEventHash = hash;
}

bool EventsHandler::IsEventIgnored(int32_t hash) const {
  return toIgnore && std::find(toIgnore->begin(), toIgnore->end(), hash) != toIgnore->end();
}

bool EventsHandler::DropEvent(int32_t hash) const {
  return toDrop && std::find(toDrop->begin(), toDrop->end(), hash) != toDrop->end();
}

}  // namespace Quillmark
