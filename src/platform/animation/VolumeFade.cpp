#include "platform/animation/VolumeFade.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace Platform {

void VolumeFade::Begin() {
  if (const auto* source = GetComponent<AudioSource>()) m_origin = source->volume;
}

void VolumeFade::Apply(float eased) {
  if (auto* source = GetComponent<AudioSource>()) source->volume = m_origin + (target - m_origin) * eased;
}

void VolumeFade::ReadSettings(const AnimationSettings& settings) {
  if (const float* t = settings.Get<float>("Target")) target = *t;
}

}  // namespace Platform
