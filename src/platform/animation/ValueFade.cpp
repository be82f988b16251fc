/*
 * Blends linearly between the origin read at the first run and the target, leaving reading and
 * writing the value to subclasses.
 */
#include "platform/animation/ValueFade.h"

namespace Platform {

void ValueFade::Begin() {
  if (const std::optional<float> value = Current()) m_origin = *value;
}

// From origin 0.2 to target 1, an eased 0.5 shows 0.6.
void ValueFade::Apply(float eased) { Show(m_origin + (target - m_origin) * eased); }

void ValueFade::ReadSettings(const AnimationSettings& settings) {
  if (const float* t = settings.Get<float>("Target")) target = *t;
}

}  // namespace Platform
