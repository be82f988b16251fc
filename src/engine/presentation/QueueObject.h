#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/presentation/QueueParameter.h"

namespace Quillmark {

using QueueParameters = std::vector<QueueParameter>;

// A pending presentation event: its name hash and its positional parameters.
struct QueueObject {
  int32_t hash = 0;
  QueueParameters parameters;

  // The hash in decimal, then "\n - " and the text form of each parameter.
  std::string ToString() const;
};

}  // namespace Quillmark
