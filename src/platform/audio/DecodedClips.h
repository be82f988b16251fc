#pragma once

#include <filesystem>
#include <memory>

struct Mix_Chunk;

namespace Platform {

struct AudioClip;

// Samples of clip files decoded by SDL_mixer for the output's format, once per file and kept until
// Clear. Main thread only.
class DecodedClips {
 public:
  // Null (and an error in the log naming the file, once) when the file cannot be decoded.
  static Mix_Chunk* Get(const AudioClip& clip);
  static void Clear();
};

}  // namespace Platform
