#pragma once

#include <optional>

#include "platform/animation/ShowHideAnimation.h"

namespace Platform {

// Moves one value of its object from the value it had when the fade first ran (the origin) toward
// `target`: Play runs to the target, Rewind back to the origin, value = origin + (target − origin) ×
// eased progress. Settings: "Target" besides the common ones.
class ValueFade : public ShowHideAnimation {
 public:
  float target;

  float origin() const { return m_origin; }

 protected:
  ValueFade(float target_, float origin) : target(target_), m_origin(origin) {}

  // The value as the object holds it now; nothing when the object lacks what holds it (the origin
  // then stays as it was).
  virtual std::optional<float> Current() = 0;
  virtual void Show(float value) = 0;

 private:
  void Begin() final;
  void Apply(float eased) final;
  void ReadSettings(const AnimationSettings& settings) final;

  float m_origin;
};

}  // namespace Platform
