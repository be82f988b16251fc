/*
 * Builds an event's readable text by appending each parameter's own text to the hash.
 */
#include "engine/presentation/QueueObject.h"

namespace Quillmark {

std::string QueueObject::ToString() const {
  std::string text = std::to_string(hash);
  for (const auto& parameter : parameters) text += "\n - " + parameter.ToString();
  return text;
}

}  // namespace Quillmark
