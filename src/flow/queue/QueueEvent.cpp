#include "flow/queue/QueueEvent.h"

#include <string>

#include "engine/settings/QuillmarkLogger.h"
#include "platform/Hash.h"

namespace Quillmark {

int32_t QueueEvent::GetHash() const {
  // A real name may hash to -1, so "not yet computed" is its own flag.
  if (!m_hashComputed) {
    m_cachedHash = Platform::StringToHash(GetEventName());
    m_hashComputed = true;
  }
  return m_cachedHash;
}

void QueueEvent::Execute(const QueueParameters& parameters) {
  if (QuillmarkLogger::IsVerbose())
    QuillmarkLogger::Log("Event", "Executed " + std::to_string(GetHash()), QuillmarkLogger::None);
  ExecuteEvent(parameters);
}

}  // namespace Quillmark
