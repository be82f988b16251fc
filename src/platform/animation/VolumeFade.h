#pragma once

#include "platform/animation/ValueFade.h"

namespace Platform {

template <class T>
class FieldList;

// Fades the volume of the audio source on its object; nothing when the object has none. Fades
// out by default.
class VolumeFade final : public ValueFade {
 public:
  VolumeFade() : ValueFade(0, 1) {}

  static void Fields(FieldList<VolumeFade>& fields);  // authored fields of templates

 protected:
  std::optional<float> Current() override;
  void Show(float value) override;
};

}  // namespace Platform
