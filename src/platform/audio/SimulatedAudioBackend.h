#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace Platform {

// Plays nothing: a voice lasts exactly its clip's length on the frame clock (Time::ticks), so a
// 10 s clip is playing through every frame that starts less than 10 s after the frame it started in.
class SimulatedAudioBackend final : public AudioBackend {
 public:
  struct Voice {
    VoiceId id;
    std::string clip;
    bool loop;
    float gain;
    int64_t startTicks;
  };

  VoiceId Play(std::shared_ptr<const AudioClip> clip, bool loop, float gain) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetGain(VoiceId voice, float gain) override;

  // The voices playing now, oldest first (tests look at what is heard and how loud).
  std::vector<Voice> PlayingVoices() const;

 private:
  struct Entry {
    Voice voice;
    int64_t lengthTicks;
  };
  bool Ended(const Entry& entry) const;

  std::map<VoiceId, Entry> m_voices;
};

}  // namespace Platform
