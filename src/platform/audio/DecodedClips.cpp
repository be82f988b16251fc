/*
 * Maps each clip's file path to its decoded chunk and owns the chunks. The first request opens the
 * mixer and decodes; later ones return the stored pointer, null included.
 */
#include "platform/audio/DecodedClips.h"

#include <SDL_mixer.h>

#include <map>

#include "platform/Log.h"
#include "platform/audio/MixerDevice.h"
#include "platform/resources/Assets.h"

namespace Platform {

namespace {

struct ChunkDeleter {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};

std::map<std::filesystem::path, std::unique_ptr<Mix_Chunk, ChunkDeleter>>& Cache() {
  static std::map<std::filesystem::path, std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks;
  return chunks;
}

}  // namespace

Mix_Chunk* DecodedClips::Get(const AudioClip& clip) {
  auto& cache = Cache();
  if (const auto it = cache.find(clip.file); it != cache.end()) return it->second.get();
  // Must come before loading, because samples are converted to the open device's format.
  MixerDevice::EnsureOpen(MixerDevice::Need::Decoding);
  Mix_Chunk* chunk = Mix_LoadWAV(clip.file.string().c_str());
  if (!chunk) Log::Error("cannot decode the sound " + clip.file.string() + ": " + Mix_GetError(), clip.name);
  // A failure is kept too, so the file is not decoded (and reported) again on every play.
  cache[clip.file].reset(chunk);
  return chunk;
}

// Frees the chunks, so pointers handed out by Get are invalid afterwards; failed files get a new
// attempt.
void DecodedClips::Clear() { Cache().clear(); }

}  // namespace Platform
