#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Slider.h"
#include "toolkit/settings/Setting.h"

namespace Quillmark {

// A slider's value (a float). A drag saves once: onChanged fires `s_saveDelay` seconds after the
// last movement.
class SliderSetting : public Setting {
 public:
  static constexpr float s_saveDelay = 0.7f;

  // Moves the slider too; a value that is not a number is ignored with a warning.
  void InitializeValue(Nrbf::Value value) override;
  float timer() const { return m_timer; }

 protected:
  void Awake() override;
  void Update() override;
  // A change still waiting for its delay is saved at once: the screen may close before the delay ends.
  void OnDisable() override;
  void OnDestroy() override;
  virtual void OnSliderMoved(float value);

  Platform::Ref<Platform::Slider> m_slider;
  float m_timer = 0;

 private:
  Platform::ListenerId m_listener = 0;
};

// A volume slider driving an exposed parameter of an audio mixer, in decibels from `min` to `max`
// (silence for exactly 0).
class VolumeSetting : public SliderSetting {
 public:
  std::string mixer = "Default";
  std::string parameter;
  float min = -30;
  float max = 0;

  void SetVolume(float value);
  void InitializeValue(Nrbf::Value value) override;

  static void Fields(Platform::FieldList<VolumeSetting>& f);

 protected:
  void Awake() override;
  void OnSliderMoved(float value) override;
};

}  // namespace Quillmark
