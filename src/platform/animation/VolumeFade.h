#pragma once

#include "platform/animation/ShowHideAnimation.h"

namespace Platform {

template <class T>
class FieldList;

class AudioSource;

// Moves the volume of the audio source on its object from the volume it had when the fade first ran
// (the origin) toward `target`: Play runs to the target, Rewind back to the origin.
// Settings: "Target" besides the common ones.
class VolumeFade final : public ShowHideAnimation {
 public:
  static void Fields(FieldList<VolumeFade>& fields);  // authored fields of templates

  float target = 0;

  float origin() const { return m_origin; }

 protected:
  void Begin() override;
  void Apply(float eased) override;
  void ReadSettings(const AnimationSettings& settings) override;

 private:
  float m_origin = 1;
};

}  // namespace Platform
