#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace Platform {

// Plays clips on SDL_mixer channels; a one-shot and a source's own clip are separate voices that mix.
// When all channels are busy a new voice takes none and is not heard.
class SdlMixerBackend final : public AudioBackend {
 public:
  // Opens the mixer device; throws ResourceError when it cannot.
  SdlMixerBackend();
  ~SdlMixerBackend() override;

  VoiceId Play(std::shared_ptr<const AudioClip> clip, bool loop, float gain) override;
  void Stop(VoiceId voice) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetGain(VoiceId voice, float gain) override;

 private:
  struct Channel {
    VoiceId voice = 0;
  };
  int ChannelOf(VoiceId voice) const;

  std::vector<Channel> m_channels;
};

}  // namespace Platform
