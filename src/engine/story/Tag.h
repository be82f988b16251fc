#pragma once

#include <cstdint>

namespace Quillmark {

// A tag condition of a story object: the tag (by name hash) must be active for the current
// player, or, when inverse, must not be.
struct Tag final {
  int32_t hash = 0;
  bool inverse = false;

  friend bool operator==(const Tag&, const Tag&) = default;
};

}  // namespace Quillmark
