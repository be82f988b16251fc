/*
 * Keeps one main voice and a list of one-shot voices, all played on the current backend. Enabling
 * may start the clip, LateUpdate pushes the current gain to the voices, and disabling or
 * destroying stops them. Voice 0 means that no main voice exists.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Assets.h"

namespace Platform {

float AudioSource::EffectiveGain() const {
  if (mute) return 0;
  const float group = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
  // Volume 0.5 through a group at gain 0.1 gives 0.05.
  return std::clamp(volume, 0.0f, 1.0f) * group;
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Warning(std::string("cannot ") + what + " on a disabled audio source", gameObject().name);
  return false;
}

void AudioSource::Play() {
  if (!CanPlay("play")) return;
  AudioBackend& backend = Audio::Backend();
  // The old voice is stopped first; once its id is overwritten, nothing here could stop it.
  if (m_voice) backend.Stop(m_voice);
  m_voice = clip ? backend.Play(clip, loop, EffectiveGain()) : 0;
}

void AudioSource::Stop() {
  AudioBackend& backend = Audio::Backend();
  if (m_voice) backend.Stop(m_voice);
  for (const OneShot& shot : m_oneShots) backend.Stop(shot.voice);
  m_voice = 0;
  m_oneShots.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !CanPlay("play a one-shot")) return;
  const float scale = std::max(0.0f, volumeScale);
  // A gain of 0.3 at scale 2 plays at 0.6, while 0.8 at scale 2 is capped at 1. The scale is kept
  // with the voice so that LateUpdate can repeat this with the new gain.
  if (const VoiceId voice = Audio::Backend().Play(std::move(oneShot), false, std::min(1.0f, EffectiveGain() * scale)))
    m_oneShots.push_back({voice, scale});
}

bool AudioSource::isPlaying() const {
  const AudioBackend& backend = Audio::Backend();
  if (m_voice && backend.IsPlaying(m_voice)) return true;
  return std::any_of(m_oneShots.begin(), m_oneShots.end(),
                     [&](const OneShot& s) { return backend.IsPlaying(s.voice); });
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::LateUpdate() {
  AudioBackend& backend = Audio::Backend();
  const float gain = EffectiveGain();
  if (m_voice) backend.SetGain(m_voice, gain);
  // Ended one-shots are dropped here, which keeps the list from growing with each sound played.
  std::erase_if(m_oneShots, [&](const OneShot& s) { return !backend.IsPlaying(s.voice); });
  for (const OneShot& shot : m_oneShots) backend.SetGain(shot.voice, std::min(1.0f, gain * shot.scale));
}

void AudioSource::OnDisable() { Stop(); }
// After OnDisable this finds no voices left, so stopping twice does no harm.
void AudioSource::OnDestroy() { Stop(); }

}  // namespace Platform
