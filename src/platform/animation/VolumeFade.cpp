/*
 * Reads and writes the audio source's own volume, looking the component up on each call, so a
 * source added later is picked up.
 */
#include "platform/animation/VolumeFade.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace Platform {

std::optional<float> VolumeFade::Current() {
  if (const auto* source = GetComponent<AudioSource>()) return source->volume;
  return std::nullopt;
}

void VolumeFade::Show(float value) {
  if (auto* source = GetComponent<AudioSource>()) source->volume = value;
}

}  // namespace Platform
