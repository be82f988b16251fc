/*
 * Keeps one entry per started voice and works out from the frame clock, on each question, whether
 * it has ended. No step marks a voice as finished: an entry stays until Stop erases it, and
 * IsPlaying and PlayingVoices pass over the ended ones.
 */
#include "platform/audio/SimulatedAudioBackend.h"

#include "platform/core/Time.h"
#include "platform/resources/Assets.h"

namespace Platform {

VoiceId SimulatedAudioBackend::Play(std::shared_ptr<const AudioClip> clip, bool loop, float gain) {
  if (!clip) return 0;
  const VoiceId id = Audio::NextVoiceId();
  m_voices.emplace(id, Entry{{id, clip->name, loop, gain, Time::ticks()}, Time::ToTicks(clip->length())});
  return id;
}

void SimulatedAudioBackend::Stop(VoiceId voice) { m_voices.erase(voice); }

bool SimulatedAudioBackend::Ended(const Entry& entry) const {
  // A looping clip of no length would never be heard; it counts as ended like any empty clip.
  if (entry.lengthTicks <= 0) return true;
  // The end is exclusive: with a length of 100 ticks and a start at 40, the voice plays at 139 and
  // has ended at 140.
  return !entry.voice.loop && Time::ticks() - entry.voice.startTicks >= entry.lengthTicks;
}

bool SimulatedAudioBackend::IsPlaying(VoiceId voice) const {
  const auto it = m_voices.find(voice);
  return it != m_voices.end() && !Ended(it->second);
}

void SimulatedAudioBackend::SetGain(VoiceId voice, float gain) {
  if (auto it = m_voices.find(voice); it != m_voices.end()) it->second.voice.gain = gain;
}

std::vector<SimulatedAudioBackend::Voice> SimulatedAudioBackend::PlayingVoices() const {
  std::vector<Voice> playing;
  for (const auto& [id, entry] : m_voices)
    if (!Ended(entry)) playing.push_back(entry.voice);
  return playing;
}

}  // namespace Platform
