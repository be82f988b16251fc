/*
 * Builds clips from a file, from bytes in memory or from a bare length. File loading goes through
 * the byte decoder, which opens the mixer first and derives the length from the decoded size. The
 * clip owns its chunk and frees it on destruction.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/audio/MixerDevice.h"
#include "platform/core/Errors.h"

namespace Platform {

AudioClip::AudioClip(std::string name, double length, Mix_Chunk* chunk)
    : m_name(std::move(name)), m_length(length), m_chunk(chunk) {}

AudioClip::~AudioClip() {
  if (m_chunk) Mix_FreeChunk(m_chunk);
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, double lengthSeconds) {
  // The finite test comes first because NaN would pass the comparison with zero.
  if (!std::isfinite(lengthSeconds) || lengthSeconds < 0)
    throw std::invalid_argument("audio clip " + name + ": length " + std::to_string(lengthSeconds) +
                                " is not a duration");
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSeconds, nullptr));
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, const std::vector<unsigned char>& bytes) {
  // SDL_mixer converts samples to the open device's format while loading, so the device must be
  // open before decoding.
  MixerDevice::EnsureOpen(MixerDevice::Need::Decoding);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_mixer close the stream, also on failure.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) throw ResourceError("audio clip " + name + " cannot be decoded: " + Mix_GetError());
  const double frameBytes = static_cast<double>(MixerDevice::channels() * MixerDevice::bytesPerSample());
  // At 44100 Hz with 2 channels of 2 bytes, 176400 decoded bytes give 1 second.
  const double length = chunk->alen / frameBytes / MixerDevice::frequency();
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), length, chunk));
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ResourceError("cannot read the audio file " + path.string());
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return FromBytes(path.stem().string(), bytes);
  } catch (const ResourceError& error) {
    // Adds the full path, since the inner message names only the file's stem.
    throw ResourceError(path.string() + ": " + error.what());
  }
}

}  // namespace Platform
