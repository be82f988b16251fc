#pragma once

#include <cstdint>
#include <string>

namespace Quillmark {

/// The start parameters of one game, filled partly by the game loader, partly by the data manager.
struct InputData {
  bool online = false;
  /// Story file to play.
  std::string file;
  /// The local player's index.
  std::int32_t player = 0;
  std::int32_t maxPunchlines = 0;
  /// Seed of the story's random generator.
  std::int32_t seed = 0;
};

}  // namespace Quillmark
