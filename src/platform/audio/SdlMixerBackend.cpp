/*
 * Plays each clip on a free mixer channel and keeps, per channel, the id of the voice last started
 * there. Stop, IsPlaying and SetGain look the id up through ChannelOf, so an id whose channel went
 * to a newer voice finds nothing and is ignored.
 */
#include "platform/audio/SdlMixerBackend.h"

#include <SDL_mixer.h>

#include <algorithm>

#include "platform/audio/DecodedClips.h"
#include "platform/audio/MixerDevice.h"
#include "platform/resources/Assets.h"

namespace Platform {

namespace {

int MixerVolume(float gain) { return static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

SdlMixerBackend::SdlMixerBackend() {
  MixerDevice::EnsureOpen(MixerDevice::Need::Sound);
  // An argument of -1 only asks for the number of channels, so the table gets one entry for each.
  m_channels.resize(static_cast<size_t>(Mix_AllocateChannels(-1)));
}

SdlMixerBackend::~SdlMixerBackend() { Mix_HaltChannel(-1); }

int SdlMixerBackend::ChannelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  for (size_t i = 0; i < m_channels.size(); ++i)
    if (m_channels[i].voice == voice) return static_cast<int>(i);
  return -1;
}

VoiceId SdlMixerBackend::Play(std::shared_ptr<const AudioClip> clip, bool loop, float gain) {
  Mix_Chunk* chunk = clip ? DecodedClips::Get(*clip) : nullptr;
  if (!chunk) return 0;
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || static_cast<size_t>(channel) >= m_channels.size()) return 0;
  // A channel keeps its volume from the voice before, so it is set for every new voice.
  Mix_Volume(channel, MixerVolume(gain));
  const VoiceId voice = Audio::NextVoiceId();
  m_channels[static_cast<size_t>(channel)] = {voice};
  return voice;
}

void SdlMixerBackend::Stop(VoiceId voice) {
  const int channel = ChannelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  m_channels[static_cast<size_t>(channel)] = {};
}

bool SdlMixerBackend::IsPlaying(VoiceId voice) const {
  const int channel = ChannelOf(voice);
  // A clip that ran out keeps its entry, so the mixer has to be asked too.
  return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlMixerBackend::SetGain(VoiceId voice, float gain) {
  const int channel = ChannelOf(voice);
  if (channel >= 0) Mix_Volume(channel, MixerVolume(gain));
}

}  // namespace Platform
