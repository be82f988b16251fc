#pragma once

#include <cstdint>
#include <memory>

namespace Platform {

struct AudioClip;

// One playing instance of a clip; 0 is never a voice.
using VoiceId = uint64_t;

// Where sources send their sounds: a sound device, or the simulated clock. Main thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Starts the clip from its beginning at a gain in [0, 1]; 0 when it cannot be played.
  virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, bool loop, float gain) = 0;
  virtual void Stop(VoiceId voice) = 0;
  // False for a voice that ended, was stopped, or never was.
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual void SetGain(VoiceId voice, float gain) = 0;
};

// The backend every AudioSource plays through. The simulated backend until another is installed.
class Audio {
 public:
  static AudioBackend& Backend();
  // Takes ownership; voices of the previous backend end with it.
  static void SetBackend(std::unique_ptr<AudioBackend> backend);
  // A voice id never handed out before in this process, so an id kept from an earlier backend can
  // never name a voice of the current one.
  static VoiceId NextVoiceId();
};

}  // namespace Platform
