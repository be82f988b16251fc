/*
 * Builds one error line from an event's name, its parameter count and the parameters' texts.
 */
#include "engine/presentation/PresentationEvents.h"

#include "platform/Log.h"

namespace Quillmark::Events {

void LogMalformedPost(std::string_view event, const QueueParameters& parameters) {
  std::string given;
  // The separator is left out while given is empty, so two parameters read "a, b".
  for (const auto& parameter : parameters) given += (given.empty() ? "" : ", ") + parameter.ToString();
  Platform::Log::Error("The presentation event " + std::string(event) +
                       " was posted with parameters it does not take (" + std::to_string(parameters.size()) +
                       (given.empty() ? "" : ": " + given) + "); it does nothing");
}

}  // namespace Quillmark::Events
