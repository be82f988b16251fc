/*
 * Takes slider movement into the setting's value at once but holds back the change event until the
 * slider rests. Each move restarts a countdown that Update runs down, and its end, or the object
 * being disabled, fires OnChanged once. The volume variant also sends each move straight to the
 * mixer, so the sound follows the drag while saving waits.
 */
#include "toolkit/settings/SliderSettings.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "toolkit/settings/SettingsFile.h"

namespace Quillmark {

void SliderSetting::Awake() {
  m_slider = GetComponent<Platform::Slider>();
  Platform::Slider* slider = m_slider.Get();
  if (!slider) return;
  m_value = Nrbf::Value(slider->value());
  m_listener = slider->onValueChanged.Add([this](float value) { OnSliderMoved(value); });
}

void SliderSetting::OnDestroy() {
  if (Platform::Slider* slider = m_slider.Get()) slider->onValueChanged.Remove(m_listener);
}

void SliderSetting::OnSliderMoved(float value) {
  m_value = Nrbf::Value(value);
  // Restarts the full delay. If it were 0.5 s, moves at 0 s and 0.3 s would give one event at
  // about 0.8 s.
  m_timer = s_saveDelay;
}

void SliderSetting::Update() {
  // Zero or less means that no change is pending.
  if (m_timer <= 0) return;
  m_timer -= Platform::Time::deltaTime();
  if (m_timer <= 0) OnChanged();
}

void SliderSetting::OnDisable() {
  if (m_timer <= 0) return;
  // Cleared before the event, so the same change is not announced again once the object is enabled
  // and Update resumes.
  m_timer = 0;
  OnChanged();
}

void SliderSetting::InitializeValue(Nrbf::Value value) {
  const auto number = SettingsFile::FloatOf(value, gameObject().name);
  if (!number) return;
  m_value = Nrbf::Value(*number);
  if (Platform::Slider* slider = m_slider.Get()) slider->SetValueWithoutNotify(*number);
}

void VolumeSetting::Fields(Platform::FieldList<VolumeSetting>& f) {
  QM_FIELD(f, mixer);
  QM_FIELD(f, parameter);
  QM_FIELD(f, min);
  QM_FIELD(f, max);
}

void VolumeSetting::Awake() {
  SliderSetting::Awake();
  // Brings the mixer in line with the slider's starting position, before a stored volume arrives.
  if (const Platform::Slider* slider = m_slider.Get()) SetVolume(slider->value());
}

void VolumeSetting::OnSliderMoved(float value) {
  SliderSetting::OnSliderMoved(value);
  SetVolume(value);
}

void VolumeSetting::InitializeValue(Nrbf::Value value) {
  SliderSetting::InitializeValue(std::move(value));
  // m_value is read instead of the argument, which has been moved from; it also holds a stored
  // double already converted to float.
  if (const float* volume = m_value.Get<float>()) SetVolume(*volume);
}

void VolumeSetting::SetVolume(float value) {
  // If no mixer is found under that name the level goes nowhere, but the setting keeps its value.
  if (Platform::AudioMixer* target = Platform::AudioMixer::Find(mixer))
    target->SetFloat(parameter, SettingsFile::Decibels(value, min, max));
}

}  // namespace Quillmark
