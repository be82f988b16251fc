#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Component.h"

namespace Platform {

template <class T>
class FieldList;

struct AudioClip;
class AudioMixerGroup;

// Plays a clip on the current audio backend. Its own clip restarts from the beginning on each Play;
// one-shots are extra voices that mix over it and over each other. The heard gain is volume × the
// output group's gain (its mixer's volumes in dB), refreshed every frame. Disabling the source or
// deactivating its object stops every voice; it does not resume by itself.
class AudioSource final : public Component {
 public:
  static void Fields(FieldList<AudioSource>& fields);  // authored fields of templates

  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;  // plays the clip each time the source is enabled
  float volume = 1;          // linear, clamped to [0, 1]
  bool mute = false;
  AudioMixerGroup* outputAudioMixerGroup = nullptr;  // none: straight to the output

  // No effect (and a warning) on a disabled source or inactive object, or without a clip.
  void Play();
  void Stop();
  // Plays `oneShot` once over whatever plays, at volume × volumeScale.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
  // The clip or a one-shot is still sounding.
  bool isPlaying() const;

  float EffectiveGain() const;

 protected:
  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  bool CanPlay(const char* what) const;

  VoiceId m_voice = 0;
  std::vector<OneShot> m_oneShots;
};

}  // namespace Platform
