#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace Platform {

// A sound, decoded once. Its length is known in every mode: the simulated backend plays a clip for
// exactly that long on the simulated clock. Immutable once made; shared by the sources that play it.
class AudioClip {
 public:
  // Decodes WAV or OGG bytes through SDL_mixer (opened on the "dummy" driver when no device is
  // available). Throws ResourceError naming the clip when the bytes are not a sound it can decode.
  static std::shared_ptr<AudioClip> FromBytes(std::string name, const std::vector<unsigned char>& bytes);
  static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& path);
  // A clip with a length but no samples: for the simulated backend and tests. Throws
  // std::invalid_argument for a negative or non-finite length.
  static std::shared_ptr<AudioClip> Silent(std::string name, double lengthSeconds);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return m_name; }
  double length() const { return m_length; }
  // The decoded samples for SDL_mixer; null for a silent clip.
  Mix_Chunk* chunk() const { return m_chunk; }

 private:
  AudioClip(std::string name, double length, Mix_Chunk* chunk);

  std::string m_name;
  double m_length;
  Mix_Chunk* m_chunk;  // owned
};

}  // namespace Platform
