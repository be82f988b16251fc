#pragma once

#include <cstdint>

namespace Quillmark {

// The info resource of a story file.
struct Infos {
  int16_t players = 0;  // number of players of the story

  friend bool operator==(const Infos&, const Infos&) = default;
};

}  // namespace Quillmark
